#pragma once

#include "shell/widgets/MessageBoxes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class QWidget;

namespace vellora {

// One batch of file jobs. The batch has one worker thread, started with it and ended with it; a
// job runs there while this thread, the window's, only waits for it, keeping the windows painted
// and answering. Input that arrives meanwhile (clicks, keys, drops, the close box) is discarded,
// not kept for later. With Cursor::Wait the wait cursor shows from construction to destruction,
// except under the batch's own message boxes; shredding shows none.
class JobBatch : public QObject {
    Q_OBJECT

public:
    enum class Cursor { Wait, Unchanged };

    explicit JobBatch(QWidget& window, Cursor cursor = Cursor::Wait);
    ~JobBatch() override;

    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    // Runs the job on the worker thread and returns when it has finished; rethrows here whatever
    // the job threw.
    void Run(const std::function<void()>& job);

    // Shows a message over the window and returns once it is closed. Called by a job, it is shown
    // by the window's thread while the job waits, with the window taking input again meanwhile.
    void ShowMessage(const QString& text, MessageIcon icon = MessageIcon::Warning);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMessageHere(const QString& text, MessageIcon icon);
    // Input waiting in the queue is dropped, then the filter goes.
    void StopDroppingInput();

    QWidget& window;
    const Cursor cursor;
    std::unique_ptr<QThread> worker;
    // Lives on the worker thread; a job is queued to it.
    std::unique_ptr<QObject> onWorker;
};

} // namespace vellora
