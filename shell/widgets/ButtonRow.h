#pragma once

namespace vellora {

// Where the main window's picture buttons stand, for the window that lays them out and for the
// drop zones that lie over some of them. The template gives each button one of its 21-unit
// columns from x 2; the row shows one button every 37 pixels from x 5, so that each 36-pixel
// picture keeps a one-pixel gap whatever the font makes of the template's units.
class ButtonRow {
public:
    // Each button's x in the template, in dialog units.
    static constexpr int CripLockX = 2;
    static constexpr int CripUnlockX = 23;
    static constexpr int FileLockX = 44;
    static constexpr int FileUnlockX = 65;
    static constexpr int DeleteX = 87;
    static constexpr int FileOpenX = 108;
    static constexpr int HelpX = 129;

    // A button's width and height in pixels, and the distance from one button's left edge to
    // the next one's.
    static constexpr int ButtonSize = 36;
    static constexpr int Pitch = 37;

    // The left edge, in client pixels, of the button at the template's x; its top edge is 0.
    static constexpr int LeftOf(int templateX)
    {
        return RowLeft + Pitch * ((templateX - TemplateColumnStart) / TemplateColumnWidth);
    }

private:
    static constexpr int RowLeft = 5;
    static constexpr int TemplateColumnStart = 2;
    static constexpr int TemplateColumnWidth = 21;
};

} // namespace vellora
