#include "cli/TerminalProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace vellora {
namespace {

class ProgressBarLine : public testing::Test {
protected:
    // A bar on a terminal of the given width, at the start of file 1 of 1, with the jobs' range.
    TerminalProgressBar& Started(int columns)
    {
        bar = std::make_unique<TerminalProgressBar>(out, true, columns);
        bar->StartFile(1, 1);
        bar->SetRange(1, 100);
        return *bar;
    }

    // The last drawn line: what follows the last carriage return.
    std::string LastLine() const
    {
        const std::string text = out.str();
        return text.substr(text.rfind('\r') + 1);
    }

    std::ostringstream out;
    std::unique_ptr<TerminalProgressBar> bar;
};

TEST_F(ProgressBarLine, DrawsTheJobsPositionsAsPercent)
{
    TerminalProgressBar& progress = Started(40);
    progress.StartFile(2, 5);
    EXPECT_EQ(LastLine(), "(2/5) [..........................]   0%");
    progress.SetPosition(50);
    EXPECT_EQ(LastLine(), "(2/5) [############..............]  49%");
    progress.SetPosition(100);
    EXPECT_EQ(LastLine(), "(2/5) [##########################] 100%");
    // The line leaves the last column free, so that the terminal does not wrap it.
    EXPECT_EQ(LastLine().size(), 39u);
}

TEST_F(ProgressBarLine, ShowsPositionsPastTheMaximumAsFull)
{
    // A source of 150 bytes sets the one position 150.
    Started(40).SetPosition(150);
    EXPECT_EQ(LastLine(), "(1/1) [##########################] 100%");
}

TEST_F(ProgressBarLine, RedrawsOnlyWhenThePercentChanges)
{
    TerminalProgressBar& progress = Started(80);
    progress.SetPosition(30);
    const std::string once = out.str();
    progress.SetPosition(30);
    EXPECT_EQ(out.str(), once);
}

TEST_F(ProgressBarLine, KeepsItsWidthWithinNarrowAndWideTerminals)
{
    for (const int columns : { 5, 300 }) {
        Started(columns);
        const std::string line = LastLine();
        const std::size_t width = line.find(']') - line.find('[') - 1;
        EXPECT_EQ(width, columns < 80 ? 10u : 50u) << line;
    }
}

TEST_F(ProgressBarLine, ClearEndsTheLineSoThatAMessageCanFollow)
{
    TerminalProgressBar progress(out, true, 80);
    progress.Clear();
    EXPECT_EQ(out.str(), "") << "nothing shown, nothing to clear";
    progress.StartFile(1, 2);
    progress.Clear();
    EXPECT_TRUE(out.str().ends_with("\r\033[K"));
    // After a clear the same percent is drawn again for the next file.
    progress.StartFile(2, 2);
    EXPECT_EQ(LastLine().substr(0, 6), "(2/2) ");
}

TEST_F(ProgressBarLine, WritesNothingWhenNotEnabled)
{
    TerminalProgressBar progress(out, false, 80);
    progress.StartFile(1, 1);
    progress.SetRange(1, 100);
    progress.SetPosition(70);
    progress.Clear();
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace vellora
