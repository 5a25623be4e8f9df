// Photographs every dialog offscreen in one language, for the documentation:
//   cmake --build --preset default --target dialog_screenshots
// writes docs/dialogs/<dialog>-<language>.png for Japanese and each catalogued language.

#include "shell/AboutDialog.h"
#include "shell/clipboard/ClipboardDecryptDialog.h"
#include "shell/clipboard/ClipboardEncryptDialog.h"
#include "shell/files/FileDecryptDialog.h"
#include "shell/files/FileEncryptDialog.h"
#include "texts/Translations.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Uses show() rather than exec(), which would block until someone closed the dialog. Pending
// events are handled before the grab. The result is false if the picture cannot be written, and
// the dialog stays open for the caller to destroy.
bool Photograph(QDialog& dialog, const QString& path)
{
    dialog.show();
    QApplication::processEvents();
    return dialog.grab().toImage().save(path, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <language> <folder to write into>\n", argv[0]);
        return 2;
    }
    try {
        // Chosen before any dialog is built. A name without a catalogue arrives as
        // std::invalid_argument and ends the program with 2, as wrong usage does.
        vellora::Translations::Use(argv[1]);
    } catch (const std::invalid_argument&) {
        std::fprintf(stderr, "no catalogue for %s\n", argv[1]);
        return 2;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Set before the clipboard dialogs are made, so the text is already there when they are built.
    // It mixes Latin and Japanese characters.
    QApplication::clipboard()->setText(QStringLiteral("Meet at the station at 7. 7時に駅で。"));
    vellora::SelectionList selection;
    for (const char* path : { "/home/user/report.txt", "/home/user/報告書.doc", "/home/user/photos/2024/beach.jpg" }) {
        selection.Append(path);
    }
    // Holds functions that make dialogs rather than the dialogs themselves, so each is built when
    // its turn comes. The first member becomes the start of the picture's file name.
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        { "file-encrypt",
            [&selection] {
                auto dialog = std::make_unique<vellora::FileEncryptDialog>(nullptr);
                dialog->SetPaths(selection);
                return std::unique_ptr<QDialog>(std::move(dialog));
            } },
        { "file-decrypt",
            [&selection] {
                auto dialog = std::make_unique<vellora::FileDecryptDialog>(nullptr);
                dialog->SetPaths(selection);
                return std::unique_ptr<QDialog>(std::move(dialog));
            } },
        { "clipboard-encrypt", [] { return std::make_unique<vellora::ClipboardEncryptDialog>(nullptr); } },
        { "clipboard-decrypt", [] { return std::make_unique<vellora::ClipboardDecryptDialog>(nullptr); } },
        { "about",
            [] {
                return std::make_unique<vellora::AboutDialog>(QIcon(QStringLiteral(":/icons/vellora.png")), nullptr);
            } },
    };
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (const auto& [name, make] : dialogs) {
        // Both markers are filled in one call, so a percent sign in the first value is not taken
        // for a marker. With the language "xx", the entry "about" gives about-xx.png in the
        // folder.
        const QString path = folder.filePath(QStringLiteral("%1-%2.png").arg(name, argv[1]));
        // Destroyed at the end of each round, so a dialog is gone before the next one is made.
        const std::unique_ptr<QDialog> dialog = make();
        // The first failure ends the run with 1; pictures already written stay in the folder.
        if (!Photograph(*dialog, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
