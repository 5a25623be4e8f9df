#include "shell/files/FilePasswordDialog.h"

#include "cipher/CodePage932.h"
#include "cipher/WipeSecret.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace vellora {

FilePasswordDialog::FilePasswordDialog(QWidget* parent)
    : GuardedDialog(parent)
    , pathListView(new QListWidget)
    , passwordEdit(NewPasswordEdit())
    , deleteSourceBox(new QCheckBox(UiText(UserTexts::DeleteSourceBox)))
    , okButton(new QPushButton(UiText(UserTexts::OkButton)))
    , cancelButton(new QPushButton(UiText(UserTexts::CancelButton)))
{
    pathListView->setViewMode(QListView::ListMode);
    pathListView->setFlow(QListView::TopToBottom);
    pathListView->setWrapping(true);
    pathListView->setResizeMode(QListView::Adjust);
    pathListView->setFrameShadow(QFrame::Sunken);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

FilePasswordDialog::~FilePasswordDialog()
{
    WipeSecret(password);
}

void FilePasswordDialog::SetPaths(const SelectionList& selection)
{
    for (const std::string& path : selection) {
        pathListView->addItem(QFile::decodeName(QByteArray::fromStdString(path)));
    }
}

void FilePasswordDialog::accept()
{
    Guard([this] {
        try {
            std::string converted = ToCodePage932(passwordEdit->text().toStdString());
            WipeSecret(password);
            password = std::move(converted);
        } catch (const CodePage932Error&) {
            MessageBoxes::Show(this, UiText(UserTexts::PasswordCodePage932Refusal));
            passwordEdit->setFocus();
            return;
        }
        if (!Confirms(password)) {
            return;
        }
        deleteSource = deleteSourceBox->isChecked();
        QDialog::accept();
    });
}

bool FilePasswordDialog::Confirms(const std::string&)
{
    return true;
}

QLineEdit* FilePasswordDialog::NewPasswordEdit()
{
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace vellora
