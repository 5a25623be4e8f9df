#pragma once

#include "files/jobs/ProgressSink.h"

#include <cstddef>
#include <ostream>

namespace vellora {

// The file jobs' progress as one line of text, "(2/5) [#####.....]  50%", redrawn in place.
// A bar that is not enabled (its stream is no terminal) writes nothing at all.
class TerminalProgressBar : public ProgressSink {
public:
    TerminalProgressBar(std::ostream& stream, bool drawn, int terminalColumns);

    // A new file of the batch begins: the bar starts empty with its number.
    void StartFile(std::size_t number, std::size_t count);
    // Removes the line, so that a message can take its place.
    void Clear();

    void SetRange(int minimum, int maximum) override;
    void SetPosition(std::int64_t position) override;

private:
    void Draw(int percent);

    std::ostream& out;
    bool enabled;
    int columns;
    int minimum = 1;
    int maximum = 100;
    int drawnPercent = -1;
    bool shown = false;
    std::size_t fileNumber = 0;
    std::size_t fileCount = 0;
};

} // namespace vellora
