#include "shell/files/JobBatch.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <exception>
#include <memory>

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
{
    if (cursor == Cursor::Wait) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

JobBatch::~JobBatch()
{
    if (cursor == Cursor::Wait) {
        QApplication::restoreOverrideCursor();
    }
}

void JobBatch::Run(const std::function<void()>& job)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&job, &failure] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    qApp->installEventFilter(this);
    worker->start();
    loop.exec();
    worker->wait();
    // What came in during the job is taken off the queue now, while the filter still drops it.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void JobBatch::ShowMessage(const QString& text, MessageIcon icon)
{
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
        event->ignore();
        return true;
    }
    return false;
}

} // namespace vellora
