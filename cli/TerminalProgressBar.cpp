/*
 * Draws a one-line progress bar that overwrites itself on the stream. SetRange and SetPosition
 * turn a job's position into a percentage, and Draw writes only when it differs from the one last
 * drawn. StartFile and Clear set the remembered percentage to -1, which no position gives, so the
 * next drawing is not skipped.
 */
#include "cli/TerminalProgressBar.h"

#include <algorithm>
#include <string>

namespace vellora {

namespace {

constexpr int NarrowestBar = 10;
constexpr int WidestBar = 50;

} // namespace

TerminalProgressBar::TerminalProgressBar(std::ostream& stream, bool drawn, int terminalColumns)
    : out(stream)
    , enabled(drawn)
    , columns(terminalColumns)
{
}

void TerminalProgressBar::StartFile(std::size_t number, std::size_t count)
{
    fileNumber = number;
    fileCount = count;
    drawnPercent = -1;
    Draw(0);
}

void TerminalProgressBar::Clear()
{
    if (enabled && shown) {
        out << "\r\033[K" << std::flush;
    }
    shown = false;
    drawnPercent = -1;
}

void TerminalProgressBar::SetRange(int newMinimum, int newMaximum)
{
    minimum = newMinimum;
    // Keeps the range at least one wide, so SetPosition never divides by zero: 0 to 0 becomes 0 to
    // 1.
    maximum = std::max(newMinimum + 1, newMaximum);
}

void TerminalProgressBar::SetPosition(std::int64_t position)
{
    // The jobs may pass the maximum (a full bar); the minimum shows an empty one.
    const std::int64_t clamped = std::clamp<std::int64_t>(position, minimum, maximum);
    Draw(static_cast<int>((clamped - minimum) * 100 / (maximum - minimum)));
}

void TerminalProgressBar::Draw(int percent)
{
    if (!enabled || percent == drawnPercent) {
        return;
    }
    drawnPercent = percent;
    const std::string counter = "(" + std::to_string(fileNumber) + "/" + std::to_string(fileCount) + ") ";
    // The counter, the brackets, " 100%" and a free last column around the bar.
    const int room = columns - static_cast<int>(counter.size()) - 8;
    // With 40 columns and the counter "(2/5) " of 6 characters, room is 26; at 50 percent 13 cells
    // are filled and the line takes 39 columns.
    const int width = std::clamp(room, NarrowestBar, WidestBar);
    const int filled = width * percent / 100;
    std::string line = "\r" + counter + "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(width - filled), '.');
    std::string number = std::to_string(percent);
    line += "] " + std::string(3 - number.size(), ' ') + number + "%";
    out << line << std::flush;
    shown = true;
}

} // namespace vellora
