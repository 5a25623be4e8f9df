#include "tests/support/WidgetTestSupport.h"

#include "shell/widgets/DialogTemplate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace vellora {

MessageRecorder::MessageRecorder()
{
    MessageBoxes::SetHandler([this](const QString& text, MessageIcon icon, MessageButtons buttons) {
        const QCursor* cursor = QApplication::overrideCursor();
        shown.push_back({ text, icon, buttons, cursor != nullptr && cursor->shape() == Qt::WaitCursor });
        return buttons == MessageButtons::YesNo ? yesNoAnswer : MessageAnswer::Ok;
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

ModalAnswer::ModalAnswer(std::function<void(QWidget& modal)> modalAnswer)
    : answer(std::move(modalAnswer))
{
    QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
        // A dialog is answered once it is active, so that its focus is where a user would find it.
        QWidget* modal = QApplication::activePopupWidget();
        if (modal == nullptr) {
            modal = QApplication::activeModalWidget();
            if (modal != nullptr && QApplication::activeWindow() != modal) {
                return;
            }
        }
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        poll.stop();
        answered = true;
        answer(*modal);
    });
    poll.start(5);
}

QStringList ListTexts(QWidget& dialog, int itemId)
{
    QStringList texts;
    auto* view = dialog.findChild<QAbstractItemView*>(DialogTemplate::ItemName(itemId));
    if (view == nullptr) {
        return texts;
    }
    const QAbstractItemModel& model = *view->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, 0).data().toString();
    }
    return texts;
}

std::string ScratchFolder::Path(const QString& name) const
{
    return QFile::encodeName(folder.filePath(name)).toStdString();
}

std::string ScratchFolder::Write(const QString& name, const QByteArray& bytes) const
{
    QFile file(folder.filePath(name));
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
        return {};
    }
    return file.readAll();
}

bool Exists(const std::string& path)
{
    return QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(path)));
}

} // namespace vellora
