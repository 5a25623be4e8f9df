/*
 * Lets widget tests run without a user: message boxes are recorded and answered by a handler, and
 * modal windows are answered from a timer. The timer is needed because a modal window can hold the
 * test inside a nested event loop, where timers still fire. Each answer is given once, and windows
 * still open at the deadline are closed with a test failure. The rest reads item views and handles
 * scratch files.
 */
#include "tests/support/WidgetTestSupport.h"

#include "shell/widgets/DialogTemplate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace vellora {

MessageRecorder::MessageRecorder()
{
    // The handler captures this object, so it must be taken out before the object goes. The
    // destructor installs an empty handler, not an earlier one, so recorders do not nest.
    MessageBoxes::SetHandler([this](const MessageRequest& request) {
        const QCursor* cursor = QApplication::overrideCursor();
        shown.push_back({ request.text, request.icon, request.buttons,
            cursor != nullptr && cursor->shape() == Qt::WaitCursor, request.details });
        return request.buttons == MessageButtons::YesNo ? yesNoAnswer : MessageAnswer::Ok;
    });
}

MessageRecorder::~MessageRecorder()
{
    MessageBoxes::SetHandler({});
}

QStringList MessageRecorder::Texts() const
{
    QStringList texts;
    for (const Shown& message : shown) {
        texts << message.text;
    }
    return texts;
}

namespace {

// Closes every modal window and pop-up that is open; says whether there was one.
bool CloseModalWindows()
{
    bool closed = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || (!window->isModal() && window->windowType() != Qt::Popup)) {
            continue;
        }
        closed = true;
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            // Rejecting ends a dialog's exec() with the Rejected result, so the blocked caller
            // gets control back.
            dialog->reject();
        } else {
            window->close();
        }
    }
    return closed;
}

} // namespace

ModalAnswer::ModalAnswer(std::function<void(QWidget& modal)> modalAnswer, std::chrono::milliseconds within)
    : deadline(within)
    , answer(std::move(modalAnswer))
{
    QObject::connect(&poll, &QTimer::timeout, &poll, [this] { Poll(); });
    poll.start(5);
}

void ModalAnswer::Poll()
{
    // The deadline comes before the check for an earlier answer, so a window that the answer left
    // open is still closed and reported.
    if (deadline.hasExpired()) {
        poll.stop();
        if (CloseModalWindows()) {
            QTest::qFail("a modal window was still open when its answer's time was up", __FILE__, __LINE__);
        }
        return;
    }
    // After the answer the poll only watches the deadline.
    if (answered) {
        return;
    }
    // A dialog is answered once it is active, so that its focus is where a user would find it.
    QWidget* modal = QApplication::activePopupWidget();
    // A pop-up is looked for first, since it may be open on top of a modal dialog.
    if (modal == nullptr) {
        modal = QApplication::activeModalWidget();
        if (modal != nullptr && QApplication::activeWindow() != modal) {
            return;
        }
    }
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    // Set before the call, because the answer may run an event loop in which this timer fires
    // again.
    answered = true;
    answer(*modal);
}

bool ChooseContextMenuEntry(QWidget& window, const QString& entry)
{
    bool wasChecked = false;
    // The answer is in place before the event is sent, since sendEvent may not return until the
    // menu has closed.
    const ModalAnswer menu([&](QWidget& popup) {
        for (QAction* action : static_cast<QMenu&>(popup).actions()) {
            if (action->text() == entry) {
                // Read before Return is pressed, as triggering a checkable entry may change its
                // state.
                wasChecked = action->isChecked();
                static_cast<QMenu&>(popup).setActiveAction(action);
            }
        }
        QTest::keyClick(&popup, Qt::Key_Return);
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&window, &click);
    return wasChecked;
}

QStringList ListTexts(QWidget& dialog, ItemId itemId)
{
    QStringList texts;
    auto* view = dialog.findChild<QAbstractItemView*>(DialogTemplate::ItemName(itemId));
    if (view == nullptr) {
        return texts;
    }
    // Takes the first column of the top-level rows, in the model's order.
    const QAbstractItemModel& model = *view->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, 0).data().toString();
    }
    return texts;
}

QList<int> ItemValues(std::initializer_list<ItemId> ids)
{
    QList<int> values;
    for (const ItemId id : ids) {
        values << id.Value();
    }
    return values;
}

std::string ScratchFolder::Path(const QString& name) const
{
    return QFile::encodeName(folder.filePath(name)).toStdString();
}

std::string ScratchFolder::Write(const QString& name, const QByteArray& bytes) const
{
    QFile file(folder.filePath(name));
    // A short write counts as a failure too. qFatal ends the program, so a returned path names a
    // fully written file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    return Path(name);
}

std::string ScratchFolder::MakeFolder(const QString& name) const
{
    if (!QDir(folder.path()).mkpath(name)) {
        qFatal("cannot make %s", qPrintable(name));
    }
    return Path(name);
}

QByteArray ReadAll(const std::string& path)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file and an empty one give the same result; Exists tells whether the path
        // is there.
        return {};
    }
    return file.readAll();
}

bool Exists(const std::string& path)
{
    return QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(path)));
}

} // namespace vellora
