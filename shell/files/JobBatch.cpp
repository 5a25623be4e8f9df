/*
 * Runs jobs on a worker thread while a nested event loop on the calling thread waits for them. Run
 * queues the job to onWorker, installs this object as an application-wide event filter that
 * swallows input, and leaves the loop when the finished job has queued its quit. A message from a
 * job blocks the worker while the window's thread lifts the filter, shows the box and installs the
 * filter again.
 */
#include "shell/files/JobBatch.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <exception>

namespace vellora {
namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

JobBatch::JobBatch(QWidget& owner, Cursor shown)
    : window(owner)
    , cursor(shown)
    , worker(std::make_unique<QThread>())
    , onWorker(std::make_unique<QObject>())
{
    onWorker->moveToThread(worker.get());
    worker->start();
    if (cursor == Cursor::Wait) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

JobBatch::~JobBatch()
{
    if (cursor == Cursor::Wait) {
        QApplication::restoreOverrideCursor();
    }
    // The thread must have finished before the members are destroyed: destroying a QThread that
    // still runs aborts the program.
    worker->quit();
    worker->wait();
}

void JobBatch::Run(const std::function<void()>& job)
{
    std::exception_ptr failure;
    QEventLoop loop;
    QMetaObject::invokeMethod(onWorker.get(), [&job, &failure, &loop] {
        try {
            job();
        } catch (...) {
            // An exception must not escape into the worker's event loop, so it is carried over to
            // the thread that called Run.
            failure = std::current_exception();
        }
        // Queued, so that a job that finishes before loop.exec starts still ends the loop; a
        // direct quit on a loop not yet running would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    qApp->installEventFilter(this);
    loop.exec();
    StopDroppingInput();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void JobBatch::StopDroppingInput()
{
    // What came in during the job is taken off the queue now, while the filter still drops it.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
}

void JobBatch::ShowMessage(const QString& text, MessageIcon icon)
{
    // A blocking queued call to the current thread would deadlock, so the window's thread shows
    // the box directly.
    if (QThread::currentThread() == thread()) {
        ShowMessageHere(text, icon);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, &text, icon] {
            // The filter covers the whole application, so with it in place the box could not be
            // answered.
            StopDroppingInput();
            ShowMessageHere(text, icon);
            qApp->installEventFilter(this);
        },
        Qt::BlockingQueuedConnection);
}

void JobBatch::ShowMessageHere(const QString& text, MessageIcon icon)
{
    // Override cursors form a stack: this takes off the constructor's wait cursor, and the one set
    // after the box is there for the destructor to take off.
    if (cursor == Cursor::Wait) {
        QApplication::restoreOverrideCursor();
    }
    MessageBoxes::Show(&window, text, icon);
    if (cursor == Cursor::Wait) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

bool JobBatch::eventFilter(QObject* watched, QEvent* event)
{
    if (IsInput(event->type())) {
        return true;
    }
    // The window manager's close request would end the window under the running job.
    if (event->type() == QEvent::Close && watched == &window) {
        // Swallowing the event is not enough: a close event starts out accepted, and Qt hides the
        // window unless it is ignored.
        event->ignore();
        return true;
    }
    return false;
}

} // namespace vellora
