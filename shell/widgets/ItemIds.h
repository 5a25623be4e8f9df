#pragma once

namespace vellora {

// The windows and their controls keep the resource ids they have always had. DialogTemplate
// names each control "item<id>" after its number and stores the number as its "itemId" property;
// tests and tools find controls by those, so no number here may change. An id is unique only
// within its own template: the window's buttons and the dialogs' controls share 1009 and 1012.

// The main window's controls. Help carries the standard Help command's id, as the window's other
// commands carry their buttons' ids.
enum class WindowItem {
    CripLock = 1006,
    CripUnlock = 1007,
    FileUnlock = 1008,
    FileLock = 1009,
    FileOpen = 1010,
    ProgressBar = 1011,
    Delete = 1012,
    Help = 57670,
};

// The templates of the window and of each dialog; DialogTemplate tags the dialog with its own
// ("templateId" property).
enum class TemplateId {
    About = 100,
    ClipboardEncrypt = 131,
    ClipboardDecrypt = 140,
    MainWindow = 141,
    FileEncrypt = 142,
    FileDecrypt = 143,
};

// The password dialogs' controls. The file decryption dialog's password field has its own id;
// the other three dialogs share 1000.
enum class DialogItem {
    Password = 1000,
    Confirmation = 1001,
    FileDecryptPassword = 1009,
    DeleteSource = 1012,
    ClipboardPreview = 1017,
    PathList = 1018,
    AgeFormatNote = 1019,
};

// OK and Cancel carry the system's standard button ids in every dialog.
enum class StandardButton {
    Ok = 1,
    Cancel = 2,
};

// Static labels all carry 0: nothing looks a label up by its id, so labels get no name.
enum class StaticItem {
    Label = 0,
};

// The id of one control, from whichever group it belongs to, as DialogTemplate places it.
class ItemId {
public:
    constexpr ItemId(WindowItem id)
        : value(static_cast<int>(id))
    {
    }
    constexpr ItemId(DialogItem id)
        : value(static_cast<int>(id))
    {
    }
    constexpr ItemId(StandardButton id)
        : value(static_cast<int>(id))
    {
    }
    constexpr ItemId(StaticItem id)
        : value(static_cast<int>(id))
    {
    }

    // The number, as the control's name and "itemId" property carry it.
    constexpr int Value() const { return value; }

    friend constexpr bool operator==(ItemId, ItemId) = default;

private:
    int value;
};

} // namespace vellora
