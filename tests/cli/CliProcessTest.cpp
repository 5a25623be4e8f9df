/*
 * Starts the command-line program as a process of its own and judges it from outside: by its exit
 * status, its two output streams and the files left in a temporary folder. CliFiles gives each
 * test that folder and a short way to run a command in it; the fixtures derived from it add
 * standard streams, age identities, damaged input, bad usage, hard links and a terminal. A test
 * writes sources with known contents, runs one or more commands, then compares bytes and messages.
 * In these tests status 0 means that all was done, 1 that a job fell short or was refused, and 2
 * that the command could not begin. The expected messages come from UserTexts, so a change of
 * wording there needs no change here.
 */
#include "tests/support/CliProcess.h"

#include "Version.h"
#include "age/X25519Identity.h"
#include "cipher/EngineSetting.h"
#include "clipboard/HexText.h"
#include "files/batch/FileBatch.h"
#include "files/jobs/FileJobs.h"
#include "files/jobs/ProgressSink.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vellora {
namespace {

using test::CliResult;
using test::CliRun;
using test::Exists;
using test::PatternBytes;
using test::ReadBytes;
using test::WriteBytes;

using UserTexts::DecryptionFinished;
using UserTexts::EncryptionFinished;
using UserTexts::ShreddingFinished;

// Used where the rest of the message or screen may vary; where the text is fully known, the tests
// compare the whole of it instead.
bool Contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// A folder of files for the command line to work on, and the password "pw" on descriptor 3.
class CliFiles : public testing::Test {
protected:
    // The program runs with the folder as its own, so the same short name serves as its argument
    // and, through Path, for the test's own access to the file.
    std::string Path(const std::string& name) const { return folder / name; }

    // The contents follow from size and seed alone, so a test need not keep them: it calls
    // PatternBytes with the same numbers to get what it expects. Several tests write with the
    // default seed and compare with PatternBytes(size), so the two defaults must stay equal.
    void Write(const std::string& name, std::size_t size, std::uint32_t seed = 1)
    {
        WriteBytes(Path(name), PatternBytes(size, seed));
    }

    // With std::nullopt no password is supplied on descriptor 3, for commands that take it from a
    // file, need none, or are meant to fail without one. Tests that need standard input, a size
    // limit or another user fill in a CliRun themselves.
    CliResult Run(std::vector<std::string> arguments, std::optional<std::string> descriptor3 = "pw\n") const
    {
        CliRun run;
        run.arguments = std::move(arguments);
        run.folder = folder.Path();
        run.descriptor3 = std::move(descriptor3);
        return test::RunCli(run);
    }

    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    test::TemporaryFolder folder;
};

TEST_F(CliFiles, EncryptsAndDecryptsFilesAndFoldersWithEitherPasswordSource)
{
    Write("report.txt", 10000, 1);
    // A name outside ASCII shows that arguments, output names and removal all carry its bytes
    // through unchanged.
    Write("報告書.doc", 4096, 2);
    std::filesystem::create_directories(Path("album/2024"));
    Write("album/2024/photo.jpg", 70000, 3);
    // The dot-named file lies in a folder that is given as a whole, so it is met by the walk and
    // not named on the command line.
    Write("album/.thumbnail", 10, 4);

    const CliResult encrypted = Run({ "encrypt", "--password-fd", "3", "report.txt", "報告書.doc", "album" });
    EXPECT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    // One completion message stands for the whole batch, although three files were encrypted.
    EXPECT_EQ(encrypted.out, std::string(EncryptionFinished) + "\n");
    EXPECT_EQ(encrypted.err, "");
    for (const char* name : { "report.txt.VLX", "報告書.doc.VLX", "album/2024/photo.jpg.VLX" }) {
        EXPECT_TRUE(Exists(Path(name))) << name;
    }
    EXPECT_FALSE(Exists(Path("album/.thumbnail.VLX"))) << "dot-names are not walked";
    // The encrypted file is 6 bytes longer than its source: 10000 + 6 = 10006.
    EXPECT_EQ(ReadBytes(Path("report.txt.VLX")).size(), 10006u);

    // With the sources gone, the decrypted names are free, so nothing is refused as already there,
    // and the contents checked below can only come from the encrypted files.
    for (const char* name : { "report.txt", "報告書.doc", "album/2024/photo.jpg" }) {
        std::filesystem::remove(Path(name));
    }
    // Only the first line is the password, without its line ending: a carriage return kept as part
    // of it would make "pw\r", which does not open files encrypted with "pw". The unnamed stream
    // closes at the end of the statement, so the file is complete before the program reads it.
    std::ofstream(Path("pw.txt")) << "pw\r\nnot the password\r\n";
    const CliResult decrypted = Run(
        { "decrypt", "--delete-source", "--password-file", "pw.txt", "report.txt.VLX", "報告書.doc.VLX", "album" },
        std::nullopt);
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, std::string(DecryptionFinished) + "\n");
    EXPECT_EQ(ReadBytes(Path("report.txt")), PatternBytes(10000, 1));
    EXPECT_EQ(ReadBytes(Path("報告書.doc")), PatternBytes(4096, 2));
    EXPECT_EQ(ReadBytes(Path("album/2024/photo.jpg")), PatternBytes(70000, 3));
    for (const char* name : { "report.txt.VLX", "報告書.doc.VLX", "album/2024/photo.jpg.VLX" }) {
        EXPECT_FALSE(Exists(Path(name))) << "--delete-source removes " << name;
    }
    // The walk of album met photo.jpg.VLX and also the dot-named file, which it skipped again.
    EXPECT_TRUE(Exists(Path("album/.thumbnail")));
}

TEST_F(CliFiles, WrongPasswordIsReportedAndTheBatchGoesOn)
{
    Write("a", 500, 1);
    Write("b", 500, 2);
    Write("c", 500, 3);
    // The files "a" and "c" get one password and "b" another, so that the failure falls in the
    // middle of the batch and there is a file on each side to show that the work went on.
    ASSERT_EQ(Run({ "encrypt", "--password-fd", "3", "a", "c" }).exitStatus, 0);
    ASSERT_EQ(Run({ "encrypt", "--password-fd", "3", "b" }, "other\n").exitStatus, 0);
    for (const char* name : { "a", "b", "c" }) {
        std::filesystem::remove(Path(name));
    }

    const CliResult result = Run({ "decrypt", "--delete-source", "--password-fd", "3", "a.VLX", "b.VLX", "c.VLX" });
    // One file that does not open is enough for status 1, even though the other two were decrypted
    // and the completion message is printed.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, FillText(UserTexts::WrongPassword, { "b.VLX" }) + "\n");
    EXPECT_EQ(result.out, std::string(DecryptionFinished) + "\n") << "the batch ran to its end";
    EXPECT_EQ(ReadBytes(Path("a")), PatternBytes(500, 1));
    EXPECT_EQ(ReadBytes(Path("c")), PatternBytes(500, 3));
    EXPECT_FALSE(Exists(Path("b")));
    EXPECT_TRUE(Exists(Path("b.VLX"))) << "a file with another password is kept whatever --delete-source says";
}

TEST_F(CliFiles, FileErrorEndsTheBatch)
{
    Write("first", 100);
    Write("third", 100);
    // The missing path stands between two good ones: the first shows that finished work is kept,
    // the third that nothing after the error is begun. This differs from a wrong password, which
    // is passed over.
    const CliResult result = Run({ "encrypt", "--password-fd", "3", "first", "missing", "third" });
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, FillText(UserTexts::FileErrorNotFound, { "missing" }) + "\n");
    EXPECT_EQ(result.out, "") << "no completion message";
    EXPECT_TRUE(Exists(Path("first.VLX")));
    EXPECT_FALSE(Exists(Path("third.VLX"))) << "paths after the failing one are not touched";
}

TEST_F(CliFiles, OutputAlreadyThereIsLeftAloneWithoutATerminalAndReplacedWithForce)
{
    Write("a", 500, 1);
    Write("b", 500, 2);
    // Three bytes cannot be mistaken for an encryption of the 500-byte source, which takes 506, so
    // the check below tells at once whether the file was replaced.
    WriteBytes(Path("a.VLX"), PatternBytes(3, 9));
    // The program has no terminal here to ask whether it may replace the file, so it must refuse
    // by itself, and still go on to "b".
    const CliResult refused = Run({ "encrypt", "--password-fd", "3", "a", "b" });
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, FillText(UserTexts::OutputExists, { "a.VLX" }) + "\n");
    EXPECT_EQ(refused.out, std::string(EncryptionFinished) + "\n") << "the next file was worked on";
    EXPECT_EQ(ReadBytes(Path("a.VLX")), PatternBytes(3, 9));
    EXPECT_TRUE(Exists(Path("b.VLX")));

    // The encryption above kept its source, so the name "b" is taken and this decryption is
    // refused. It is the batch's one file, hence no completion message. Shredding b.VLX all the
    // same would destroy a source that has no output of its own.
    const CliResult onlyRefused = Run({ "decrypt", "--delete-source", "--password-fd", "3", "b.VLX" });
    EXPECT_EQ(onlyRefused.exitStatus, 1);
    EXPECT_EQ(onlyRefused.out, "") << "nothing was left to work on";
    EXPECT_TRUE(Exists(Path("b.VLX"))) << "a source whose output was refused is not shredded";

    const CliResult forced = Run({ "encrypt", "--force", "--password-fd", "3", "a" });
    EXPECT_EQ(forced.exitStatus, 0) << forced.err;
    // 500 bytes and the 6 added ones: the three-byte file has been replaced.
    EXPECT_EQ(ReadBytes(Path("a.VLX")).size(), 506u);
}

// Past the file-size limit a write fails like a full disk: the output's temporary file is
// removed and the batch ends with the message, whether the file is written on the job's own
// thread (small) or behind it on a second one (large).
TEST_F(CliFiles, FileSizeLimitEndsTheBatchAsAFullDiskAndLeavesNoTemporaryFile)
{
    // Each source is larger than its limit: 50000 bytes against 20000, and 3145728 against
    // 1048576. The write therefore fails part of the way through, after some output has already
    // been written.
    for (const auto& [size, limit] : { std::pair<std::size_t, rlim_t> { 50000, 20000 }, { 3 << 20, 1 << 20 } }) {
        const std::string name = "file" + std::to_string(size);
        Write(name, size);
        CliRun run;
        run.arguments = { "encrypt", "--password-fd", "3", name };
        run.folder = folder.Path();
        run.descriptor3 = "pw\n";
        // The limit belongs to the run. The test writes the source itself beforehand, which is why
        // that may be larger than the limit.
        run.fileSizeLimit = limit;
        const CliResult result = test::RunCli(run);
        EXPECT_EQ(result.exitStatus, 1) << size;
        // The message names the output, since that is the file that could not be written, and not
        // the source.
        EXPECT_EQ(result.err, FillText(UserTexts::FileErrorDiskFull, { name + ".VLX" }) + "\n") << size;
        EXPECT_EQ(ReadBytes(Path(name)), PatternBytes(size, 1)) << size;
        // The source must be the one name left: a partial output, or a temporary file under a
        // hidden name, would appear in this list as well.
        EXPECT_EQ(folder.Names(), (std::vector<std::string> { name })) << size;
        // The next pass has a file of another name, and its list of names must not contain this
        // one.
        std::filesystem::remove(Path(name));
    }
}

// The plain text that an encrypted file holds, or nothing when it does not decrypt in full.
std::optional<std::vector<std::uint8_t>> DecryptedCopy(const std::string& encrypted)
{
    // DecryptFile requires a progress sink, and nobody watches this one.
    class NoProgress : public ProgressSink {
        void SetRange(int, int) override { }
        void SetPosition(std::int64_t) override { }
    } progress;
    // The copy is decrypted in a folder of its own. Beside the original, the plain text would land
    // on a name that the caller is examining, perhaps the source itself, and would spoil the
    // checks that follow.
    test::TemporaryFolder scratch;
    std::filesystem::copy_file(encrypted, scratch / "copy.VLX");
    // The password must be the one that the calling test encrypts with, here "pw". This calls the
    // file job directly and not through the program, so the judgement does not rest on a second
    // run of the command under test.
    if (DecryptFile(scratch / "copy.VLX", JobSettings { Secret("pw"), false }, progress).outcome
        != JobOutcome::Completed) {
        return std::nullopt;
    }
    // The output takes the input's name without ".VLX", so copy.VLX gives "copy".
    return ReadBytes(scratch / "copy");
}

// SIGKILL gives no chance to tidy up: wherever it falls, among the files of a group as well,
// each source's name holds the source whole or nothing, each output is complete or absent, and
// the only other file is a source on its way to being shredded, under a hidden name. The same
// command run again with --force then ends the work with nothing lost and nothing left over.
TEST_F(CliFiles, KilledAtAnyMomentLeavesEveryFileWholeOrGoneAndARunAgainEndsTheWork)
{
    // The large file goes through the job's I/O thread; the small ones share its group.
    const std::vector<std::string> names { "a", "big", "b", "c" };
    // What each name must hold, in both directions: an encryption reads from plain and a
    // decryption from encrypted, and both serve to judge what the kill left.
    std::map<std::string, std::vector<std::uint8_t>> plain;
    std::map<std::string, std::vector<std::uint8_t>> encrypted;
    // The password file has a folder of its own because the test's folder is listed and emptied in
    // each trial: there it would be taken for a source or an output, and removed by clear.
    test::TemporaryFolder passwords;
    std::ofstream(passwords / "pw") << "pw\n";
    // Encrypts each file once, to have good cipher texts as sources for the decrypting modes, and
    // then empties the folder so that the trials start from nothing.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The large file has 9 * 131072 = 1179648 bytes; "a", "b" and "c" have 5000, 5002 and
        // 5003. With the seeds 7 to 10 no two files are alike, so an output written under the
        // wrong name would be noticed.
        plain[names[i]]
            = PatternBytes(names[i] == "big" ? std::size_t { 9 } << 17 : 5000 + i, static_cast<std::uint32_t>(7 + i));
        WriteBytes(Path(names[i]), plain[names[i]]);
        ASSERT_EQ(Run({ "encrypt", "--password-fd", "3", names[i] }).exitStatus, 0);
        encrypted[names[i]] = ReadBytes(Path(names[i] + ".VLX"));
        std::filesystem::remove(Path(names[i]));
        std::filesystem::remove(Path(names[i] + ".VLX"));
    }

    // Deleting the source changes what a kill may leave, so each command is tried with it and
    // without it.
    struct Mode {
        std::string command;
        bool deleteSource;
    };
    const std::vector<Mode> modes { { "encrypt", false }, { "encrypt", true }, { "decrypt", false },
        { "decrypt", true } };
    // As many trials as fit in a moment, so that a slow (sanitizer) build still ends soon.
    constexpr int MostTrialsPerMode = 8;
    constexpr int LeastTrialsPerMode = 3;
    constexpr std::chrono::milliseconds TimePerMode(1500);
    // The moments differ from run to run of the test. A failure can be followed up because the
    // trace below prints the moment and the length of a whole run.
    std::random_device seed;
    std::mt19937 random(seed());
    int trials = 0;
    // Counts the runs that the signal really ended. A run that had finished before its moment came
    // is checked in the same way but does not count.
    int killed = 0;
    int hiddenLeft = 0;
    for (const Mode& mode : modes) {
        const bool encrypting = mode.command == "encrypt";
        // The two names change places with the direction: encrypting reads "a" and writes "a.VLX",
        // decrypting reads "a.VLX" and writes "a". The code below speaks only of source and output
        // and so serves both.
        const auto sourceOf = [&](const std::string& name) { return encrypting ? name : name + ".VLX"; };
        const auto outputOf = [&](const std::string& name) { return encrypting ? name + ".VLX" : name; };
        const auto writeSources = [&] {
            for (const std::string& name : names) {
                WriteBytes(Path(sourceOf(name)), encrypting ? plain[name] : encrypted[name]);
            }
        };
        // Builds the command for the timed run, for the run to be killed and for the run again.
        // The last one passes force, because a kill between finishing an output and removing its
        // source leaves both, and without --force that output would be refused as already there.
        const auto commandFor = [&](const std::vector<std::string>& sources, bool force) {
            CliRun run;
            run.folder = folder.Path();
            run.arguments = { mode.command, "--password-file", passwords / "pw" };
            if (mode.deleteSource) {
                run.arguments.push_back("--delete-source");
            }
            if (force) {
                run.arguments.push_back("--force");
            }
            run.arguments.insert(run.arguments.end(), sources.begin(), sources.end());
            return run;
        };
        std::vector<std::string> allSources;
        for (const std::string& name : names) {
            allSources.push_back(sourceOf(name));
        }
        const CliRun whole = commandFor(allSources, false);
        // Removes by the list of names and not by the names the test knows, so hidden files go
        // too. The folder holds plain files only in this test, so no removal meets a folder with
        // contents.
        const auto clear = [&] {
            for (const std::string& name : folder.Names()) {
                std::filesystem::remove(Path(name));
            }
        };
        // One run to its end tells how long a run takes on this machine and build.
        writeSources();
        const auto start = std::chrono::steady_clock::now();
        // False means that the program ended before the signal was due. A run that needed the full
        // 60 seconds would give no useful length to draw moments from, so the test stops there.
        ASSERT_FALSE(test::RunCliKilledAt(whole, std::chrono::seconds(60)));
        const auto length
            = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        clear();
        // The moments reach a tenth past the measured length: for a run of 20000 us they lie
        // between 0 and 22000. That covers the last steps of a run that is slower than the timed
        // one, and about one draw in eleven falls after the expected end.
        std::uniform_int_distribution<std::int64_t> moment(0, length.count() * 11 / 10);

        const auto modeStart = std::chrono::steady_clock::now();
        // At least 3 trials are made however slow they are, and at most 8 however fast; between
        // the two, another one starts only while the mode has used less than 1500 ms. The total in
        // trials goes up along with the loop's own counter.
        for (int trial = 0; trial < MostTrialsPerMode
             && (trial < LeastTrialsPerMode || std::chrono::steady_clock::now() - modeStart < TimePerMode);
             ++trial, ++trials) {
            writeSources();
            const std::chrono::microseconds at(moment(random));
            killed += test::RunCliKilledAt(whole, at) ? 1 : 0;
            SCOPED_TRACE(mode.command + (mode.deleteSource ? " --delete-source" : "") + ", killed at "
                + std::to_string(at.count()) + " us of " + std::to_string(length.count()));
            // An encrypted output is judged by decrypting a copy, a decrypted one by its bytes. A
            // decryption that fails gives an empty optional, which never equals one that holds a
            // value, so a damaged output counts as incomplete and not as an error of the test.
            const auto outputIsComplete = [&](const std::string& name) {
                const auto output
                    = encrypting ? DecryptedCopy(Path(outputOf(name))) : std::optional(ReadBytes(Path(outputOf(name))));
                return output == std::optional(plain[name]);
            };
            // Gathers the sources that can still be named on the command line. The run again must
            // not name one that is gone: a missing path ends the batch with an error.
            std::vector<std::string> sourcesLeft;
            for (const std::string& name : names) {
                SCOPED_TRACE(name);
                const bool sourceLeft = Exists(Path(sourceOf(name)));
                if (sourceLeft) {
                    sourcesLeft.push_back(sourceOf(name));
                    EXPECT_EQ(ReadBytes(Path(sourceOf(name))), encrypting ? plain[name] : encrypted[name])
                        << "a source's name holds it whole";
                }
                // For each file three states are allowed: the source alone, when its output was
                // not finished; both, when the source was not yet removed; and the output alone,
                // once it was. Neither of the two would mean that the data is lost, and the else
                // branch catches that.
                if (Exists(Path(outputOf(name)))) {
                    EXPECT_TRUE(outputIsComplete(name)) << "the output is complete";
                } else {
                    EXPECT_TRUE(sourceLeft) << "no output without its source";
                }
                // Without --delete-source no source may disappear, whatever the moment.
                EXPECT_TRUE(sourceLeft || mode.deleteSource);
            }
            // Looks at the names the loop above does not know. A hidden name is allowed only for a
            // source that is being shredded, so only in the modes that delete sources; a temporary
            // output left under another hidden name fails here.
            for (const std::string& name : folder.Names()) {
                const bool hidden = name.starts_with(".vellora-shredding-");
                hiddenLeft += hidden ? 1 : 0;
                EXPECT_TRUE(!name.starts_with(".") || (hidden && mode.deleteSource)) << name;
            }
            if (!sourcesLeft.empty()) {
                // The same command with the remaining sources must succeed over whatever the kill
                // left behind, finished outputs included.
                const CliResult again = test::RunCli(commandFor(sourcesLeft, true));
                EXPECT_EQ(again.exitStatus, 0) << again.err;
            } else {
                // Nothing to run again: the next job in the folder, whatever it is, tidies.
                Write("next", 10);
                // This job has nothing to do with the killed one except the folder, which is
                // enough for it to clear away the hidden leftovers. Its own two files are then
                // removed, so that the checks below see the trial's files alone.
                EXPECT_EQ(Run({ "encrypt", "--password-fd", "3", "next" }).exitStatus, 0);
                std::filesystem::remove(Path("next"));
                std::filesystem::remove(Path("next.VLX"));
            }
            // After the second run the end state must be that of a run never disturbed: every
            // output complete, and the sources there exactly when they were not to be deleted.
            for (const std::string& name : names) {
                SCOPED_TRACE(name);
                EXPECT_TRUE(outputIsComplete(name)) << "nothing lost";
                EXPECT_EQ(Exists(Path(sourceOf(name))), !mode.deleteSource);
            }
            for (const std::string& name : folder.Names()) {
                EXPECT_FALSE(name.starts_with(".")) << "the run again took away what the kill left: " << name;
            }
            // The next trial uses the same names without --force, so an output left here would be
            // refused.
            clear();
        }
    }
    std::cout << trials << " trials: " << killed << " killed during their run, " << hiddenLeft
              << " sources left on their way to being shredded\n";
    // Guards against a test that passes without testing anything: if the kills came too late, all
    // the checks would look at finished runs. With the most trials, 4 * 8 = 32, more than 8 must
    // have been killed; with the fewest, 12, more than 3.
    EXPECT_GT(killed, trials / 4) << "most moments fell within the runs";
}

TEST_F(CliFiles, ShredWithYesDestroysFilesAndFolders)
{
    Write("secret.txt", 5000);
    std::filesystem::create_directories(Path("old/inner"));
    Write("old/inner/letter", 4097);
    // No password is supplied, since shredding needs none; --yes takes the place of the question
    // that could not be asked without a terminal.
    const CliResult result = Run({ "shred", "--yes", "secret.txt", "old" }, std::nullopt);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, std::string(ShreddingFinished) + "\n");
    EXPECT_FALSE(Exists(Path("secret.txt")));
    EXPECT_FALSE(Exists(Path("old/inner/letter")));
    EXPECT_TRUE(Exists(Path("old/inner"))) << "folders themselves stay";
}

TEST_F(CliFiles, WithoutATerminalShredNeedsYesAndFileJobsNeedAPasswordSource)
{
    Write("keep", 100);
    // There is nobody to answer the question, and the program must take that as a reason to stop
    // and not as consent.
    const CliResult shred = Run({ "shred", "keep" }, std::nullopt);
    EXPECT_EQ(shred.exitStatus, 2);
    EXPECT_EQ(shred.err, std::string(UserTexts::NoTerminalForQuestion) + "\n");
    EXPECT_EQ(ReadBytes(Path("keep")), PatternBytes(100));

    // Without a password option the prompt would be the only source, and it needs a terminal. The
    // refusal has to come before any output is made.
    const CliResult encrypt = Run({ "encrypt", "keep" }, std::nullopt);
    EXPECT_EQ(encrypt.exitStatus, 2);
    EXPECT_EQ(encrypt.err, std::string(UserTexts::NoTerminalForPassword) + "\n");
    EXPECT_FALSE(Exists(Path("keep.VLX")));
}

TEST_F(CliFiles, ShredNamesFilesItOverwroteButCouldNotRemove)
{
    // Run as nobody when the tests run as root, who could remove anything: in a folder that its
    // user cannot write, a file can be overwritten but not removed.
    std::filesystem::create_directories(Path("locked"));
    std::filesystem::create_directories(Path("open"));
    Write("locked/file", 5000);
    Write("open/free", 10);
    // Overwriting needs write permission on the file itself, removing needs it on the folder.
    // These modes grant the first for both files and the second in "open" alone, so one file can
    // be destroyed fully and the other only overwritten.
    chmod(Path("locked/file").c_str(), 0666);
    chmod(Path("open/free").c_str(), 0666);
    chmod(Path("locked").c_str(), 0555);
    chmod(Path("open").c_str(), 0777);
    CliRun run;
    run.arguments = { "shred", "--yes", "locked/file", "open/free" };
    run.folder = folder.Path();
    run.unprivileged = true;
    const CliResult result = test::RunCli(run);
    // Gives the folder its write permission back, without which a test user other than root could
    // not remove its contents when the temporary folder is cleaned up.
    chmod(Path("locked").c_str(), 0755);

    // Done as far as it could go, but not all that was asked: as shred says, with the reason.
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(result.out, std::string(ShreddingFinished) + "\n");
    // The reason stands in parentheses behind the name and is the system's own text for EACCES, so
    // the test holds in whatever wording the C library uses.
    EXPECT_TRUE(Contains(result.err, "locked/file (" + std::string(std::strerror(EACCES)) + ")")) << result.err;
    EXPECT_FALSE(Contains(result.err, "free")) << result.err;
    EXPECT_FALSE(Exists(Path("open/free")));
    // The file left in place has its old length, and every byte of it is 0xFE: the contents are
    // gone although the name is still there.
    EXPECT_EQ(ReadBytes(Path("locked/file")), std::vector<std::uint8_t>(5000, 0xFE));
}

TEST_F(CliFiles, FileErrorStillNamesFilesItOverwroteButCouldNotRemove)
{
    std::filesystem::create_directories(Path("locked"));
    Write("locked/file", 100);
    Write("later", 10);
    chmod(Path("locked/file").c_str(), 0666);
    chmod(Path("later").c_str(), 0666);
    chmod(Path("locked").c_str(), 0555);
    CliRun run;
    // The order matters: the first file is overwritten but cannot be removed, the second path ends
    // the batch, and the third must therefore keep its contents.
    run.arguments = { "shred", "--yes", "locked/file", "missing", "later" };
    run.folder = folder.Path();
    run.unprivileged = true;
    const CliResult result = test::RunCli(run);
    // As above, the folder must be writable again before it can be cleaned up.
    chmod(Path("locked").c_str(), 0755);

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "") << "no completion message";
    // The error that ended the batch comes first, then the file destroyed but left in place.
    const std::string error = FillText(UserTexts::FileErrorNotFound, { "missing" }) + "\n";
    // Compares only the beginning of the error output; the check after it searches behind that
    // point, so together they fix the order of the two messages.
    EXPECT_EQ(result.err.substr(0, error.size()), error) << result.err;
    EXPECT_TRUE(Contains(result.err.substr(error.size()), "locked/file")) << result.err;
    EXPECT_FALSE(Contains(result.err, "later")) << result.err;
    EXPECT_EQ(ReadBytes(Path("locked/file")), std::vector<std::uint8_t>(100, 0xFE));
    EXPECT_EQ(ReadBytes(Path("later")), PatternBytes(10));
}

TEST_F(CliFiles, ClipCommandsRoundTripJapaneseTextThroughStandardStreams)
{
    // Holds full-width and half-width characters, an inner line break and one at the end, so a
    // conversion or a trimmed last line would show in the comparison.
    const std::string text = "クリップボードの秘密：明日１０時に駅で。\nｶﾀｶﾅ\n";
    CliRun run;
    run.folder = folder.Path();
    run.arguments = { "clip-encrypt", "--password-fd", "3" };
    run.descriptor3 = "合言葉\n";
    run.input = text;
    const CliResult encrypted = test::RunCli(run);
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    // Nothing but upper-case hexadecimal digits and line breaks may appear, so a message printed
    // among the cipher text would be caught.
    EXPECT_EQ(encrypted.out.find_first_not_of("0123456789ABCDEF\r\n"), std::string::npos) << encrypted.out;
    EXPECT_GT(encrypted.out.size(), text.size());

    // The same CliRun is used again with its folder and password; only the command and the input
    // change.
    run.arguments = { "clip-decrypt", "--password-fd", "3" };
    run.input = encrypted.out;
    const CliResult decrypted = test::RunCli(run);
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, text);

    // The password may also be the first line of standard input, the text the rest of it.
    run.arguments = { "clip-encrypt", "--password-fd", "0" };
    run.descriptor3.reset();
    // The program must take exactly one line as the password and leave the rest unread for the
    // text. Reading too far would shorten the text and change the output, which is compared with
    // that of the first run: the same password and text are expected to give the same cipher text.
    run.input = "合言葉\n" + text;
    EXPECT_EQ(test::RunCli(run).out, encrypted.out);
}

TEST_F(CliFiles, ClipCommandsUseTheClipboardSeedSetting)
{
    std::filesystem::create_directories(Path("Vellora"));
    // Written below the run's folder, where the program has to find its settings for the seed to
    // have an effect.
    std::ofstream(Path("Vellora/vellora.conf")) << "[clipboard]\nseed=0x1234\n";
    CliRun run;
    run.folder = folder.Path();
    run.arguments = { "clip-encrypt", "--password-fd", "3" };
    run.descriptor3 = "pw";
    run.input = "abc";
    const CliResult result = test::RunCli(run);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The expected value comes from the library function called with the seed 0x1234, so the test
    // fails if the command ignores the setting or reads the number wrongly. The password was given
    // without a line ending here, which must make no difference.
    EXPECT_EQ(result.out, EncryptClipboardText("abc", "pw", 0x1234));
}

TEST_F(CliFiles, ClipEncryptRefusesATextTooLongForOneBlock)
{
    CliRun run;
    run.folder = folder.Path();
    run.arguments = { "clip-encrypt", "--password-fd", "3" };
    run.descriptor3 = "pw";
    // One byte more than the limit, the smallest text that must be refused.
    run.input = std::string(MaxClipboardTextBytes + 1, 'x');
    const CliResult result = test::RunCli(run);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err, "");
}

// Sets VELLORA_ENGINE for the programs that a test starts, and takes it away again.
class EngineVariable {
public:
    // Sets the variable in the test's own environment, from which the programs started afterwards
    // inherit it. An object must therefore exist before the run it is meant for, and two of them
    // should not overlap, as both use the one variable.
    explicit EngineVariable(const std::string& value) { setenv(EngineSetting::Variable, value.c_str(), 1); }
    // A copy's destructor would take the variable away while the first object still counts on it.
    EngineVariable(const EngineVariable&) = delete;
    EngineVariable& operator=(const EngineVariable&) = delete;
    ~EngineVariable() { unsetenv(EngineSetting::Variable); }
};

// Each engine that runs here encrypts, and the next one decrypts: they all write one format.
TEST_F(CliFiles, ForcedEnginesWriteFilesThatEachOtherRead)
{
    std::vector<std::string> engines { "portable" };
    // The portable engine is listed without a question; the other two are added only where they
    // run, so the test holds on every processor, with fewer pairs on a plain one.
    for (const auto& [name, engine] : { std::pair { "avx2", SlotEngine::Avx2 }, { "avx512", SlotEngine::Avx512 } }) {
        if (EngineRuns(engine, 1)) {
            engines.emplace_back(name);
        }
    }
    for (std::size_t e = 0; e < engines.size(); ++e) {
        const std::string& encrypting = engines[e];
        // The engines form a ring. With all three, portable is read by avx2, avx2 by avx512 and
        // avx512 by portable again; where only portable runs, it reads its own file.
        const std::string& decrypting = engines[(e + 1) % engines.size()];
        // 3 * 4096 + 77 = 12365 bytes, so the size is no multiple of 4096. The seed changes with
        // the round, so a file left from the round before could not pass for the right one.
        Write("f", 3 * 4096 + 77, static_cast<std::uint32_t>(e));
        {
            // The inner block ends this setting before the next one begins. The source is deleted
            // by the run, so the decryption finds its output name free and the contents checked
            // must come from the cipher text.
            const EngineVariable engine(encrypting);
            const CliResult encrypted = Run({ "encrypt", "--delete-source", "--password-fd", "3", "f" });
            ASSERT_EQ(encrypted.exitStatus, 0) << encrypting << ": " << encrypted.err;
        }
        const EngineVariable engine(decrypting);
        const CliResult decrypted = Run({ "decrypt", "--delete-source", "--password-fd", "3", "f.VLX" });
        ASSERT_EQ(decrypted.exitStatus, 0) << decrypting << ": " << decrypted.err;
        EXPECT_EQ(ReadBytes(Path("f")), PatternBytes(3 * 4096 + 77, static_cast<std::uint32_t>(e)))
            << encrypting << " then " << decrypting;
    }
}

// An engine the processor lacks, or a name that is no engine's, ends the program before it does
// anything, with the value in the message.
TEST_F(CliFiles, EngineSettingThatCannotBeMetIsRefusedAtStart)
{
    Write("f", 10);
    // "sse" is no engine's name, and "Portable" differs from a valid one in its first letter only,
    // so names must be matched with their case.
    std::vector<std::string> values { "sse", "Portable" };
    for (const auto& [name, engine] : { std::pair { "avx2", SlotEngine::Avx2 }, { "avx512", SlotEngine::Avx512 } }) {
        // The opposite choice to the test above: here an engine is used only if it does not run.
        // On a processor that has both, the two bad names are all that is tried.
        if (!EngineRuns(engine, 1)) {
            values.emplace_back(name);
        }
    }
    for (const std::string& value : values) {
        const EngineVariable engine(value);
        const CliResult result = Run({ "encrypt", "--password-fd", "3", "f" });
        EXPECT_EQ(result.exitStatus, 2) << value;
        EXPECT_EQ(result.out, "");
        // The space after the value makes sure that the message quotes it whole and that it ends
        // there.
        EXPECT_TRUE(Contains(result.err, "VELLORA_ENGINE=" + value + " ")) << result.err;
        EXPECT_EQ(folder.Names(), std::vector<std::string> { "f" });
    }
}

std::string AsText(const std::vector<std::uint8_t>& bytes)
{
    // The length comes from the range and not from a terminator, so zero bytes in the middle
    // survive the way to a string and back.
    return { bytes.begin(), bytes.end() };
}

std::vector<std::uint8_t> AsBytes(const std::string& text)
{
    return { text.begin(), text.end() };
}

// "-" as the one file: standard input to standard output, in pieces that fall anywhere in the
// blocks, and the same bytes as the file jobs read and write.
class CliStreams : public CliFiles, public testing::WithParamInterface<std::size_t> {
protected:
    // Standard input carries the data, so the password has to come on another descriptor.
    CliResult RunStream(const std::string& command, std::string input, const std::string& password = "pw\n") const
    {
        CliRun run;
        run.arguments = { command, "--password-fd", "3", "-" };
        run.folder = folder.Path();
        run.descriptor3 = password;
        run.input = std::move(input);
        return test::RunCli(run);
    }
};

TEST_P(CliStreams, RoundTripByteForByteAndMeetTheFileJobsBothWays)
{
    const std::size_t size = GetParam();
    const std::vector<std::uint8_t> plain = PatternBytes(size, 5);

    const CliResult encrypted = RunStream("encrypt", AsText(plain));
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(encrypted.err, "");
    // The 6 added bytes are all there is beyond the plain text; an empty input gives 6 bytes of
    // output. One completion message on this stream would break the count, and the cipher text
    // with it.
    ASSERT_EQ(encrypted.out.size(), size + 6) << "the head and the body, and no message among them";
    const CliResult decrypted = RunStream("decrypt", encrypted.out);
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.err, "");
    // Compared inside EXPECT_TRUE so that a failure prints a length and not megabytes of binary
    // data.
    EXPECT_TRUE(decrypted.out == AsText(plain)) << "decrypted " << decrypted.out.size() << " bytes";

    // Encrypted through the pipe, decrypted from the file; then the other way.
    WriteBytes(Path("piped.VLX"), AsBytes(encrypted.out));
    ASSERT_EQ(Run({ "decrypt", "--password-fd", "3", "piped.VLX" }).exitStatus, 0);
    EXPECT_TRUE(ReadBytes(Path("piped")) == plain);
    // Here the input is a named file and only the output is a stream, a third combination beside
    // stream to stream and file to file.
    const CliResult toPipe = Run({ "decrypt", "--password-fd", "3", "--output=-", "piped.VLX" });
    EXPECT_EQ(toPipe.exitStatus, 0) << toPipe.err;
    EXPECT_TRUE(toPipe.out == AsText(plain)) << "a file decrypted to standard output";
    WriteBytes(Path("file"), plain);
    ASSERT_EQ(Run({ "encrypt", "--password-fd", "3", "file" }).exitStatus, 0);
    const CliResult fromFile = RunStream("decrypt", AsText(ReadBytes(Path("file.VLX"))));
    EXPECT_EQ(fromFile.exitStatus, 0) << fromFile.err;
    EXPECT_TRUE(fromFile.out == AsText(plain));
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "file", "file.VLX", "piped", "piped.VLX" }))
        << "a stream leaves no file behind";
}

// The sizes are nothing at all, a single byte, 4096 and one more, and 3 MiB with 5 bytes over,
// 3145733. Each size doubles as the name of its test, so no size may be listed twice.
INSTANTIATE_TEST_SUITE_P(Sizes, CliStreams, testing::Values(0, 1, 4096, 4097, (std::size_t { 3 } << 20) + 5),
    [](const testing::TestParamInfo<std::size_t>& size) { return std::to_string(size.param); });

// Nothing is written before the head has been checked: a wrong password, or an input too short
// for a head, gives the message and status 1 with nothing on standard output.
TEST_F(CliStreams, WrongPasswordWritesNothing)
{
    // A plain TEST_F on a fixture that also has parameters: it runs once, and must not call
    // GetParam.
    const CliResult encrypted = RunStream("encrypt", AsText(PatternBytes(10000, 3)));
    ASSERT_EQ(encrypted.exitStatus, 0);
    // The whole cipher text, then 5 bytes, one short of the 6-byte head, and then nothing at all.
    // All three must give the same message, so a caller cannot tell a short input from a wrong
    // password.
    for (const std::string& input : { encrypted.out, encrypted.out.substr(0, 5), std::string() }) {
        const CliResult result = RunStream("decrypt", input, "other\n");
        EXPECT_EQ(result.exitStatus, 1) << input.size();
        EXPECT_EQ(result.out, "") << input.size();
        EXPECT_EQ(result.err, FillText(UserTexts::WrongPassword, { UserTexts::StandardInputName }) + "\n");
    }
    // The same wrong password with -o: the output must not be created before the password has been
    // checked, not even as a file to be removed later.
    CliRun run;
    run.arguments = { "decrypt", "--password-fd", "3", "-o", "plain", "-" };
    run.folder = folder.Path();
    run.descriptor3 = "other\n";
    run.input = encrypted.out;
    const CliResult intoFile = test::RunCli(run);
    EXPECT_EQ(intoFile.exitStatus, 1);
    EXPECT_EQ(intoFile.err, FillText(UserTexts::WrongPassword, { UserTexts::StandardInputName }) + "\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string> {}) << "no output, not even a hidden one";
}

// The age format encrypts its payload in chunks of 64 KiB, and each gets an authentication tag of
// 16 bytes: 65536 bytes of plain text take 65552 in the file. Only the last chunk may be shorter.
constexpr std::size_t AgeChunkSize = 64 * 1024;
constexpr std::size_t AgeSealedChunkSize = AgeChunkSize + 16;

// Where an age file's chunks start: after the header's MAC line and the payload's nonce.
std::size_t AgePayloadStart(const std::string& cipher)
{
    // Finds the line break before the MAC line, then starts one character later so that the second
    // search finds the break ending that line and not the same one again. One step more is the
    // first byte of the nonce, and 16 more the first chunk. It needs the binary form; an armored
    // text has no such line.
    return cipher.find('\n', cipher.find("\n--- ") + 1) + 1 + 16;
}

// age on standard input, to keys so that no scrypt is paid: a plain text of two full chunks and a
// short last one.
class CliAgeStreams : public CliFiles {
protected:
    void SetUp() override
    {
        // The text is copied into a string within this statement, because the encoded key it looks
        // into is a temporary that ends with it.
        const std::string key(identity.Encode().View());
        WriteBytes(Path("identity"), AsBytes(key + "\n"));
        // A valid identity that the stream was not encrypted to, for the case where no key
        // matches. Both files are in the folder from the start, so the lists of names in the tests
        // below include them.
        WriteBytes(Path("other-identity"), AsBytes(std::string(X25519Identity::Generate().Encode().View()) + "\n"));
    }

    // Returns the whole result and leaves the status to the caller, who must check it before using
    // the output: an ASSERT here would not end the test.
    CliResult Encrypted(bool armor) const
    {
        CliRun run;
        run.arguments = { "encrypt", "--format", "age", "-r", identity.Recipient().Encode(), "-" };
        if (armor) {
            run.arguments.emplace_back("--armor");
        }
        run.folder = folder.Path();
        run.input = AsText(plain);
        return test::RunCli(run);
    }

    CliResult Decrypted(const std::string& input, std::vector<std::string> options = { "-i", "identity" }) const
    {
        CliRun run;
        run.arguments = { "decrypt" };
        run.arguments.insert(run.arguments.end(), options.begin(), options.end());
        run.arguments.emplace_back("-");
        run.folder = folder.Path();
        // Always supplied, but of use only when the options name descriptor 3; otherwise the
        // identity file opens the stream.
        run.descriptor3 = "pw\n";
        run.input = input;
        return test::RunCli(run);
    }

    // Made anew for each test and set before SetUp runs, which writes its key to the file that the
    // -i option names.
    const X25519Identity identity = X25519Identity::Generate();
    // 2 * 65536 + 100 = 131172 bytes, so the chunks hold 65536, 65536 and 100 bytes. The damages
    // below are placed by these numbers.
    const std::vector<std::uint8_t> plain = PatternBytes(2 * AgeChunkSize + 100, 8);
};

struct StreamDamage {
    const char* name;
    // Armored cases allow less output than chunksBefore says, while binary ones must give exactly
    // that much.
    bool armor;
    // The cipher text as it reaches standard input.
    std::string (*damage)(const std::string& cipher);
    // The chunks before the damage, which a reader of the pipe has; the armor's decoder may stop
    // before them.
    std::size_t chunksBefore;
};

class CliAgeStreamDamage : public CliAgeStreams, public testing::WithParamInterface<StreamDamage> { };

// A damaged age stream ends with status 1 and the damage message, after only the chunks before
// the damage, each authenticated; into a file (-o) it leaves nothing under any name.
TEST_P(CliAgeStreamDamage, FailsAfterTheAuthenticatedChunksAlone)
{
    const StreamDamage& damage = GetParam();
    const CliResult encrypted = Encrypted(damage.armor);
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    const std::string input = damage.damage(encrypted.out);
    // A damage that changed nothing would let the decryption succeed and the failure would point
    // to the wrong place, so this is checked first.
    ASSERT_NE(input, encrypted.out);

    const CliResult result = Decrypted(input);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string damaged = FillText(UserTexts::AgeDamaged, { UserTexts::StandardInputName, "" });
    // The text in parentheses gives the detail, which differs with the kind of damage. The
    // expected message is therefore cut at the parenthesis, and only what stands before it is
    // compared.
    EXPECT_TRUE(result.err.starts_with(damaged.substr(0, damaged.find('(')))) << result.err;
    // Output comes in full chunks alone: 0, 65536 or 131072 bytes. Any other length would mean
    // that part of an unchecked chunk got out.
    EXPECT_EQ(result.out.size() % AgeChunkSize, 0U) << result.out.size();
    if (damage.armor) {
        EXPECT_LE(result.out.size(), damage.chunksBefore * AgeChunkSize);
    } else {
        EXPECT_EQ(result.out.size(), damage.chunksBefore * AgeChunkSize);
    }
    EXPECT_TRUE(result.out == AsText(plain).substr(0, result.out.size())) << "only bytes of the plain text";

    // The same input into a file. The chunks before the damage were good, but a file with only
    // part of the text must not stay behind, so here the partial result is dropped and the message
    // stays the same.
    const CliResult intoFile = Decrypted(input, { "-i", "identity", "-o", "plain" });
    EXPECT_EQ(intoFile.exitStatus, 1);
    EXPECT_EQ(intoFile.err, result.err);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "identity", "other-identity" }));
}

std::string Flipped(std::string cipher, std::size_t at)
{
    // Flipping the lowest bit always changes the byte and keeps the length, so nothing after it
    // moves. The position must lie within the text.
    cipher[at] = static_cast<char>(cipher[at] ^ 0x01);
    return cipher;
}

// The offsets follow from the chunk sizes. Byte 65536 + 3 of the payload lies in the first chunk's
// tag, so no chunk passes; 65552 + 100 lies in the second, so one does. The last sealed chunk has
// 116 bytes, so 20 from the end is inside it. A cut after two full chunks leaves only sound ones,
// but none marked as the last, which is how the format shows that the end is missing.
INSTANTIATE_TEST_SUITE_P(Damages, CliAgeStreamDamage,
    testing::Values(
        StreamDamage { "HeaderMac", false, [](const std::string& c) { return Flipped(c, c.find("\n--- ") + 8); }, 0 },
        StreamDamage { "FirstChunkTag", false,
            [](const std::string& c) { return Flipped(c, AgePayloadStart(c) + AgeChunkSize + 3); }, 0 },
        StreamDamage { "SecondChunk", false,
            [](const std::string& c) { return Flipped(c, AgePayloadStart(c) + AgeSealedChunkSize + 100); }, 1 },
        StreamDamage { "LastChunk", false, [](const std::string& c) { return Flipped(c, c.size() - 20); }, 2 },
        StreamDamage { "CutInTheLastChunk", false, [](const std::string& c) { return c.substr(0, c.size() - 1); }, 2 },
        StreamDamage { "CutAfterAFullChunk", false,
            [](const std::string& c) { return c.substr(0, AgePayloadStart(c) + 2 * AgeSealedChunkSize); }, 2 },
        StreamDamage { "AppendedByte", false, [](const std::string& c) { return c + "x"; }, 2 },
        StreamDamage {
            "ArmorCutBeforeItsEnd", true, [](const std::string& c) { return c.substr(0, c.find("-----END")); }, 2 },
        StreamDamage { "ArmorWithAChangedLetter", true,
            [](const std::string& c) {
                std::string changed = c;
                // Half way through the armor is close to the border of the first and second chunk,
                // so one chunk is the most that may come out.
                const std::size_t at = c.size() / 2;
                // Replaces the character by "A", or by "B" if it was "A" already, so the text
                // always changes.
                changed[at] = c[at] == 'A' ? 'B' : 'A';
                return changed;
            },
            1 }),
    [](const testing::TestParamInfo<StreamDamage>& damage) { return damage.param.name; });

// What was given does not open the stream: the message says what is needed, and nothing is
// written.
TEST_F(CliAgeStreams, StreamThatWhatWasGivenCannotOpenWritesNothing)
{
    const CliResult encrypted = Encrypted(false);
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    const std::string name(UserTexts::StandardInputName);
    // A stream in the password format, to be offered to an identity: the program has to recognise
    // what it was given before it can say which secret is needed.
    CliRun legacy;
    legacy.arguments = { "encrypt", "--password-fd", "3", "-" };
    legacy.folder = folder.Path();
    legacy.descriptor3 = "pw\n";
    legacy.input = "legacy";
    const std::string legacyCipher = test::RunCli(legacy).out;
    // A key that does not match, a password where an identity is needed, and an identity where a
    // password is needed. Each has its own message, since the user must do something different in
    // each case.
    const struct {
        std::string input;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        { encrypted.out, { "-i", "other-identity" }, FillText(UserTexts::AgeNoMatchingIdentity, { name }) },
        { encrypted.out, { "--password-fd", "3" }, FillText(UserTexts::AgeIdentityNeeded, { name }) },
        { legacyCipher, { "-i", "identity" }, FillText(UserTexts::LegacyPasswordNeeded, { name }) },
    };
    for (const auto& refused : cases) {
        const CliResult result = Decrypted(refused.input, refused.options);
        EXPECT_EQ(result.exitStatus, 1) << refused.message;
        EXPECT_EQ(result.out, "") << refused.message;
        EXPECT_EQ(result.err, refused.message + "\n");
    }
    // The `.VLX` stream opens with its password beside the identity.
    const CliResult both = Decrypted(legacyCipher, { "-i", "identity", "--password-fd", "3" });
    EXPECT_EQ(both.exitStatus, 0) << both.err;
    EXPECT_EQ(both.out, "legacy");
}

// -o names the output of the one input, read from a file or from standard input, in either
// format: a file already there is left alone without a terminal, and --force replaces it.
TEST_F(CliFiles, OutputOptionRefusesAFileAlreadyThereUnlessForced)
{
    Write("plain", 9000, 4);
    const X25519Identity identity = X25519Identity::Generate();
    WriteBytes(Path("identity"), AsBytes(std::string(identity.Encode().View()) + "\n"));
    // Holds what differs between the formats, the options that lock and unlock, so that one body
    // can test both.
    const struct {
        const char* name;
        std::vector<std::string> encrypt;
        std::vector<std::string> decrypt;
    } formats[] = {
        { ".VLX", { "--password-fd", "3" }, { "--password-fd", "3" } },
        { "age", { "--format", "age", "-r", identity.Recipient().Encode() }, { "-i", "identity" } },
    };
    for (const auto& format : formats) {
        for (const bool fromStream : { false, true }) {
            SCOPED_TRACE(std::string(format.name) + (fromStream ? " from standard input" : " from a file"));
            // Something must be at the output's name in each pass, and it is short enough to be
            // told from any result.
            WriteBytes(Path("out"), PatternBytes(3, 9));
            CliRun run;
            run.folder = folder.Path();
            run.descriptor3 = "pw\n";
            run.input = fromStream ? AsText(ReadBytes(Path("plain"))) : "";
            run.arguments = { "encrypt" };
            run.arguments.insert(run.arguments.end(), format.encrypt.begin(), format.encrypt.end());
            run.arguments.insert(run.arguments.end(), { "-o", "out", fromStream ? "-" : "plain" });
            const CliResult refused = test::RunCli(run);
            EXPECT_EQ(refused.exitStatus, 1);
            EXPECT_EQ(refused.err, FillText(UserTexts::OutputExists, { "out" }) + "\n");
            EXPECT_EQ(ReadBytes(Path("out")), PatternBytes(3, 9));

            // Put directly behind the command, with everything else left as it was, so --force is
            // the one difference between the refused run and this one.
            run.arguments.insert(run.arguments.begin() + 1, "--force");
            const CliResult forced = test::RunCli(run);
            EXPECT_EQ(forced.exitStatus, 0) << forced.err;
            // The message may go to standard output here even when the input was a stream, because
            // the data itself goes to a file.
            EXPECT_EQ(forced.out, std::string(EncryptionFinished) + "\n");
            EXPECT_EQ(folder.Names(), (std::vector<std::string> { "identity", "out", "plain" }))
                << "nothing beside the source";

            // Frees the name "out" for the next pass. The age file gets the ending ".VLX" too, so
            // its contents and not its name must tell the format.
            std::filesystem::rename(Path("out"), Path("copy.VLX"));
            std::vector<std::string> decrypt { "decrypt" };
            decrypt.insert(decrypt.end(), format.decrypt.begin(), format.decrypt.end());
            // The long spelling with "=" is used here and -o above, so both are covered.
            decrypt.insert(decrypt.end(), { "--output=back", "copy.VLX" });
            const CliResult decrypted = Run(decrypt);
            ASSERT_EQ(decrypted.exitStatus, 0) << decrypted.err;
            EXPECT_EQ(ReadBytes(Path("back")), PatternBytes(9000, 4));
            // The list of names checked in the next pass has no room for these two files.
            std::filesystem::remove(Path("copy.VLX"));
            std::filesystem::remove(Path("back"));
        }
    }
}

TEST_F(CliFiles, OutputOptionRefusesAFolderAsItsInput)
{
    std::filesystem::create_directories(Path("album"));
    Write("album/photo", 10);
    // One named output cannot hold the many files that a folder may stand for, even if this one
    // holds a single file. It is refused as wrong usage, with the hint on the same line as the
    // message.
    const CliResult result = Run({ "encrypt", "--password-fd", "3", "-o", "album.VLX", "album" });
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, FillText(UserTexts::OutputOfFolder, { "album" }) + std::string(UserTexts::UsageHint) + "\n");
    EXPECT_FALSE(Exists(Path("album.VLX")));
}

class BadUsage : public CliFiles, public testing::WithParamInterface<std::vector<std::string>> { };

TEST_P(BadUsage, ExitsWithTwoAndDoesNothing)
{
    Write("f", 10);
    // Run supplies the password on descriptor 3, so the cases that name it fail for their usage
    // and not for lack of a password.
    const CliResult result = Run(GetParam());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Contains(result.err, UserTexts::UsageHint)) << result.err;
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "f" });
}

// The cases include no command, no file, an unknown command, a password written on the command
// line, two password sources, one -o for two inputs, and "-" beside another file. The rest are
// contradictions: password and data both from standard input, or deleting a source that is a
// stream or whose output is one. The vectors give no usable test names, so each case is named by
// its index, and inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(CommandLines, BadUsage,
    testing::Values(std::vector<std::string> {}, std::vector<std::string> { "encrypt" },
        std::vector<std::string> { "unlock", "f" }, std::vector<std::string> { "encrypt", "--password", "pw", "f" },
        std::vector<std::string> { "shred", "--password=pw", "f" },
        std::vector<std::string> { "decrypt", "--password-fd", "3", "--password-file", "f", "f" },
        std::vector<std::string> { "encrypt", "--password-fd", "3", "-o", "x", "f", "f" },
        std::vector<std::string> { "encrypt", "--password-fd", "3", "-", "f" },
        std::vector<std::string> { "decrypt", "--password-fd", "0", "-" },
        std::vector<std::string> { "decrypt", "--delete-source", "--password-fd", "3", "-" },
        std::vector<std::string> { "encrypt", "--delete-source", "--password-fd", "3", "-o", "-", "f" },
        std::vector<std::string> { "shred", "--yes", "-" }),
    [](const testing::TestParamInfo<std::vector<std::string>>& caseInfo) { return std::to_string(caseInfo.index); });

TEST_F(CliFiles, HelpDescribesTheCommands)
{
    const CliResult result = Run({ "--help" });
    EXPECT_EQ(result.exitStatus, 0);
    for (const char* part : { "encrypt", "decrypt", "shred", "clip-encrypt", "clip-decrypt", "--delete-source", "--yes",
             "--password-file", "--password-fd" }) {
        EXPECT_TRUE(Contains(result.out, part)) << part;
    }
}

TEST_F(CliFiles, VersionIsTheProjectsVersion)
{
    const CliResult result = Run({ "--version" });
    EXPECT_EQ(result.exitStatus, 0);
    // Compares the whole line, as scripts may read it, with the same constant that the build gives
    // the program.
    EXPECT_EQ(result.out, "vellora-cli " + std::string(Version) + "\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(CliFiles, EmptyFolderSelectsNothing)
{
    std::filesystem::create_directories(Path("empty"));
    const CliResult result = Run({ "encrypt", "--password-fd", "3", "empty" });
    // Finding nothing to do is reported with status 2 and not passed over as a success, so a
    // mistaken path does not go unnoticed.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, std::string(UserTexts::NothingSelected) + "\n");
}

// A folder the user may not read is named, given alone as well as among other paths.
TEST_F(CliFiles, FolderThatCannotBeReadIsNamedEvenAlone)
{
    std::filesystem::create_directories(Path("closed"));
    Write("closed/inside", 10);
    Write("open", 10);
    // Mode 0 keeps the unprivileged user from listing the folder, while the folder around it must
    // be open to all, or that user could not remove "open" from it.
    chmod(Path("closed").c_str(), 0);
    chmod(Path("open").c_str(), 0666);
    chmod(folder.Path().c_str(), 0777);
    // "closed" goes first by itself, then with a file beside it. Only the second pass destroys
    // "open", which is checked after the loop, so the order of the two passes matters.
    for (const std::vector<std::string>& items :
        { std::vector<std::string> { "closed" }, std::vector<std::string> { "closed", "open" } }) {
        CliRun run;
        run.arguments = { "shred", "--yes" };
        run.arguments.insert(run.arguments.end(), items.begin(), items.end());
        run.folder = folder.Path();
        run.unprivileged = true;
        const CliResult result = test::RunCli(run);
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(Contains(result.err, std::string(UserTexts::FoldersNotRead) + "\n  closed\n"));
        // Alone, the unreadable folder yields no files, but to say that nothing was selected would
        // hide the real cause.
        EXPECT_FALSE(Contains(result.err, UserTexts::NothingSelected));
    }
    // The permission has to come back before the check below, since a test user other than root
    // could not look into the folder, and also before the clean-up.
    chmod(Path("closed").c_str(), 0755);
    EXPECT_TRUE(Exists(Path("closed/inside")));
    EXPECT_FALSE(Exists(Path("open")));
}

// Destroying a file with other names would destroy their data too: each command that would
// shred a source does its job, leaves such a source whole, names it as gzip does and ends with 1.
class CliHardLinks : public CliFiles, public testing::WithParamInterface<const char*> { };

TEST_P(CliHardLinks, SourceWithOtherLinksIsNamedAndLeftWhole)
{
    const std::string command = GetParam();
    Write("plain", 5000);
    // Decryption needs an encrypted source, so one is made first; the plain file is removed to
    // leave the output's name free.
    if (command == "decrypt") {
        ASSERT_EQ(Run({ "encrypt", "--password-fd", "3", "plain" }).exitStatus, 0);
        std::filesystem::remove(Path("plain"));
    }
    const std::string source = command == "decrypt" ? "plain.VLX" : "plain";
    const std::vector<std::uint8_t> before = ReadBytes(Path(source));
    // Now two names share one file, so the message must count 1 other link.
    ASSERT_EQ(link(Path(source).c_str(), Path("elsewhere").c_str()), 0);
    const CliResult result = command == "shred" ? Run({ "shred", "--yes", source }, std::nullopt)
                                                : Run({ command, "--password-fd", "3", "--delete-source", source });
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_TRUE(Contains(result.err,
        std::string(UserTexts::SourcesWithOtherLinks) + "\n  " + FillText(UserTexts::OtherLinksCount, { source, "1" })))
        << result.err;
    // Both names are read because they stand for the same data: overwriting through one would show
    // under the other.
    EXPECT_EQ(ReadBytes(Path(source)), before);
    EXPECT_EQ(ReadBytes(Path("elsewhere")), before);
    if (command != "shred") {
        EXPECT_TRUE(Exists(Path(command == "decrypt" ? "plain" : "plain.VLX"))) << "the job itself is done";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliHardLinks, testing::Values("encrypt", "decrypt", "shred"));

// On a terminal: the password is asked without echo, the progress bar is drawn, shred asks first.
class CliOnTerminal : public CliFiles {
protected:
    // Answers an encryption's prompt, whose first question is already on the screen, and its
    // confirmation, and waits for the batch to finish.
    static void TypeTwice(test::CliTerminalSession& session, std::string_view line)
    {
        // The line has to bring its own line break, as Type adds none: another test relies on that
        // to leave a password half typed.
        session.Type(line);
        session.Expect(UserTexts::ConfirmationLabel);
        session.Type(line);
        session.Expect(EncryptionFinished);
    }
};

TEST_F(CliOnTerminal, EncryptAsksTwiceWithoutEchoAndAgainAfterAMismatch)
{
    Write("big", 409600);
    test::CliTerminalSession session({ "encrypt", "big" }, folder.Path());
    session.Expect(UserTexts::PasswordLabel);
    session.Type("typed-secret\n");
    session.Expect(UserTexts::ConfirmationLabel);
    // A second entry that differs must lead back to the first question, not merely to another
    // confirmation, because the mistake may lie in either entry.
    session.Type("typo\n");
    session.Expect(UserTexts::ConfirmationMismatch);
    session.Expect(UserTexts::PasswordLabel);
    session.Type("typed-secret\n");
    session.Expect(UserTexts::ConfirmationLabel);
    session.Type("typed-secret\n");
    session.Expect("(1/1) [");
    session.Expect("100%");
    session.Expect(EncryptionFinished);
    EXPECT_EQ(session.Finish(), 0);
    // The screen holds all that the terminal showed, echo included, so a part of each typed word
    // is enough to prove that none of it appeared.
    EXPECT_FALSE(Contains(session.Screen(), "secret")) << session.Screen();
    EXPECT_FALSE(Contains(session.Screen(), "typo")) << session.Screen();

    // Makes room for the decrypted file: if the name were taken, the program would ask or refuse
    // before doing the work.
    std::filesystem::remove(Path("big"));
    test::CliTerminalSession decryption({ "decrypt", "big.VLX" }, folder.Path());
    decryption.Expect(UserTexts::PasswordLabel);
    decryption.Type("typed-secret\n");
    decryption.Expect(DecryptionFinished);
    EXPECT_EQ(decryption.Finish(), 0);
    EXPECT_FALSE(Contains(decryption.Screen(), UserTexts::ConfirmationLabel)) << "decryption asks once";
    EXPECT_EQ(ReadBytes(Path("big")), PatternBytes(409600));
}

TEST_F(CliOnTerminal, EndOfInputAtThePromptCancels)
{
    Write("f", 10);
    test::CliTerminalSession session({ "decrypt", "f" }, folder.Path());
    session.Expect(UserTexts::PasswordLabel);
    // Ctrl-D on an empty line, which a terminal turns into the end of the input. The file is no
    // cipher text at all, but the prompt comes before that could matter.
    session.Type("\x04");
    EXPECT_EQ(session.Finish(), 1);
    EXPECT_TRUE(Contains(session.Screen(), UserTexts::PasswordEntryCancelled)) << session.Screen();
}

TEST_F(CliOnTerminal, InterruptAtThePromptGivesTheEchoBack)
{
    Write("f", 10);
    test::CliTerminalSession session({ "decrypt", "f" }, folder.Path());
    session.Expect(UserTexts::PasswordLabel);
    EXPECT_FALSE(session.EchoIsOn());
    // Ctrl-C, which the terminal turns into SIGINT for the program.
    session.Type("\x03");
    // The usual status for a program ended by a signal, 128 plus its number; SIGINT is 2, so 130.
    // The echo is checked after the end, since leaving it off would make the user's shell seem
    // dead.
    EXPECT_EQ(session.Finish(), 128 + SIGINT);
    EXPECT_TRUE(session.EchoIsOn());
}

// Ctrl-\ sends SIGQUIT, whose default action dumps core: with the password half typed, that core
// would hold it.
TEST_F(CliOnTerminal, QuitAtThePromptLeavesNoCore)
{
    // Where a core would not land in the folder, its absence would prove nothing, so the test is
    // skipped with the reason.
    if (const std::string why = test::WhyNoCoreLandsHere(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Must exist before the session starts, for the program to be started while cores are allowed.
    const test::CoresAllowed cores;
    Write("f", 10);
    test::CliTerminalSession session({ "decrypt", "f" }, folder.Path());
    session.Expect(UserTexts::PasswordLabel);
    session.Type("half-typed");
    // Sent with no line break before it, so the password is still incomplete when the signal
    // comes.
    session.Type("\x1c");
    // SIGQUIT is 3, so 131.
    EXPECT_EQ(session.Finish(), 128 + SIGQUIT);
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "f" });
}

TEST_F(CliOnTerminal, InterruptThatTheCallerIgnoresLeavesTheEchoOff)
{
    Write("f", 10);
    // The program starts with SIGINT already ignored, as under a caller such as nohup with other
    // signals, and must respect that and not put its own handler in place.
    test::CliTerminalSession session({ "encrypt", "f" }, folder.Path(), { SIGINT });
    session.Expect(UserTexts::PasswordLabel);
    session.Type("\x03");
    // A handler that turned the echo back on would do so at once: it is given a while to show.
    test::WaitUntil([&session] { return session.EchoIsOn(); }, std::chrono::milliseconds(300));
    EXPECT_FALSE(session.EchoIsOn());
    TypeTwice(session, "hidden-word\n");
    EXPECT_EQ(session.Finish(), 0);
    EXPECT_FALSE(Contains(session.Screen(), "hidden")) << session.Screen();
}

TEST_F(CliOnTerminal, PasswordDescriptorThatIsTheTerminalIsAskedWithoutEcho)
{
    Write("f", 10);
    // Descriptor 0 is the terminal here. Read like a pipe it would show the password as it is
    // typed, so the program has to treat it as a prompt, with the confirmation.
    test::CliTerminalSession session({ "encrypt", "--password-fd", "0", "f" }, folder.Path());
    session.Expect(UserTexts::PasswordLabel);
    EXPECT_FALSE(session.EchoIsOn());
    TypeTwice(session, "hidden-word\n");
    EXPECT_EQ(session.Finish(), 0);
    EXPECT_FALSE(Contains(session.Screen(), "hidden")) << session.Screen();
}

TEST_F(CliOnTerminal, InterruptDuringAJobTakesItsUnfinishedOutputAway)
{
    // Long enough that the interrupt comes well before the end, even unhurried; read as zeros.
    constexpr off_t Size = off_t { 512 } << 20;
    WriteBytes(Path("big"), {});
    // Extends the empty file to 536870912 bytes without writing them, so the test is quick to set
    // up and takes hardly any disk space where the file system keeps holes.
    ASSERT_EQ(truncate(Path("big").c_str(), Size), 0);
    test::CliTerminalSession session({ "encrypt", "--delete-source", "big" }, folder.Path());
    session.Expect(UserTexts::PasswordLabel);
    session.Type("pw\n");
    session.Expect(UserTexts::ConfirmationLabel);
    session.Type("pw\n");
    // Seeing progress proves that the job is writing, so there is an unfinished output for the
    // interrupt to remove; sent earlier it would test only the prompt.
    session.Expect("  1%");
    session.Type("\x03");
    EXPECT_EQ(session.Finish(), 128 + SIGINT);
    EXPECT_TRUE(Contains(session.Screen(), UserTexts::Interrupted)) << session.Screen();
    // The source must still be there in spite of --delete-source, because its output was not
    // completed.
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "big" }) << "no output, not even a hidden one";
    struct stat status { };
    ASSERT_EQ(stat(Path("big").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, Size);
}

// Binary cipher text is refused to a terminal before the password is asked; the age armor is
// text, and is shown there as age shows it, and so is plain text decrypted to a terminal.
TEST_F(CliOnTerminal, CipherTextIsNeverWrittenToTheTerminal)
{
    Write("f", 100);
    std::ofstream(Path("pw")) << "pw\n";
    const std::string recipient = X25519Identity::Generate().Recipient().Encode();
    // Three ways to the same refusal: data from standard input, a file with its password already
    // at hand, and age without --armor. The refusal therefore depends on what is written and
    // where, not on the source of the data or the secret.
    for (const std::vector<std::string>& arguments : { std::vector<std::string> { "encrypt", "-" },
             std::vector<std::string> { "encrypt", "--password-file", "pw", "-o", "-", "f" },
             std::vector<std::string> { "encrypt", "--format", "age", "-r", recipient, "-o", "-", "f" } }) {
        test::CliTerminalSession session(arguments, folder.Path());
        session.Expect(UserTexts::CipherTextToTerminal);
        EXPECT_EQ(session.Finish(), 2);
        EXPECT_FALSE(Contains(session.Screen(), UserTexts::PasswordLabel)) << session.Screen();
    }
    std::ofstream(Path("letter")) << "readable text\n";
    // Run uses no terminal, so this makes the encrypted file in the ordinary way for the two
    // sessions that follow.
    ASSERT_EQ(Run({ "encrypt", "--password-fd", "3", "letter" }).exitStatus, 0);
    test::CliTerminalSession session({ "decrypt", "--password-file", "pw", "-o", "-", "letter.VLX" }, folder.Path());
    session.Expect("readable text");
    EXPECT_EQ(session.Finish(), 0);
    test::CliTerminalSession armored(
        { "encrypt", "--format", "age", "--armor", "-r", recipient, "-o", "-", "letter" }, folder.Path());
    armored.Expect("-----BEGIN AGE ENCRYPTED FILE-----");
    armored.Expect("-----END AGE ENCRYPTED FILE-----");
    EXPECT_EQ(armored.Finish(), 0);
}

// Typed at the terminal that shows the output, the age armor comes once the input has ended, not
// between the lines typed, where it could not be copied whole; copied, it decrypts.
TEST_F(CliOnTerminal, ArmorOfTextTypedAtTheTerminalComesAfterIt)
{
    const X25519Identity identity = X25519Identity::Generate();
    WriteBytes(Path("identity"), AsBytes(std::string(identity.Encode().View()) + "\n"));
    test::CliTerminalSession session(
        { "encrypt", "--format", "age", "--armor", "-r", identity.Recipient().Encode(), "-" }, folder.Path());
    // Time enough for the program to write the armor's header, were it not held.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Type("first line\n");
    // The Ctrl-D follows a line break, so it ends the input; in the middle of a line it would only
    // hand over what was typed so far.
    session.Type("second line\n\x04");
    session.Expect("-----END AGE ENCRYPTED FILE-----");
    EXPECT_EQ(session.Finish(), 0);
    const std::string& screen = session.Screen();
    const std::size_t begin = screen.find("-----BEGIN AGE ENCRYPTED FILE-----");
    ASSERT_NE(begin, std::string::npos) << screen;
    // The terminal echoes the typed lines, so their place on the screen shows whether the armor
    // waited for them.
    EXPECT_LT(screen.find("second line"), begin) << screen;

    std::string armor;
    for (const char c : screen.substr(begin)) {
        // A terminal shows each line break as a carriage return and a line feed; without the
        // first, the text is again what the program wrote.
        if (c != '\r') {
            armor += c;
        }
    }
    CliRun run;
    run.arguments = { "decrypt", "-i", "identity", "-" };
    run.folder = folder.Path();
    run.input = armor;
    const CliResult decrypted = test::RunCli(run);
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "first line\nsecond line\n");
}

// An armor pasted at the terminal decrypts once the input ends, at the first Ctrl-D: the end seen
// while the format was told is not asked for again.
TEST_F(CliOnTerminal, ArmorPastedAtTheTerminalDecryptsAtTheEndOfTheInput)
{
    const X25519Identity identity = X25519Identity::Generate();
    WriteBytes(Path("identity"), AsBytes(std::string(identity.Encode().View()) + "\n"));
    CliRun run;
    run.arguments = { "encrypt", "--format", "age", "--armor", "-r", identity.Recipient().Encode(), "-" };
    run.folder = folder.Path();
    run.input = "pasted secret\n";
    const CliResult armored = test::RunCli(run);
    ASSERT_EQ(armored.exitStatus, 0) << armored.err;

    test::CliTerminalSession session({ "decrypt", "-i", "identity", "-" }, folder.Path());
    // The armor ends with a line break, so the one Ctrl-D stands on an empty line and ends the
    // input. If the program read on after that, it would wait for a second one and the test would
    // hang at the next expectation.
    session.Type(armored.out + "\x04");
    session.Expect("-----END AGE ENCRYPTED FILE-----");
    // What was typed is the armor, whose echo cannot contain these words, so they must come from
    // the decryption.
    session.Expect("pasted secret");
    EXPECT_EQ(session.Finish(), 0);
}

TEST_F(CliOnTerminal, ShredAsksForConfirmation)
{
    Write("kept", 100);
    Write("gone", 100);
    {
        test::CliTerminalSession session({ "shred", "kept" }, folder.Path());
        // The question is put together from the count, here one file, and the hint, so both the
        // number and the choice offered are checked.
        session.Expect(ShredQuestionFor(1).append(UserTexts::YesNoHint));
        session.Type("n\n");
        // Declining gives status 1, so a script or caller can tell that the files were not
        // shredded.
        EXPECT_EQ(session.Finish(), 1);
        EXPECT_FALSE(Contains(session.Screen(), ShreddingFinished));
    }
    EXPECT_EQ(ReadBytes(Path("kept")), PatternBytes(100));
    {
        test::CliTerminalSession session({ "shred", "gone" }, folder.Path());
        session.Expect(UserTexts::YesNoHint);
        session.Type("y\n");
        session.Expect(ShreddingFinished);
        EXPECT_EQ(session.Finish(), 0);
    }
    EXPECT_FALSE(Exists(Path("gone")));
}

} // namespace
} // namespace vellora
