#pragma once

#include "files/JobSettings.h"
#include "files/SelectionList.h"
#include "shell/files/FileCommands.h"
#include "shell/files/ProgressRelay.h"
#include "shell/widgets/ItemIds.h"

#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QProgressBar;

namespace vellora {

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

    // Selects the command line's files as a drop on the window would; its command then starts
    // as soon as the window's event loop runs, that is once the window shows.
    void Start(const StartupRequest& request);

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

    const SelectionList& Selection() const { return selection; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The button's template x (dialog units) gives its place in the row.
    void AddButton(DialogTemplate& layout, WindowItem itemId, const char* pictureName, std::string_view toolTip, int x,
        void (MainToolWindow::*command)());
    void Dispatch(const std::function<void()>& command);

    QProgressBar* progressBar;
    ProgressRelay progress;
    QIcon appIcon;
    SelectionList selection;
    JobSettings jobSettings;
    FileCommands fileCommands;
    QString aboutEntry;
};

} // namespace vellora
