/*
 * Collects a password and the choice to delete the sources, and keeps both for the caller to fetch
 * after the dialog has ended. OK leads to accept, which converts the text, asks the virtual
 * Confirms, stores the results and then ends the dialog through done. The results have to be
 * stored before that, because done wipes the entries.
 */
#include "shell/files/FilePasswordDialog.h"

#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/PasswordEdit.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

namespace vellora {

// The widgets start without a parent; they get the dialog as theirs when a derived constructor
// places them through DialogTemplate.
FilePasswordDialog::FilePasswordDialog(QWidget* parent, FileFormat fileFormat)
    : GuardedDialog(parent)
    , pathListView(new QListWidget)
    , passwordEdit(new PasswordEdit)
    , deleteSourceBox(new QCheckBox(UiText(UserTexts::DeleteSourceBox)))
    , okButton(new QPushButton(UiText(UserTexts::OkButton)))
    , cancelButton(new QPushButton(UiText(UserTexts::CancelButton)))
    , format(fileFormat)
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

void FilePasswordDialog::SetPaths(const SelectionList& selection)
{
    for (const std::string& path : selection) {
        pathListView->addItem(QFile::decodeName(QByteArray::fromStdString(path)));
    }
}

void FilePasswordDialog::accept()
{
    Guard([this] {
        Secret typed = passwordEdit->Utf8Passphrase();
        std::optional<Secret> converted;
        try {
            converted = ToCodePage932(typed);
        } catch (const CodePage932Error&) {
            // For age files the failure is passed over and converted stays empty, so TakePassword
            // later gives no value.
            if (format == FileFormat::Vlx) {
                MessageBoxes::Show(this, UiText(UserTexts::PasswordCodePage932Refusal));
                passwordEdit->setFocus();
                return;
            }
        }
        if (!Confirms(typed, converted)) {
            return;
        }
        password = std::move(converted);
        passphrase = std::move(typed);
        deleteSource = deleteSourceBox->isChecked();
        QDialog::accept();
    });
}

void FilePasswordDialog::done(int result)
{
    // The search goes by type, so an entry that a derived dialog adds, such as the confirmation,
    // is wiped too.
    for (PasswordEdit* edit : findChildren<PasswordEdit*>()) {
        edit->Wipe();
    }
    GuardedDialog::done(result);
}

// The default for a dialog with a single entry, which has nothing to compare.
bool FilePasswordDialog::Confirms(const Secret&, const std::optional<Secret>&)
{
    return true;
}

} // namespace vellora
