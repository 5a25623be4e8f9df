/*
 * Builds the tool window and runs what the user asks of it by button, drop, context menu, F1 or
 * files handed over from another start. Commands go through Dispatch, which counts them as running
 * and has their failures reported. Handed-over files wait in a queue that is emptied one entry at
 * a time while nothing runs, so that they do not change the selection under a running command.
 * Dropped and handed-over files replace the selection, on which the file commands then work.
 */
#include "shell/MainToolWindow.h"

#include "clipboard/AgeFormatSetting.h"
#include "clipboard/ClipboardClearSetting.h"
#include "clipboard/SettingsFile.h"
#include "shell/AboutDialog.h"
#include "shell/HelpViewer.h"
#include "shell/PictureButton.h"
#include "shell/StartupArguments.h"
#include "shell/clipboard/ClipboardClearing.h"
#include "shell/clipboard/ClipboardDecryptDialog.h"
#include "shell/clipboard/ClipboardEncryptDialog.h"
#include "shell/files/DropZones.h"
#include "shell/widgets/ButtonRow.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

#include <chrono>
#include <cstring>
#include <optional>

namespace vellora {
namespace {

constexpr int AboutCommandId = 16;

// URLs that name no local file, such as web links, are left out, so a drag of nothing else gives
// an empty list. encodeName turns each path into the bytes that the file system uses.
std::vector<std::string> LocalFiles(const QMimeData& data)
{
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return paths;
}

// Whether the widget is the owner or lies in it or in one of the dialogs it opened.
bool BelongsTo(const QWidget* widget, const QWidget* owner)
{
    // The walk starts at the widget itself and crosses from a dialog to the window that is its
    // parent. A null widget gives false, which OnHelp and BringToFront rely on when no dialog is
    // open.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == owner) {
            return true;
        }
    }
    return false;
}

} // namespace

// Counts a command or a menu as running for its whole nested loop; files handed over meanwhile
// are taken once the last ends.
class MainToolWindow::Running {
public:
    explicit Running(MainToolWindow& owner)
        : window(owner)
    {
        ++window.running;
    }
    ~Running()
    {
        // Only the outermost end reaches 0: help called up during a command takes the count from 2
        // to 1 and wakes nothing. The call is queued, so that it runs from the event loop after
        // the command has unwound.
        if (--window.running == 0 && !window.waiting.empty()) {
            QMetaObject::invokeMethod(&window, &MainToolWindow::TakeWaitingFiles, Qt::QueuedConnection);
        }
    }
    // A copy would count down twice for one count up.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    MainToolWindow& window;
};

QString MainToolWindow::AboutEntryText()
{
    return UiText(UserTexts::AboutEntry);
}

MainToolWindow::MainToolWindow(QString versionEntry)
    : QDialog(nullptr,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , progressBar(new QProgressBar)
    , fileCommands(*this, selection, jobSettings, progress)
    , aboutEntry(std::move(versionEntry))
    , clipboardClearing(new ClipboardClearing(this))
{
    const ClipboardClearSetting clearSetting = ClipboardClearSetting::Load();
    // Kept in a member because the context menu's entry names the seconds.
    clipboardClearSeconds = clearSetting.seconds;
    clipboardClearing->SetEnabled(clearSetting.enabled);
    clipboardClearing->SetDelay(std::chrono::seconds(clipboardClearSeconds));
    ageFormat = AgeFormatSetting::Load().enabled;
    // fileCommands has to be told of the format here and again on each change, while the clipboard
    // dialogs are given it anew whenever they open.
    fileCommands.SetFormat(NewFileFormat());
    appIcon.addFile(QStringLiteral(":/icons/vellora.png"));
    appIcon.addFile(QStringLiteral(":/icons/vellora-16.png"));
    appIcon.addFile(QStringLiteral(":/icons/vellora-64.png"));
    setWindowIcon(appIcon);
    setAcceptDrops(true);
    // Set on the application, because a key press goes to the widget with the focus, which may lie
    // in a dialog. eventFilter then picks out the presses that concern this window.
    qApp->installEventFilter(this);

    DialogTemplate layout(*this, TemplateId::MainWindow, UiText(UserTexts::MainWindowCaption), 153, 37);
    AddButton(layout, WindowItem::CripLock, "CRIPLOCK", UserTexts::CripLockTip, ButtonRow::CripLockX,
        &MainToolWindow::OnCripLock);
    AddButton(layout, WindowItem::CripUnlock, "CRIPUNLOCK", UserTexts::CripUnlockTip, ButtonRow::CripUnlockX,
        &MainToolWindow::OnCripUnlock);
    AddButton(layout, WindowItem::FileUnlock, "FILEUNLOCK", UserTexts::FileUnlockTip, ButtonRow::FileUnlockX,
        &MainToolWindow::OnFileUnlock);
    AddButton(layout, WindowItem::FileLock, "FILELOCK", UserTexts::FileEncryptCaption, ButtonRow::FileLockX,
        &MainToolWindow::OnFileLock);
    AddButton(layout, WindowItem::FileOpen, "FILEOPEN", UserTexts::FileOpenTip, ButtonRow::FileOpenX,
        &MainToolWindow::OnFileOpen);
    progressBar->setRange(1, 100);
    progressBar->setTextVisible(false);
    progressBar->setFocusPolicy(Qt::NoFocus);
    layout.Add(WindowItem::ProgressBar, 3, 27, 148, 7, progressBar);
    AddButton(layout, WindowItem::Help, "HELP", UserTexts::HelpTip, ButtonRow::HelpX, &MainToolWindow::OnHelp);
    AddButton(
        layout, WindowItem::Delete, "DELETE", UserTexts::DeleteTip, ButtonRow::DeleteX, &MainToolWindow::OnDelete);
    // AddButton hands back no pointer, so the button is found by its item name; this has to come
    // after it was added.
    findChild<PictureButton*>(DialogTemplate::ItemName(WindowItem::CripLock))->setFocus();

    // Queued delivery runs the setters from the event loop in the bar's own thread, whichever
    // thread emits, and the emitter does not wait for them.
    connect(&progress, &ProgressRelay::rangeChanged, progressBar, &QProgressBar::setRange, Qt::QueuedConnection);
    connect(&progress, &ProgressRelay::positionChanged, progressBar, &QProgressBar::setValue, Qt::QueuedConnection);
}

MainToolWindow::~MainToolWindow()
{
    // A password still kept for file jobs must not outlive the window.
    jobSettings.WipePassword();
}

void MainToolWindow::AddButton(DialogTemplate& layout, WindowItem itemId, const char* pictureName,
    std::string_view toolTip, int x, void (MainToolWindow::*command)())
{
    const QString picture = QStringLiteral(":/pictures/%1").arg(QLatin1String(pictureName));
    // One name stands for two pictures: CRIPLOCK loads CRIPLOCKU.png and CRIPLOCKD.png.
    auto* button = layout.Add(itemId, x, 0, 21, 24,
        new PictureButton(PictureButton::LoadPicture(picture + QStringLiteral("U.png")),
            PictureButton::LoadPicture(picture + QStringLiteral("D.png"))));
    // Replaces the position that Add gave, so that ButtonRow alone decides where the buttons
    // stand.
    button->move(ButtonRow::LeftOf(x), 0);
    button->setToolTip(UiText(toolTip));
    // The button shows a picture and no text, so the tip also serves as the name that a screen
    // reader speaks.
    button->setAccessibleName(button->toolTip());
    connect(button, &PictureButton::clicked, this,
        [this, command] { Dispatch(CommandOrigin::Control, [this, command] { (this->*command)(); }); });
}

void MainToolWindow::Start(const StartupRequest& request)
{
    // A plain start queues nothing. Otherwise the work begins from the event loop and not inside
    // this call; the token stays empty, as only BringToFront uses one.
    if (request.command || !request.paths.empty()) {
        Queue({ request.command, request.paths, {} });
    }
}

void MainToolWindow::TakeHandOver(const HandOver& handOver)
{
    BringToFront(handOver.activationToken);
    // A start without files and command only asks for the window.
    if (handOver.command || !handOver.paths.empty()) {
        Queue(handOver);
    }
}

void MainToolWindow::Queue(HandOver handOver)
{
    waiting.push_back(std::move(handOver));
    // One call is posted for each entry. If a command is running when it arrives, it does nothing,
    // and the end of that command posts another.
    QMetaObject::invokeMethod(this, &MainToolWindow::TakeWaitingFiles, Qt::QueuedConnection);
}

void MainToolWindow::TakeWaitingFiles()
{
    if (running > 0 || waiting.empty()) {
        return;
    }
    // Taken off the queue before the command runs, since its nested loop may add entries. Of two
    // entries the first runs here, and the end of its Dispatch posts the call for the second.
    HandOver next = std::move(waiting.front());
    waiting.pop_front();
    Dispatch(CommandOrigin::Message, [&] {
        SelectDropped(next.paths);
        if (next.command) {
            RunFileCommand(*next.command);
        }
    });
}

void MainToolWindow::BringToFront(const std::string& activationToken)
{
    // Wayland lets a window come to the front only with a token from the launcher, which Qt's
    // Wayland plugin takes from the environment when the window asks to be activated.
    if (!activationToken.empty()) {
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    // Clears the minimized flag alone, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    // Over a dialog that a command runs, the dialog is what the user has to answer first.
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr || !BelongsTo(front, this)) {
        front = this;
    }
    front->raise();
    front->activateWindow();
}

void MainToolWindow::Dispatch(CommandOrigin origin, const std::function<void()>& command)
{
    // Counted before the command starts and until Run returns, so the message box about a failure
    // still holds back files handed over.
    const Running busy(*this);
    CommandDispatch::Run(this, origin, command);
}

// Each clipboard dialog does its whole work itself; a decryption only tells the clearing to watch
// the text it left on the clipboard.
void MainToolWindow::OnCripLock()
{
    ClipboardEncryptDialog dialog(this, NewFileFormat());
    dialog.exec();
}

void MainToolWindow::OnCripUnlock()
{
    ClipboardDecryptDialog dialog(this, NewFileFormat());
    dialog.exec();
    if (dialog.Decrypted()) {
        clipboardClearing->Watch();
    }
}

void MainToolWindow::OnFileLock()
{
    fileCommands.EncryptSelection();
}

void MainToolWindow::OnFileUnlock()
{
    fileCommands.DecryptSelection();
}

void MainToolWindow::OnDelete()
{
    fileCommands.ShredSelection();
}

void MainToolWindow::OnFileOpen()
{
    fileCommands.ChooseFiles();
}

void MainToolWindow::OnHelp()
{
    // Over a dialog the viewer belongs to that dialog, which would otherwise block it.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* owner = BelongsTo(modal, this) ? modal : this;
    auto* viewer = findChild<HelpViewer*>();
    // The search covers dialogs too, so one viewer at most is reused. A viewer opened from the
    // window cannot serve a dialog opened later, so it is replaced by one whose parent is that
    // dialog.
    if (viewer != nullptr && viewer->parentWidget() != owner) {
        delete viewer;
        viewer = nullptr;
    }
    if (viewer == nullptr) {
        viewer = new HelpViewer(owner);
        // A closed viewer is deleted, not hidden, so that findChild does not come upon it later.
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        if (!viewer->Open(HelpViewer::DocumentPath())) {
            // It was never shown, so no close will delete it.
            delete viewer;
            MessageBoxes::Show(this, UiText(UserTexts::HelpFailed));
            return;
        }
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void MainToolWindow::OnSysCommand(int commandId)
{
    // The mask drops the low four bits, so the ids 16 to 31 all open the About box: 18 gives 16,
    // while 32 stays 32.
    if ((commandId & 0xFFF0) == AboutCommandId) {
        AboutDialog about(appIcon, this);
        about.exec();
    }
}

void MainToolWindow::OnDropFiles(const std::vector<std::string>& paths, QPoint point)
{
    // Selecting comes first, because the command chosen by the point works on the selection.
    SelectDropped(paths);
    RouteDrop(point);
}

void MainToolWindow::SelectDropped(const std::vector<std::string>& paths)
{
    activateWindow();
    // The new paths replace the old ones. An empty list, as from a hand-over with a command and no
    // files, leaves nothing selected.
    selection.Clear();
    for (const std::string& path : paths) {
        selection.AppendDropped(path);
    }
}

void MainToolWindow::RouteDrop(QPoint point)
{
    // A drop where FileCommandAt names no command leaves the files selected for a button pressed
    // later.
    if (const std::optional<FileCommand> command = FileCommandAt(point)) {
        RunFileCommand(*command);
    }
}

// Calls the button handlers directly, without a Dispatch of its own, so callers must already be
// inside one, as TakeWaitingFiles and dropEvent are.
void MainToolWindow::RunFileCommand(FileCommand command)
{
    switch (command) {
    case FileCommand::Encrypt:
        OnFileLock();
        break;
    case FileCommand::Decrypt:
        OnFileUnlock();
        break;
    case FileCommand::Shred:
        OnDelete();
        break;
    }
}

void MainToolWindow::SetClipboardClearing(bool on)
{
    // Applied before it is saved, so a failed save costs only the stored setting.
    clipboardClearing->SetEnabled(on);
    SayIfNotSaved(ClipboardClearSetting::SaveEnabled(on));
}

void MainToolWindow::SetAgeFormat(bool on)
{
    ageFormat = on;
    fileCommands.SetFormat(NewFileFormat());
    SayIfNotSaved(AgeFormatSetting::SaveEnabled(on));
}

// The error is an errno value, with 0 for success; its system text is added as the detail.
void MainToolWindow::SayIfNotSaved(int error)
{
    // The choice still holds for this window.
    if (error != 0) {
        const std::string notSaved = FillText(UserTexts::SettingNotSaved, { SettingsFilePath() });
        MessageBoxes::Show(this, UiText(FillText(UserTexts::WithDetail, { notSaved, std::strerror(error) })));
    }
}

bool MainToolWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees all events of the application, so others leave at once. The widget check
    // also keeps the cast below valid, as key presses reach objects that are no widgets.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // F1 together with Shift, Ctrl or Alt is passed on untouched.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        return false;
    }
    if (!BelongsTo(static_cast<QWidget*>(watched), this)) {
        return false;
    }
    Dispatch(CommandOrigin::NoControl, [this] { OnHelp(); });
    // Ends the event here, so that neither the focused widget nor its parents see the key.
    return true;
}

void MainToolWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu runs a nested loop; files handed over while it is open wait until it has closed.
    const Running menuOpen(*this);
    QMenu menu(this);
    // With an empty text there is no About entry and the pointer stays null.
    const QAction* about = aboutEntry.isEmpty() ? nullptr : menu.addAction(aboutEntry);
    QAction* clearing
        = menu.addAction(UiText(FillText(UserTexts::ClipboardClearEntry, { std::to_string(clipboardClearSeconds) })));
    clearing->setCheckable(true);
    clearing->setChecked(clipboardClearing->Enabled());
    QAction* age = menu.addAction(UiText(UserTexts::AgeFormatEntry));
    age->setCheckable(true);
    age->setChecked(ageFormat);
    // By the time exec returns, a chosen checkable entry has already toggled, so isChecked below
    // is the new state: clearing that was on reads false and is turned off.
    const QAction* chosen = menu.exec(event->globalPos());
    // The null test matters: a dismissed menu gives null, which would otherwise equal a missing
    // About entry.
    if (chosen != nullptr && chosen == about) {
        Dispatch(CommandOrigin::Message, [this] { OnSysCommand(AboutCommandId); });
    } else if (chosen == clearing) {
        Dispatch(CommandOrigin::Message, [this, on = clearing->isChecked()] { SetClipboardClearing(on); });
    } else if (chosen == age) {
        Dispatch(CommandOrigin::Message, [this, on = age->isChecked()] { SetAgeFormat(on); });
    }
}

void MainToolWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers no drop to a widget that did not accept the drag here.
    if (!LocalFiles(*event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void MainToolWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths = LocalFiles(*event->mimeData());
    if (paths.empty()) {
        return;
    }
    // Read now, as the event is gone when the queued call runs.
    const QPoint point = event->position().toPoint();
    event->acceptProposedAction();
    // The command runs once the drop is over, so that the drag source is not kept waiting.
    QMetaObject::invokeMethod(
        this,
        [this, paths = std::move(paths), point] {
            // The queued call owns its paths, and Dispatch returns after the command has ended, so
            // the inner reference holds.
            Dispatch(CommandOrigin::Message, [&] { OnDropFiles(paths, point); });
        },
        Qt::QueuedConnection);
}

} // namespace vellora
