#pragma once

#include "shell/widgets/MessageBoxes.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace vellora {

// One batch of file jobs. Each job runs on a worker thread while this thread keeps the windows
// painted and answering; input that arrives meanwhile (clicks, keys, drops, the close box) is
// discarded, not kept for later. With Cursor::Wait the wait cursor shows from construction to
// destruction, except under the batch's own message boxes; shredding shows none.
class JobBatch : public QObject {
    Q_OBJECT

public:
    enum class Cursor { Wait, Unchanged };

    explicit JobBatch(QWidget& window, Cursor cursor = Cursor::Wait);
    ~JobBatch() override;

    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    // Returns when the job has finished; rethrows here whatever the job threw.
    void Run(const std::function<void()>& job);

    void ShowMessage(const QString& text, MessageIcon icon = MessageIcon::Warning);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window;
    const Cursor cursor;
};

} // namespace vellora
