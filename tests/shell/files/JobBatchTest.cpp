/*
 * Runs jobs through a batch tied to a window and checks what the window does meanwhile, then
 * checks a progress relay on its own. Tests that need a job still running hold it at a gate: a
 * timer armed beforehand fires on the user-interface thread while Run waits, does its work there
 * and opens the gate. Jobs and handlers report through local variables captured by reference,
 * which the test compares once Run or the whole batch is over.
 */
#include "shell/files/JobBatch.h"
#include "files/io/FileError.h"
#include "shell/files/ProgressRelay.h"
#include "tests/support/WaitUntil.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vellora;

namespace {

// Holds a job until the user-interface thread lets it go, or for half a minute: a window that
// stopped taking events then fails the test instead of hanging it.
class Gate {
public:
    // Called on the job's thread. It returns in the same way whether the gate opened or the time
    // ran out, so a test has to learn from a variable of its own whether its timer ran.
    void Wait() const
    {
        test::WaitUntil([this] { return open.load(); }, std::chrono::seconds(30));
    }
    void Open() { open = true; }

private:
    // Written by the user-interface thread and read by the job's thread, hence atomic.
    std::atomic<bool> open = false;
};

// A shown window with one button that counts its clicks.
struct ClickCountingWindow {
    ClickCountingWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        // The lambda keeps this pointer, so the struct has to stay where it was built; its QWidget
        // member rules out copying.
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
    }

    QWidget window;
    // Declared after the window because its initializer takes the window as parent. The window
    // also deletes it.
    QPushButton* button = new QPushButton("press", &window);
    int clicks = 0;
};

} // namespace

class JobBatchTest : public QObject {
    Q_OBJECT

private slots:
    void inputDuringAJobIsDiscardedNotQueued();
    void windowPaintsAndTimersRunDuringAJob();
    void jobRunsOffTheUserInterfaceThreadAndItsFailureComesBack();
    void waitCursorShowsDuringTheBatchExceptUnderItsMessages();
    void messageFromAJobIsShownByTheWindowsThreadWhileTheJobWaits();
    void progressIsRelayedClampedAndOnlyWhenItChanges();
};

void JobBatchTest::inputDuringAJobIsDiscardedNotQueued()
{
    ClickCountingWindow counted;
    QWidget& window = counted.window;
    QPushButton* button = counted.button;
    const int& clicks = counted.clicks;
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();

    Gate gate;
    bool injected = false;
    // Armed before the batch starts, since Run does not return until the job has ended and the job
    // waits for this lambda.
    QTimer::singleShot(10, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        // Input waiting in the queue when the job ends is dropped as well.
        const QPointF centre = QRectF(button->rect()).center();
        // QTest delivers its clicks at once, while posted events wait in the queue, so both ways
        // in are covered. The queue takes ownership of the event.
        QCoreApplication::postEvent(button,
            new QMouseEvent(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button,
            new QMouseEvent(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier));
        // A request to close counts as input too: the window must still be visible after the
        // batch.
        window.close();
        injected = true;
        gate.Open();
    });
    {
        // The inner scope ends the batch, so the checks below see the window as it is once the
        // batch has gone.
        JobBatch batch(window);
        batch.Run([&gate] { gate.Wait(); });
    }
    // Tells a job released by the timer from one whose gate merely timed out; in the second case
    // the zero clicks below would prove nothing.
    QVERIFY(injected);
    // An event that had merely been held back would be delivered here and raise the count.
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);
    QVERIFY(window.isVisible());

    // After the batch the window takes input again.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void JobBatchTest::windowPaintsAndTimersRunDuringAJob()
{
    class Painted : public QWidget {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    } window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Gate gate;
    // Stays -1 if the inner timer never ran, which fails the last check just as zero paints would.
    int paintsDuringJob = -1;
    QTimer::singleShot(10, [&] {
        const int before = window.paints;
        window.update();
        // update() merely schedules a paint, so the count is read 20 ms later. The earlier count
        // is captured by value because the outer lambda has returned by then.
        QTimer::singleShot(20, [&, before] {
            paintsDuringJob = window.paints - before;
            gate.Open();
        });
    });
    JobBatch batch(window);
    batch.Run([&gate] { gate.Wait(); });
    QVERIFY(paintsDuringJob > 0);
}

void JobBatchTest::jobRunsOffTheUserInterfaceThreadAndItsFailureComesBack()
{
    QWidget window;
    JobBatch batch(window);
    QThread* jobThread = nullptr;
    batch.Run([&jobThread] { jobThread = QThread::currentThread(); });
    QVERIFY(jobThread != nullptr);
    QVERIFY(jobThread != QThread::currentThread());
    // One worker for the whole batch, not one for each job: kernel thread ids, which a new thread
    // does not get again as soon as an old one has gone.
    pid_t firstWorker = 0;
    pid_t laterWorker = 0;
    batch.Run([&firstWorker] { firstWorker = gettid(); });
    batch.Run([&laterWorker] { laterWorker = gettid(); });
    QCOMPARE(laterWorker, firstWorker);

    try {
        // Thrown on the worker and caught below on the calling thread with its type, cause and
        // path intact.
        batch.Run([] { throw FileError(FileErrorCause::DiskFull, ENOSPC, "/out.VLX"); });
        // Reached if Run swallows the failure. QFAIL returns from the test, so the checks after it
        // are skipped.
        QFAIL("the failure was lost");
    } catch (const FileError& error) {
        QCOMPARE(error.cause(), FileErrorCause::DiskFull);
        QCOMPARE(error.path(), std::string("/out.VLX"));
    }
    // The batch goes on working after a failure.
    bool ran = false;
    batch.Run([&ran] { ran = true; });
    QVERIFY(ran);
}

void JobBatchTest::waitCursorShowsDuringTheBatchExceptUnderItsMessages()
{
    QWidget window;
    std::optional<Qt::CursorShape> underMessage;
    // Stands in for the message box and notes the cursor at that moment. No override cursor counts
    // as the arrow.
    MessageBoxes::SetHandler([&underMessage](const MessageRequest&) {
        underMessage = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        return MessageAnswer::Ok;
    });
    {
        JobBatch batch(window);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        batch.ShowMessage("message");
        // The optional is empty until the handler runs, so this also proves that the message was
        // shown.
        QCOMPARE(underMessage, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    MessageBoxes::SetHandler({});
    // No override cursor is left over once the batch has gone out of scope.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void JobBatchTest::messageFromAJobIsShownByTheWindowsThreadWhileTheJobWaits()
{
    ClickCountingWindow shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));

    QThread* shownOn = nullptr;
    int clicksUnderMessage = -1;
    std::optional<Qt::CursorShape> underMessage;
    MessageBoxes::SetHandler([&](const MessageRequest&) {
        shownOn = QThread::currentThread();
        underMessage = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        // The window takes input while its message is up.
        QTest::mouseClick(shown.button, Qt::LeftButton);
        clicksUnderMessage = shown.clicks;
        return MessageAnswer::Ok;
    });
    std::vector<std::string> order;
    {
        JobBatch batch(shown.window);
        batch.Run([&] {
            order.push_back("before");
            batch.ShowMessage("first");
            order.push_back("after");
            // Input during the job, once its message is closed, is dropped again.
            QPushButton* button = shown.button;
            // The button lives on the user-interface thread, so the click is queued there and the
            // job goes on without waiting for it.
            QMetaObject::invokeMethod(button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        });
    }
    MessageBoxes::SetHandler({});
    QCOMPARE(shownOn, QThread::currentThread());
    QCOMPARE(underMessage, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
    QCOMPARE(clicksUnderMessage, 1);
    QCOMPARE(order, (std::vector<std::string> { "before", "after" }));
    QCoreApplication::processEvents();
    // Still 1: the click made under the message counted, the one queued after it did not.
    QCOMPARE(shown.clicks, 1);
}

void JobBatchTest::progressIsRelayedClampedAndOnlyWhenItChanges()
{
    ProgressRelay relay;
    QSignalSpy ranges(&relay, &ProgressRelay::rangeChanged);
    QSignalSpy positions(&relay, &ProgressRelay::positionChanged);
    relay.SetRange(1, 100);
    // Traced with the range 1 to 100: 1 is sent, the second 1 is not, 2 is sent, its repeat is
    // not, 150 becomes 100 and is sent, 101 also becomes 100 and is a repeat, and the last 1 is
    // sent. That leaves 1, 2, 100, 1.
    for (std::int64_t position : { 1, 1, 2, 2, 150, 101, 1 }) {
        relay.SetPosition(position);
    }
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.front(), (QVariantList { 1, 100 }));
    QList<int> sent;
    for (const QVariantList& signal : positions) {
        sent << signal.front().toInt();
    }
    QCOMPARE(sent, (QList<int> { 1, 2, 100, 1 }));
    // A new range starts afresh: the same position is sent again.
    relay.SetRange(1, 100);
    relay.SetPosition(1);
    // Four signals from the loop and one more for the repeated 1.
    QCOMPARE(positions.size(), 5);
}

QTEST_MAIN(JobBatchTest)
#include "JobBatchTest.moc"
