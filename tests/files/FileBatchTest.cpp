#include "files/batch/FileBatch.h"
#include "files/io/LeftoverFiles.h"

#include "files/format/CipherFileHeader.h"
#include "files/io/FileError.h"
#include "files/jobs/FileJobs.h"
#include "texts/UserTexts.h"

#include "FileJobsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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
        NoteThread();
        if (number == stopBefore) {
            throw std::runtime_error("stopped");
        }
        log.push_back("file " + std::to_string(number) + "/" + std::to_string(count));
        if (onFileStarting) {
            onFileStarting(number);
        }
    }
    void Checkpoint() override
    {
        NoteThread();
        if (++checkpoints == stopAtCheckpoint) {
            throw std::runtime_error("stopped");
        }
    }
    ProgressSink& Progress() override { return sink; }
    void ShowFileSkipped(const std::string& message) override
    {
        NoteThread();
        log.push_back("skipped: " + message);
    }
    void ShowFileError(const FileError& error) override
    {
        NoteThread();
        log.push_back("error: " + error.path());
    }
    void ShowCompleted(std::string_view message) override
    {
        NoteThread();
        log.push_back("completed: " + std::string(message));
        if (onCompleted) {
            onCompleted();
        }
    }
    // Each line is a path and why it stays; the reasons are checked where they are known.
    void ShowNotRemoved(std::string_view heading, const std::vector<std::string>& lines) override
    {
        NoteThread();
        EXPECT_FALSE(heading.empty());
        std::string logged = "not removed:";
        for (const std::string& line : lines) {
            logged += " " + line.substr(0, line.find(" ("));
        }
        log.push_back(logged);
    }

    std::size_t stopBefore = 0;
    // Another program's doings while the batch runs, before the file of this number.
    std::function<void(std::size_t)> onFileStarting;
    // A look at the files as the completion comes.
    std::function<void()> onCompleted;
    int checkpoints = 0;
    int stopAtCheckpoint = 0;
    // Calls that came on a thread other than the one that made the view, which runs the batch.
    int callsElsewhere = 0;
    test::RecordingSink sink;

private:
    void NoteThread()
    {
        if (std::this_thread::get_id() != batchThread) {
            ++callsElsewhere;
        }
    }

    Events& log;
    std::thread::id batchThread = std::this_thread::get_id();
};

// What the stand-in job does with a file.
enum class Act { Done, WrongPassword, FileError, NotRemoved };

// A folder that refuses the removal of its files, even to root, but lets them be written.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const std::string& folderPath)
        : path(folderPath)
    {
        made = SetImmutable(true);
    }
    ~ImmutableFolder()
    {
        if (made) {
            SetImmutable(false);
        }
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool Made() const { return made; }

private:
    bool SetImmutable(bool on) const
    {
        const int opened = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        bool set = opened >= 0 && ioctl(opened, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = set && ioctl(opened, FS_IOC_SETFLAGS, &flags) == 0;
        if (opened >= 0) {
            close(opened);
        }
        return set;
    }

    std::string path;
    bool made = false;
};

// A batch over files named after what their job does with them, run on one thread or several:
// what the view shows is the same either way.
class FileBatchTest : public testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override
    {
        // Files that are to stay after shredding are made before the folder is frozen.
        ASSERT_EQ(mkdir(frozen.c_str(), 0700), 0);
        test::WriteBytes(frozen + "/B", { 1 });
        test::WriteBytes(frozen + "/A", { 2 });
        test::WriteBytes(frozen + "/C", { 3 });
        holdsFiles = std::make_unique<ImmutableFolder>(frozen);
    }

    FileBatch StandIn()
    {
        return FileBatch(
            [this](const std::string& path, ProgressSink& progress) {
                progress.SetRange(1, 100);
                progress.SetPosition(1);
                {
                    const std::scoped_lock lock(workedMutex);
                    worked.push_back(path);
                }
                PreparedFile prepared { path, {}, nullptr, std::nullopt, {}, std::nullopt };
                switch (acts.at(path)) {
                case Act::WrongPassword:
                    prepared.skipMessage = "wrong password " + path;
                    break;
                case Act::FileError:
                    throw FileError(FileErrorCause::NotFound, ENOENT, path);
                case Act::NotRemoved:
                    prepared.shred.emplace(SourceShred::Open(frozen + "/" + path));
                    break;
                case Act::Done:
                    break;
                }
                return prepared;
            },
            "finished");
    }

    SelectionList Select(const std::vector<std::pair<std::string, Act>>& files)
    {
        SelectionList selection;
        for (const auto& [path, act] : files) {
            selection.Append(path);
            acts[path] = act;
            if (act == Act::NotRemoved && !holdsFiles->Made()) {
                ADD_FAILURE() << "this file system or user cannot make a folder immutable";
            }
        }
        return selection;
    }

    std::vector<std::string> Worked()
    {
        const std::scoped_lock lock(workedMutex);
        std::vector<std::string> names = worked;
        std::ranges::sort(names);
        return names;
    }

    test::TemporaryFolder folder;
    const std::string frozen = folder / "frozen";
    std::unique_ptr<ImmutableFolder> holdsFiles;
    std::map<std::string, Act> acts;
    std::mutex workedMutex;
    std::vector<std::string> worked;
    Events log;
    RecordingView view { log };
};

struct BatchCase {
    const char* name;
    std::vector<std::pair<std::string, Act>> files;
    Events expected;
    bool completed;
    // The files whose work must have run, sorted: those up to the one that ended the batch.
    std::vector<std::string> worked;
};

const std::vector<BatchCase>& BatchCases()
{
    static const std::vector<BatchCase> cases {
        { "WholeBatchInSelectionOrder", { { "B", Act::Done }, { "C", Act::Done }, { "A", Act::Done } },
            { "file 1/3", "file 2/3", "file 3/3", "completed: finished" }, true, { "A", "B", "C" } },
        { "WrongPasswordIsSaidAndTheNextFileFollows",
            { { "B", Act::Done }, { "C", Act::WrongPassword }, { "A", Act::Done } },
            { "file 1/3", "file 2/3", "skipped: wrong password C", "file 3/3", "completed: finished" }, true,
            { "A", "B", "C" } },
        { "FileErrorEndsTheBatchWithoutCompletion", { { "B", Act::Done }, { "C", Act::FileError }, { "A", Act::Done } },
            { "file 1/3", "file 2/3", "error: C" }, false, { "B", "C" } },
        { "FileErrorOnTheFirstFileRunsNothingElse", { { "B", Act::FileError }, { "C", Act::NotRemoved } },
            { "file 1/2", "error: B" }, false, { "B" } },
        { "NotRemovedNamedInOrderAfterTheCompletion",
            { { "B", Act::NotRemoved }, { "C", Act::Done }, { "A", Act::NotRemoved } },
            { "file 1/3", "file 2/3", "file 3/3", "completed: finished", "not removed: B A" }, true,
            { "A", "B", "C" } },
        { "NotRemovedNamedAfterTheFileErrorThatEndedTheBatch",
            { { "B", Act::NotRemoved }, { "C", Act::FileError }, { "A", Act::NotRemoved } },
            { "file 1/3", "file 2/3", "error: C", "not removed: B" }, false, { "B", "C" } },
        { "EmptySelectionCompletesAtOnce", {}, { "completed: finished" }, true, {} },
    };
    return cases;
}

// Each case on one thread and on several, many times over, so that an order that depends on
// which thread comes first shows.
TEST_P(FileBatchTest, RunsHeadToTailAndEndsAsTheRuleSays)
{
    for (int round = 0; round < 20; ++round) {
        for (const BatchCase& batchCase : BatchCases()) {
            SCOPED_TRACE(batchCase.name);
            acts.clear();
            log.clear();
            worked.clear();
            SelectionList selection = Select(batchCase.files);
            const std::vector<std::string> before = Paths(selection);

            const FileBatch::Result result = StandIn().Run(selection, view, GetParam());

            EXPECT_EQ(log, batchCase.expected);
            EXPECT_EQ(result.completed, batchCase.completed);
            // Only a whole batch clears the selection; one that a file error ended keeps every path.
            EXPECT_EQ(Paths(selection), batchCase.completed ? std::vector<std::string> {} : before);
            const std::vector<std::string> ran = Worked();
            EXPECT_TRUE(std::ranges::includes(ran, batchCase.worked));
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST_P(FileBatchTest, ResultCountsWhatHappenedAndTheBarHearsEachFileInTurn)
{
    SelectionList selection = Select({ { "B", Act::NotRemoved }, { "C", Act::WrongPassword }, { "A", Act::Done } });
    const FileBatch::Result result = StandIn().Run(selection, view, GetParam());
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.skipped, 1u);
    ASSERT_EQ(result.kept.size(), 1u);
    EXPECT_EQ(result.kept[0].path, "B");
    EXPECT_EQ(result.kept[0].why.removeError, EPERM) << "the immutable folder's refusal";
    EXPECT_FALSE(result.AllDone());
    EXPECT_EQ(view.sink.events, (Events { "range 1 100", "at 1", "range 1 100", "at 1", "range 1 100", "at 1" }));
    EXPECT_EQ(view.callsElsewhere, 0) << "the view hears only from the thread that runs the batch";
}

TEST_P(FileBatchTest, FrontEndThatStopsTheBatchHearsOfTheFilesNotRemovedFirst)
{
    SelectionList selection = Select({ { "B", Act::NotRemoved }, { "C", Act::Done }, { "A", Act::NotRemoved } });
    view.stopBefore = 2;
    EXPECT_THROW(StandIn().Run(selection, view, GetParam()), std::runtime_error);
    EXPECT_EQ(log, (Events { "file 1/3", "not removed: B" }));
    EXPECT_EQ(Paths(selection), (std::vector<std::string> { "B", "C", "A" }));
    EXPECT_EQ(test::ReadBytes(frozen + "/A"), (test::Bytes { 2 })) << "a file after the stop is not overwritten";
}

// A stop that comes while the last group is put in place is heard before the completion.
TEST_P(FileBatchTest, StopAtTheLastCheckpointEndsTheBatchWithoutItsCompletion)
{
    SelectionList selection = Select({ { "B", Act::NotRemoved }, { "C", Act::Done } });
    view.stopAtCheckpoint = 1;
    EXPECT_THROW(StandIn().Run(selection, view, GetParam()), std::runtime_error);
    EXPECT_EQ(log, (Events { "file 1/2", "file 2/2", "not removed: B" }));
    EXPECT_EQ(Paths(selection), (std::vector<std::string> { "B", "C" })) << "the selection stays as it was";
}

INSTANTIATE_TEST_SUITE_P(Threads, FileBatchTest, testing::Values(1, 4),
    [](const testing::TestParamInfo<std::size_t>& named) { return std::to_string(named.param); });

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
    JobSettings settings { Secret(test::Password), true };

    SelectionList selection = Select({ first, second });
    EXPECT_TRUE(FileBatch::Encryption(settings, test::SecondZero).Run(selection, view).completed);
    EXPECT_FALSE(test::Exists(first)) << "the settings ask for the sources to be shredded";
    EXPECT_TRUE(test::Exists(first + ".VLX"));
    EXPECT_EQ(log.back(), "completed: " + std::string(UserTexts::EncryptionFinished));

    // A password that the head written at second 0 refuses.
    settings = { Secret("?"), false };
    RandomStream writer;
    RandomStream reader;
    ASSERT_FALSE(CipherFileHeader::Create(writer, test::Password, 0).Check(reader, settings.password->View()));
    selection = Select({ first + ".VLX", second + ".VLX" });
    log.clear();
    const FileBatch::Result refused = FileBatch::Decryption(settings).Run(selection, view);
    EXPECT_EQ(refused.skipped, 2u);
    EXPECT_EQ(log[1], "skipped: " + WrongPasswordMessage(first + ".VLX"));
    EXPECT_EQ(log.back(), "completed: " + std::string(UserTexts::DecryptionFinished));

    settings.password.emplace(test::Password);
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
    const JobSettings settings { Secret(test::Password), false };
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
    const JobSettings settings { Secret(test::Password), true };
    SelectionList selection = Select({ source });
    EXPECT_FALSE(FileBatch::Encryption(settings, test::SecondZero).Run(selection, view).completed);
    EXPECT_EQ(log.back(), "error: " + output);
    EXPECT_EQ(ErrorOf([&] { Encrypt(source, test::Password, true); }).cause(), FileErrorCause::AccessDenied)
        << "as an open for writing would say, even to root";
    EXPECT_EQ(test::ReadBytes(output), test::PatternBytes(7));
    EXPECT_EQ(test::ReadBytes(source), test::PatternBytes(100)) << "the source is not shredded";
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "notes", "notes.VLX" })) << "nothing left behind";
}

// Real batches on several threads: whatever the threads do, the files are put in place as one
// after another would put them.
class ParallelBatch : public FileBatchJobs, public testing::WithParamInterface<std::size_t> {
protected:
    // Files of many sizes, so that some are read and written on a thread of their own.
    std::vector<std::string> WriteMany(std::size_t count)
    {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t size = (i % 5) * 70000 + i;
            paths.push_back(folder / ("f" + std::to_string(i)));
            test::WriteBytes(paths.back(), test::PatternBytes(size, static_cast<std::uint32_t>(i)));
        }
        return paths;
    }

    static test::Bytes Original(std::size_t i)
    {
        return test::PatternBytes((i % 5) * 70000 + i, static_cast<std::uint32_t>(i));
    }

    // Encrypts the files, deleting their sources, in a child that may hold few files open, which
    // makes groups of a few tens of files. Gives what atCompletion says as the completion comes,
    // or the batch's last message when it does not complete.
    std::string EncryptAllowedFewFiles(
        const std::vector<std::string>& paths, std::size_t jobs, const std::function<std::string()>& atCompletion)
    {
        return test::RunInChild([&] {
            const rlimit few { 256, 256 };
            if (setrlimit(RLIMIT_NOFILE, &few) != 0) {
                return std::string("setrlimit failed");
            }
            Events childLog;
            RecordingView childView(childLog);
            std::string said;
            childView.onCompleted = [&] { said = atCompletion(); };
            SelectionList selection = Select(paths);
            const bool completed = FileBatch::Encryption({ Secret(test::Password), true }, test::SecondZero)
                                       .Run(selection, childView, jobs)
                                       .completed;
            return completed ? said : childLog.back();
        }).output;
    }
};

TEST_P(ParallelBatch, FileErrorLeavesTheFilesBeforeItDoneAndThoseAfterItUntouched)
{
    constexpr std::size_t Count = 24;
    constexpr std::size_t Missing = 12;
    const JobSettings settings { Secret(test::Password), true };
    for (int round = 0; round < 5; ++round) {
        std::vector<std::string> paths = WriteMany(Count);
        ASSERT_EQ(unlink(paths[Missing].c_str()), 0);
        SelectionList selection = Select(paths);
        log.clear();

        EXPECT_FALSE(FileBatch::Encryption(settings, test::SecondZero).Run(selection, view, GetParam()).completed);

        EXPECT_EQ(log.back(), "error: " + paths[Missing]);
        for (std::size_t i = 0; i < Count; ++i) {
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(test::Exists(paths[i] + ".VLX"), i < Missing);
            if (i > Missing) {
                EXPECT_EQ(test::ReadBytes(paths[i]), Original(i));
            } else {
                EXPECT_FALSE(test::Exists(paths[i]));
            }
            unlink((paths[i] + ".VLX").c_str());
            unlink(paths[i].c_str());
        }
        ASSERT_TRUE(folder.Names().empty()) << "nothing left behind";
    }
}

TEST_P(ParallelBatch, ShreddingThatFailsTakesBackTheOutputsAfterIt)
{
    const std::vector<std::string> paths = WriteMany(5);
    struct stat third { };
    ASSERT_EQ(stat(paths[3].c_str(), &third), 0);
    // Overwriting the third source fails at its first write, whatever name it has by then.
    const test::ScopedWriteCall failThird([&](int descriptor, const void* data, std::size_t count) -> ssize_t {
        struct stat target { };
        if (fstat(descriptor, &target) == 0 && target.st_ino == third.st_ino && target.st_dev == third.st_dev) {
            errno = EIO;
            return -1;
        }
        return write(descriptor, data, count);
    });
    // Every source is large enough to need a write of its own; the first is empty and needs none.
    SelectionList selection = Select({ paths[1], paths[2], paths[3], paths[4] });

    EXPECT_FALSE(FileBatch::Encryption({ Secret(test::Password), true }, test::SecondZero)
                     .Run(selection, view, GetParam())
                     .completed);

    EXPECT_EQ(log.back(), "error: " + paths[3]);
    EXPECT_FALSE(test::Exists(paths[1]));
    EXPECT_FALSE(test::Exists(paths[2]));
    EXPECT_TRUE(test::Exists(paths[3] + ".VLX")) << "its output stays in place, as a job alone leaves it";
    EXPECT_FALSE(test::Exists(paths[3])) << "its name went before the overwriting began";
    EXPECT_FALSE(test::Exists(paths[4] + ".VLX")) << "made after the failure, so taken back";
    EXPECT_EQ(test::ReadBytes(paths[4]), Original(4)) << "under its own name again";
    for (const std::string& name : folder.Names()) {
        EXPECT_FALSE(name.starts_with(".")) << "nothing hidden is left: " << name;
    }
}

TEST_P(ParallelBatch, ProgressFollowsTheFileAtHandAsOneFileAfterAnotherWould)
{
    const std::vector<std::string> paths = WriteMany(5);
    test::Events expected;
    for (const std::string& path : paths) {
        test::RecordingSink alone;
        ASSERT_FALSE(EncryptFile(path, { Secret(test::Password), false }, alone, test::SecondZero).sourceRemains);
        // A position that does not move the bar is said once.
        alone.events.erase(std::unique(alone.events.begin(), alone.events.end()), alone.events.end());
        expected.insert(expected.end(), alone.events.begin(), alone.events.end());
    }
    SelectionList selection = Select(paths);
    EXPECT_TRUE(FileBatch::Encryption({ Secret(test::Password), false }, test::SecondZero)
                    .Run(selection, view, GetParam())
                    .completed);
    EXPECT_EQ(view.sink.events, expected);
}

// A file that is an earlier file's output is read only once that output is in place.
TEST_P(ParallelBatch, FileThatAnEarlierFileMakesIsReadAsThatFileMadeIt)
{
    const std::string plain = folder / "x";
    const std::string made = plain + ".VLX";
    for (int round = 0; round < 10; ++round) {
        test::WriteBytes(plain, test::PatternBytes(150000, static_cast<std::uint32_t>(round)));
        test::WriteBytes(made, test::PatternBytes(20, 99));
        SelectionList selection = Select({ plain, made });
        log.clear();

        ASSERT_TRUE(FileBatch::Encryption({ Secret(test::Password), false }, test::SecondZero)
                        .Run(selection, view, GetParam())
                        .completed)
            << log.back();

        test::TemporaryFolder checks;
        ASSERT_EQ(rename((made + ".VLX").c_str(), (checks / "c.VLX").c_str()), 0);
        test::RecordingSink quiet;
        ASSERT_EQ(
            DecryptFile(checks / "c.VLX", { Secret(test::Password), false }, quiet).outcome, JobOutcome::Completed);
        EXPECT_EQ(test::ReadBytes(checks / "c"), test::ReadBytes(made)) << "the second file is the first one's output";
    }
}

// A desktop session may allow a process few open files; a batch holds no more than that allows.
TEST_P(ParallelBatch, BatchHoldsNoMoreFilesOpenThanTheProcessMay)
{
    constexpr std::size_t Count = 300;
    // Asking for many more jobs than that allows files does not take the batch past it either.
    for (const std::size_t jobs : { GetParam(), std::size_t { 256 } }) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < Count; ++i) {
            paths.push_back(folder / ("s" + std::to_string(i)));
            test::WriteBytes(paths.back(), test::PatternBytes(10));
        }
        EXPECT_EQ(EncryptAllowedFewFiles(paths, jobs, [] { return std::string("completed"); }), "completed");
        EXPECT_EQ(folder.Names().size(), Count);
        EXPECT_FALSE(test::Exists(paths.front()));
        for (const std::string& name : folder.Names()) {
            unlink((folder / name).c_str());
        }
    }
}

// The completion comes once every group is done, the last one's sources gone with their hidden
// names too; a group's names go while the next is put in place.
TEST_P(ParallelBatch, CompletionComesOnceEverySourceNameIsGone)
{
    constexpr std::size_t Count = 70;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < Count; ++i) {
        paths.push_back(folder / ("s" + std::to_string(i)));
        test::WriteBytes(paths.back(), test::PatternBytes(10 + i));
    }
    const std::string atCompletion = EncryptAllowedFewFiles(paths, GetParam(), [&] {
        std::string left = "still there at the completion:";
        for (const std::string& name : folder.Names()) {
            if (!name.ends_with(".VLX")) {
                left += " " + name;
            }
        }
        return left;
    });
    EXPECT_EQ(atCompletion, "still there at the completion:");
    EXPECT_EQ(folder.Names().size(), Count);
}

// A source that another program changes after its job opened it is found changed before a byte
// of it is overwritten, and gets its own name back whatever name it had by then.
TEST_P(ParallelBatch, SourceChangedBeforeItsShreddingKeepsItsNameAndTheChange)
{
    const std::vector<std::string> paths = WriteMany(3);
    const test::Bytes appended = test::PatternBytes(5, 77);
    view.onFileStarting = [&](std::size_t number) {
        // By the last file's turn the second one has been opened for shredding.
        if (number == paths.size()) {
            const int appending = open(paths[1].c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(appending, 0);
            ASSERT_EQ(write(appending, appended.data(), appended.size()), static_cast<ssize_t>(appended.size()));
            close(appending);
        }
    };
    SelectionList selection = Select(paths);

    EXPECT_FALSE(FileBatch::Shredding().Run(selection, view, GetParam()).completed);

    EXPECT_EQ(log.back(), "error: " + paths[1]);
    EXPECT_FALSE(test::Exists(paths[0]));
    test::Bytes changed = Original(1);
    changed.insert(changed.end(), appended.begin(), appended.end());
    EXPECT_EQ(test::ReadBytes(paths[1]), changed);
    EXPECT_EQ(test::ReadBytes(paths[2]), Original(2));
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "f1", "f2" })) << "nothing hidden is left";
}

// A batch killed at any moment leaves each file either done, its output whole, or untouched.
TEST_P(ParallelBatch, KilledBatchLeavesEachFileDoneOrUntouched)
{
    constexpr std::size_t Count = 16;
    const JobSettings settings { Secret(test::Password), true };
    for (int round = 0; round < 8; ++round) {
        const std::vector<std::string> paths = WriteMany(Count);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Events childLog;
            RecordingView childView(childLog);
            SelectionList selection = Select(paths);
            FileBatch::Encryption(settings, test::SecondZero).Run(selection, childView, GetParam());
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 4));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        test::TemporaryFolder checks;
        for (std::size_t i = 0; i < Count; ++i) {
            SCOPED_TRACE(paths[i]);
            if (!test::Exists(paths[i] + ".VLX")) {
                EXPECT_EQ(test::ReadBytes(paths[i]), Original(i)) << "untouched";
                continue;
            }
            const std::string copy = checks / "c.VLX";
            ASSERT_EQ(rename((paths[i] + ".VLX").c_str(), copy.c_str()), 0);
            test::RecordingSink quiet;
            ASSERT_EQ(DecryptFile(copy, { Secret(test::Password), false }, quiet).outcome, JobOutcome::Completed);
            EXPECT_EQ(test::ReadBytes(checks / "c"), Original(i)) << "done, its output whole";
            unlink((checks / "c").c_str());
            unlink(copy.c_str());
        }
        // A source killed on its way to being shredded has lost its name already; the next job
        // in the folder finishes its shredding.
        std::size_t shredding = 0;
        for (const std::string& name : folder.Names()) {
            shredding += name.starts_with(".vellora-shredding-") ? 1 : 0;
            EXPECT_TRUE(name.starts_with("f") || name.starts_with(".vellora-shredding-"))
                << "nothing but the sources left: " << name;
        }
        EXPECT_LE(shredding, Count);
        const test::ChildResult tidied = test::RunInChild([&] {
            LeftoverFiles::TidyFolder(folder.Path());
            return std::string("tidied");
        });
        EXPECT_EQ(tidied.output, "tidied");
        for (const std::string& name : folder.Names()) {
            EXPECT_EQ(name.rfind('f', 0), 0u) << "the next job took away what the kill left: " << name;
            unlink((folder / name).c_str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelBatch, testing::Values(1, 4, 8),
    [](const testing::TestParamInfo<std::size_t>& named) { return std::to_string(named.param); });

// Two sources that decrypt to one name: the first one's output is kept, the later file is named
// with that output and left as it was, its source not shredded; a file already there is
// replaced only as the user agreed to it, and only once.
TEST_F(FileBatchJobs, SourcesThatMakeOneOutputLeaveTheLaterOneAsItWas)
{
    const JobSettings settings { Secret(test::Password), true };
    const auto encryptedAs = [&](const std::string& name, std::size_t size) {
        const std::string plain = Write(name + ".plain", size);
        test::RecordingSink quiet;
        EncryptFile(plain, { Secret(test::Password), false }, quiet, test::SecondZero);
        const std::string encrypted = folder / name;
        EXPECT_EQ(rename((plain + ".VLX").c_str(), encrypted.c_str()), 0);
        unlink(plain.c_str());
        return encrypted;
    };
    const std::string output = folder / "a";
    for (const bool alreadyThere : { false, true }) {
        SCOPED_TRACE(alreadyThere ? "with a file agreed to be replaced" : "with a free name");
        const std::string first = encryptedAs("a.VLX", 5000);
        const std::string second = encryptedAs("a.vlx", 300);
        const test::Bytes secondBefore = test::ReadBytes(second);
        ReplaceConsent consent;
        if (alreadyThere) {
            test::WriteBytes(output, test::Bytes(7, 'o'));
            consent.Agree(output);
        }
        SelectionList selection = Select({ first, second });
        log.clear();
        const FileBatch::Result result = FileBatch::Decryption(settings).Run(selection, view, 4, consent);

        EXPECT_TRUE(result.completed);
        EXPECT_EQ(result.skipped, 1u);
        EXPECT_EQ(test::ReadBytes(output), test::PatternBytes(5000)) << "the first file's output";
        EXPECT_FALSE(test::Exists(first));
        EXPECT_EQ(test::ReadBytes(second), secondBefore) << "left as it was, not shredded";
        EXPECT_EQ(log,
            (Events { "file 1/2", "file 2/2",
                "skipped: " + FillText(UserTexts::OutputTakenMeanwhile, { output, second }),
                "completed: " + std::string(UserTexts::DecryptionFinished) }));
        unlink(output.c_str());
        unlink(second.c_str());
    }
}

// Another program saves under an output's name while the batch runs: its file is kept, even
// where the user agreed to replace the file that was there before.
TEST_F(FileBatchJobs, FileSavedUnderAnOutputNameWhileTheBatchRunsIsKept)
{
    const JobSettings settings { Secret(test::Password), true };
    for (const bool agreedBefore : { false, true }) {
        SCOPED_TRACE(agreedBefore ? "over a file agreed to be replaced" : "on a free name");
        const std::string first = Write("first", 5000);
        const std::string second = Write("second", 10);
        ReplaceConsent consent;
        if (agreedBefore) {
            test::WriteBytes(first + ".VLX", test::Bytes(3, 'o'));
            consent.Agree(first + ".VLX");
        }
        // A save is a new file renamed over the name, as editors do it.
        view.onFileStarting = [&](std::size_t number) {
            if (number == 2) {
                test::WriteBytes(folder / "saved", test::Bytes(50, 'N'));
                ASSERT_EQ(rename((folder / "saved").c_str(), (first + ".VLX").c_str()), 0);
            }
        };
        SelectionList selection = Select({ first, second });
        log.clear();
        const FileBatch::Result result
            = FileBatch::Encryption(settings, test::SecondZero).Run(selection, view, 1, consent);

        EXPECT_EQ(result.skipped, 1u);
        EXPECT_EQ(test::ReadBytes(first + ".VLX"), test::Bytes(50, 'N'));
        EXPECT_EQ(test::ReadBytes(first), test::PatternBytes(5000)) << "left as it was, not shredded";
        EXPECT_FALSE(test::Exists(second)) << "the batch went on";
        EXPECT_TRUE(test::Exists(second + ".VLX"));
        EXPECT_EQ(log[2], "skipped: " + FillText(UserTexts::OutputTakenMeanwhile, { first + ".VLX", first }));
        for (const std::string& name : folder.Names()) {
            unlink((folder / name).c_str());
        }
    }
}

// Shredding a file with other names would destroy their data: each command does its job but
// leaves such a source whole, and names it with how many other names it has.
TEST_F(FileBatchJobs, SourceWithOtherHardLinksIsNamedAndLeftWhole)
{
    const JobSettings settings { Secret(test::Password), true };
    struct Command {
        const char* name;
        FileBatch batch;
        std::string source;
        std::optional<std::string> output;
    };
    const std::string plain = folder / "linked";
    const std::string encrypted = plain + ".VLX";
    const std::vector<Command> commands {
        { "encrypt", FileBatch::Encryption(settings, test::SecondZero), plain, encrypted },
        { "decrypt", FileBatch::Decryption(settings), encrypted, plain },
        { "shred", FileBatch::Shredding(), plain, std::nullopt },
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        if (command.source == plain) {
            Write("linked", 6000);
        } else {
            test::RecordingSink quiet;
            EncryptFile(Write("linked", 6000), { Secret(test::Password), false }, quiet, test::SecondZero);
            unlink(plain.c_str());
        }
        const test::Bytes before = test::ReadBytes(command.source);
        ASSERT_EQ(link(command.source.c_str(), (folder / "other name").c_str()), 0);
        SelectionList selection = Select({ command.source });
        log.clear();
        const FileBatch::Result result = command.batch.Run(selection, view);

        EXPECT_TRUE(result.completed);
        ASSERT_EQ(result.kept.size(), 1u);
        EXPECT_EQ(result.kept[0].why.otherLinks, 1u);
        EXPECT_FALSE(result.AllDone());
        EXPECT_EQ(log.back(), "not removed: " + command.source);
        EXPECT_EQ(test::ReadBytes(command.source), before);
        EXPECT_EQ(test::ReadBytes(folder / "other name"), before);
        if (command.output) {
            EXPECT_TRUE(test::Exists(*command.output)) << "the job itself is done";
        }
        for (const std::string& name : folder.Names()) {
            unlink((folder / name).c_str());
        }
    }
}

// Where files cannot be made without a name, a killed job leaves its partial output under a
// hidden name that says whose it is; the next job in the folder removes it, once that process
// no longer runs, and leaves a running process's own.
TEST_F(FileBatchJobs, PartialOutputOfAKilledProcessIsRemovedByTheNextJobInItsFolder)
{
    const auto withoutAnonymousFiles = [] {
        PosixFile::SetAnonymousCall([](const char*, int, mode_t) {
            errno = EOPNOTSUPP;
            return -1;
        });
    };
    const std::string big = Write("big", 1 << 20);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        withoutAnonymousFiles();
        std::size_t written = 0;
        PosixFile::SetWriteCall([&](int descriptor, const void* data, std::size_t count) -> ssize_t {
            if ((written += count) > 100000) {
                raise(SIGKILL);
            }
            return write(descriptor, data, count);
        });
        test::RecordingSink quiet;
        EncryptFile(big, { Secret(test::Password), false }, quiet, test::SecondZero);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left;
    for (const std::string& name : folder.Names()) {
        if (name != "big") {
            left.push_back(name);
        }
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".vellora-unfinished-")) << left[0];
    EXPECT_NE(left[0].find("-" + std::to_string(child) + "-"), std::string::npos) << "it names its process";

    // This process runs on: its own hidden file is no leftover.
    const std::string running = LeftoverFiles::NextName(LeftoverFiles::Kind::Output, folder.Path());
    test::WriteBytes(running, { 1 });
    const test::ChildResult next = test::RunInChild([&] {
        withoutAnonymousFiles();
        test::RecordingSink quiet;
        EncryptFile(Write("later", 10), { Secret(test::Password), false }, quiet, test::SecondZero);
        return std::string("done");
    });
    EXPECT_EQ(next.output, "done");
    EXPECT_FALSE(test::Exists(folder / left[0]));
    EXPECT_TRUE(test::Exists(running));
    EXPECT_TRUE(test::Exists(folder / "later.VLX"));
}

} // namespace vellora
