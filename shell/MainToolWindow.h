#pragma once

#include "files/batch/FileCommand.h"
#include "files/batch/SelectionList.h"
#include "files/format/FileFormat.h"
#include "files/jobs/JobSettings.h"
#include "shell/CommandDispatch.h"
#include "shell/HandOverMessage.h"
#include "shell/files/FileCommands.h"
#include "shell/files/ProgressRelay.h"
#include "shell/widgets/ItemIds.h"

#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QProgressBar;

namespace vellora {

class ClipboardClearing;
class DialogTemplate;
struct StartupRequest;

// The program's one window: seven picture buttons over a progress bar. It owns the state that the
// file commands share and runs every command inside the failure report of CommandDispatch.
class MainToolWindow : public QDialog {
    Q_OBJECT

public:
    // The text of the version-information entry of the context menu; an empty text leaves it out.
    static QString AboutEntryText();

    explicit MainToolWindow(QString versionEntry = AboutEntryText());
    ~MainToolWindow() override;

    // Takes the command line's files and command as a drop on that button, once the window's
    // event loop runs, that is once the window shows.
    void Start(const StartupRequest& request);
    // Files and a command from a later start of the program: the window comes to the front and
    // takes them as a drop on that button. While a command runs (a batch, a dialog, a message) they
    // wait, and are taken in the order they came once the window is free again: a refusal would
    // go unread, since a file manager starts the program without a terminal.
    void TakeHandOver(const HandOver& handOver);

    void OnCripLock();
    void OnCripUnlock();
    void OnFileLock();
    void OnFileUnlock();
    void OnDelete();
    void OnFileOpen();
    // Also F1 without Shift, Ctrl or Alt, in this window and in every dialog it opens.
    void OnHelp();
    // Ids 16 to 31 (the low four bits are ignored) open the About box.
    void OnSysCommand(int commandId);
    // Replaces the selection with the dropped items, folders walked, then routes the drop point.
    void OnDropFiles(const std::vector<std::string>& paths, QPoint point);
    void RouteDrop(QPoint point);
    // Runs the command's handler on the selection, as a click on its button does.
    void RunFileCommand(FileCommand command);

    const SelectionList& Selection() const { return selection; }
    // What the file-encrypt command and the clipboard's encryption write: age while the context
    // menu's entry is ticked, remembered in the settings file; the legacy formats otherwise.
    FileFormat NewFileFormat() const { return ageFormat ? FileFormat::Age : FileFormat::Vlx; }
    void SetAgeFormat(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Running;

    // The button's template x (dialog units) gives its place in the row.
    void AddButton(DialogTemplate& layout, WindowItem itemId, const char* pictureName, std::string_view toolTip, int x,
        void (MainToolWindow::*command)());
    void Dispatch(CommandOrigin origin, const std::function<void()>& command);
    void SelectDropped(const std::vector<std::string>& paths);
    void Queue(HandOver handOver);
    // Takes the files that wait, one hand-over at a time, unless a command runs.
    void TakeWaitingFiles();
    void BringToFront(const std::string& activationToken);
    void SetClipboardClearing(bool on);
    // A setting's errno from saving it: said, unless 0.
    void SayIfNotSaved(int error);

    QProgressBar* progressBar;
    ProgressRelay progress;
    QIcon appIcon;
    SelectionList selection;
    JobSettings jobSettings;
    FileCommands fileCommands;
    QString aboutEntry;
    ClipboardClearing* clipboardClearing;
    int clipboardClearSeconds;
    bool ageFormat = false;
    // Commands and menus running, each in a loop of its own over this window's.
    int running = 0;
    std::deque<HandOver> waiting;
};

} // namespace vellora
