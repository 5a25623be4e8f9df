#include "files/FileBatch.h"

#include "files/CipherFileHeader.h"
#include "files/FileError.h"
#include "files/FileJobs.h"
#include "texts/UserTexts.h"

#include "FileJobsFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vellora {
namespace {

using test::Events;

std::vector<std::string> Paths(const SelectionList& selection)
{
    return { selection.begin(), selection.end() };
}

// Writes down what the batch showed into a log it shares with the job, and can stop the batch
// before a file as a front end's cancel does.
class RecordingView : public FileBatchView {
public:
    explicit RecordingView(Events& sharedLog)
        : log(sharedLog)
    {
    }

    void FileStarting(std::size_t number, std::size_t count) override
    {
        if (number == stopBefore) {
            throw std::runtime_error("stopped");
        }
        log.push_back("file " + std::to_string(number) + "/" + std::to_string(count));
    }
    void RunWork(const std::function<void()>& work) override
    {
        ++worksRun;
        work();
    }
    ProgressSink& Progress() override { return sink; }
    void ShowFileSkipped(const std::string& message) override { log.push_back("skipped: " + message); }
    void ShowFileError(const FileError& error) override { log.push_back("error: " + error.path()); }
    void ShowCompleted(std::string_view message) override { log.push_back("completed: " + std::string(message)); }
    void ShowNotRemoved(std::string_view heading, const std::vector<std::string>& paths) override
    {
        EXPECT_FALSE(heading.empty());
        std::string line = "not removed:";
        for (const std::string& path : paths) {
            line += " " + path;
        }
        log.push_back(line);
    }

    std::size_t stopBefore = 0;
    int worksRun = 0;
    test::RecordingSink sink;

private:
    Events& log;
};

// What the stand-in job does with a file.
enum class Act { Done, WrongPassword, FileError, NotRemoved };

// A batch over files named after what their job does with them, and a log of the job's calls
// and the view's events in their order.
class FileBatchTest : public testing::Test {
protected:
    FileBatch StandIn()
    {
        return FileBatch(
            [this](const std::string& path, ProgressSink& progress) {
                EXPECT_EQ(&progress, &view.sink) << "the job reports to the view's progress";
                log.push_back("work " + path);
                switch (acts.at(path)) {
                case Act::WrongPassword:
                    return FileBatch::FileOutcome { "wrong password " + path, false };
                case Act::FileError:
                    throw FileError(FileErrorCause::NotFound, ENOENT, path);
                case Act::NotRemoved:
                    return FileBatch::FileOutcome { {}, true };
                case Act::Done:
                    break;
                }
                return FileBatch::FileOutcome {};
            },
            "finished");
    }

    SelectionList Select(const std::vector<std::pair<std::string, Act>>& files)
    {
        SelectionList selection;
        for (const auto& [path, act] : files) {
            selection.Append(path);
            acts[path] = act;
        }
        return selection;
    }

    std::map<std::string, Act> acts;
    Events log;
    RecordingView view { log };
};

struct BatchCase {
    const char* name;
    std::vector<std::pair<std::string, Act>> files;
    Events expected;
    bool completed;
};

class FileBatchRule : public FileBatchTest, public testing::WithParamInterface<BatchCase> { };

TEST_P(FileBatchRule, RunsHeadToTailAndEndsAsTheRuleSays)
{
    SelectionList selection = Select(GetParam().files);
    const std::vector<std::string> before = Paths(selection);

    const FileBatch::Result result = StandIn().Run(selection, view);

    EXPECT_EQ(log, GetParam().expected);
    EXPECT_EQ(result.completed, GetParam().completed);
    // Only a whole batch clears the selection; one that a file error ended keeps every path.
    EXPECT_EQ(Paths(selection), GetParam().completed ? std::vector<std::string> {} : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileBatchRule,
    testing::Values(
        BatchCase { "WholeBatchInSelectionOrder", { { "B", Act::Done }, { "C", Act::Done }, { "A", Act::Done } },
            { "file 1/3", "work B", "file 2/3", "work C", "file 3/3", "work A", "completed: finished" }, true },
        BatchCase { "WrongPasswordIsSaidAndTheNextFileFollows",
            { { "B", Act::Done }, { "C", Act::WrongPassword }, { "A", Act::Done } },
            { "file 1/3", "work B", "file 2/3", "work C", "skipped: wrong password C", "file 3/3", "work A",
                "completed: finished" },
            true },
        BatchCase { "FileErrorEndsTheBatchWithoutCompletion",
            { { "B", Act::Done }, { "C", Act::FileError }, { "A", Act::Done } },
            { "file 1/3", "work B", "file 2/3", "work C", "error: C" }, false },
        BatchCase { "FileErrorOnTheFirstFileRunsNothingElse", { { "B", Act::FileError }, { "C", Act::NotRemoved } },
            { "file 1/2", "work B", "error: B" }, false },
        BatchCase { "NotRemovedNamedInOrderAfterTheCompletion",
            { { "B", Act::NotRemoved }, { "C", Act::Done }, { "A", Act::NotRemoved } },
            { "file 1/3", "work B", "file 2/3", "work C", "file 3/3", "work A", "completed: finished",
                "not removed: B A" },
            true },
        BatchCase { "NotRemovedNamedAfterTheFileErrorThatEndedTheBatch",
            { { "B", Act::NotRemoved }, { "C", Act::FileError }, { "A", Act::NotRemoved } },
            { "file 1/3", "work B", "file 2/3", "work C", "error: C", "not removed: B" }, false },
        BatchCase { "EmptySelectionCompletesAtOnce", {}, { "completed: finished" }, true }),
    [](const testing::TestParamInfo<BatchCase>& named) { return named.param.name; });

TEST_F(FileBatchTest, EachFileRunsWhereTheViewRunsWorkAndTheResultCountsWhatHappened)
{
    SelectionList selection = Select({ { "B", Act::NotRemoved }, { "C", Act::WrongPassword }, { "A", Act::Done } });
    const FileBatch::Result result = StandIn().Run(selection, view);
    EXPECT_EQ(view.worksRun, 3);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.skipped, 1u);
    EXPECT_EQ(result.notRemoved, (std::vector<std::string> { "B" }));
}

TEST_F(FileBatchTest, FrontEndThatStopsTheBatchHearsOfTheFilesNotRemovedFirst)
{
    SelectionList selection = Select({ { "B", Act::NotRemoved }, { "C", Act::Done }, { "A", Act::Done } });
    view.stopBefore = 2;
    EXPECT_THROW(StandIn().Run(selection, view), std::runtime_error);
    EXPECT_EQ(log, (Events { "file 1/3", "work B", "not removed: B" }));
    EXPECT_EQ(Paths(selection), (std::vector<std::string> { "B", "C", "A" }));
}

// The batches that the front ends run, on real files.
class FileBatchJobs : public test::JobFixture {
protected:
    std::string Write(const std::string& name, std::size_t size)
    {
        const std::string path = folder / name;
        test::WriteBytes(path, test::PatternBytes(size));
        return path;
    }

    SelectionList Select(const std::vector<std::string>& paths)
    {
        SelectionList selection;
        for (const std::string& path : paths) {
            selection.Append(path);
        }
        return selection;
    }

    Events log;
    RecordingView view { log };
};

TEST_F(FileBatchJobs, EncryptionDecryptionAndShreddingRunTheirJobsAndSayTheirOwnCompletion)
{
    const std::string first = Write("first", 5000);
    const std::string second = Write("second", 10);
    JobSettings settings { test::Password, true };

    SelectionList selection = Select({ first, second });
    EXPECT_TRUE(FileBatch::Encryption(settings, test::SecondZero).Run(selection, view).completed);
    EXPECT_FALSE(test::Exists(first)) << "the settings ask for the sources to be shredded";
    EXPECT_TRUE(test::Exists(first + ".VLX"));
    EXPECT_EQ(log.back(), "completed: " + std::string(UserTexts::EncryptionFinished));

    // A password that the head written at second 0 refuses.
    settings = { "?", false };
    RandomStream writer;
    RandomStream reader;
    ASSERT_FALSE(CipherFileHeader::Create(writer, test::Password, 0).Check(reader, settings.password));
    selection = Select({ first + ".VLX", second + ".VLX" });
    log.clear();
    const FileBatch::Result refused = FileBatch::Decryption(settings).Run(selection, view);
    EXPECT_EQ(refused.skipped, 2u);
    EXPECT_EQ(log[1], "skipped: " + WrongPasswordMessage(first + ".VLX"));
    EXPECT_EQ(log.back(), "completed: " + std::string(UserTexts::DecryptionFinished));

    settings.password = test::Password;
    selection = Select({ first + ".VLX", second + ".VLX" });
    EXPECT_EQ(FileBatch::Decryption(settings).Run(selection, view).skipped, 0u);
    EXPECT_EQ(test::ReadBytes(first), test::PatternBytes(5000));

    selection = Select({ first, second });
    log.clear();
    EXPECT_TRUE(FileBatch::Shredding().Run(selection, view).completed);
    EXPECT_FALSE(test::Exists(first));
    EXPECT_FALSE(test::Exists(second));
    EXPECT_EQ(log, (Events { "file 1/2", "file 2/2", "completed: " + std::string(UserTexts::ShreddingFinished) }));
}

} // namespace
TEST_F(FileBatchJobs, ExistingOutputsAreTheOutputNamesAlreadyTakenInBatchOrder)
{
    const std::string kept = Write("kept.txt", 10);
    const std::string taken = Write("taken.txt", 10);
    Write("taken.txt.VLX", 3);
    ASSERT_EQ(symlink("nowhere", (folder / "linked.txt.VLX").c_str()), 0);
    const std::string linked = Write("linked.txt", 10);
    const JobSettings settings { test::Password, false };
    EXPECT_EQ(FileBatch::Encryption(settings).ExistingOutputs(Select({ kept, taken, linked })),
        (std::vector<std::string> { taken + ".VLX", linked + ".VLX" }))
        << "a dangling link is replaced too, so it counts";

    Write("plain", 1);
    EXPECT_EQ(FileBatch::Decryption(settings).ExistingOutputs(Select({ kept + ".VLX", folder / "plain.VLX", taken })),
        (std::vector<std::string> { kept, folder / "plain" }));
    EXPECT_TRUE(FileBatch::Shredding().ExistingOutputs(Select({ kept, taken })).empty()) << "shredding makes no output";
}

TEST_F(FileBatchJobs, OutputThatItsOwnerMadeReadOnlyIsNotReplaced)
{
    const std::string source = Write("notes", 100);
    const std::string output = Write("notes.VLX", 7);
    ASSERT_EQ(chmod(output.c_str(), 0444), 0);
    const JobSettings settings { test::Password, true };
    SelectionList selection = Select({ source });
    EXPECT_FALSE(FileBatch::Encryption(settings, test::SecondZero).Run(selection, view).completed);
    EXPECT_EQ(log.back(), "error: " + output);
    EXPECT_EQ(ErrorOf([&] { Encrypt(source, test::Password, true); }).cause(), FileErrorCause::AccessDenied)
        << "as an open for writing would say, even to root";
    EXPECT_EQ(test::ReadBytes(output), test::PatternBytes(7));
    EXPECT_EQ(test::ReadBytes(source), test::PatternBytes(100)) << "the source is not shredded";
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "notes", "notes.VLX" })) << "nothing left behind";
}

} // namespace vellora
