/*
 * Runs whole batches over age files and legacy `.VLX` files in a temporary folder and checks both
 * what the view was told and what is left on disk. The fixture keeps a password, a passphrase and
 * an identity in its settings, makes inputs with the age core or the legacy job, and passes their
 * paths to a batch that reports to a recording view. A batch is built from the settings when it is
 * started, so tests change them first. The damage tests add one more step, spoiling a good file
 * before the batch sees it.
 */
#include "files/batch/FileBatch.h"

#include "age/AgeHeader.h"
#include "age/X25519Identity.h"
#include "files/format/CipherFileNames.h"
#include "files/jobs/FileJobs.h"
#include "texts/UserTexts.h"

#include "FileJobsFixture.h"
#include "tests/age/AgeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vellora {
namespace {

using test::Bytes;
using test::EncryptToMemory;
using test::PatternBytes;
using test::ReadBytes;
using test::WriteBytes;

// Writes down what a batch shows, and runs a check at each of its checkpoints.
class BatchLog : public FileBatchView {
public:
    void FileStarting(std::size_t, std::size_t) override { }
    ProgressSink& Progress() override { return sink; }
    void ShowFileSkipped(const std::string& message) override { skipped.push_back(message); }
    void ShowFileError(const FileError& error) override { errors.push_back(FileErrorMessage(error)); }
    void Checkpoint() override
    {
        // Calling an empty std::function throws, and most tests set no check.
        if (atCheckpoint) {
            atCheckpoint();
        }
    }
    void ShowCompleted(std::string_view) override { completed = true; }
    void ShowNotRemoved(std::string_view heading, const std::vector<std::string>&) override
    {
        // Only the heading is kept: it is enough to make a source that stayed behind visible among
        // the errors.
        errors.emplace_back(heading);
    }

    test::RecordingSink sink;
    std::vector<std::string> skipped;
    std::vector<std::string> errors;
    bool completed = false;
    std::function<void()> atCheckpoint;
};

// A low work factor: these tests are about the batch, not about scrypt's cost.
constexpr int QuickWorkFactor = 10;

class AgeBatch : public ::testing::Test {
protected:
    AgeBatch()
    {
        // The legacy format takes the password and age takes the passphrase. Holding both, and an
        // identity too, lets one batch open every kind of file made below.
        settings.password.emplace(test::Password);
        settings.passphrase.emplace(std::string_view("合言葉 passphrase"));
        settings.identities.push_back(X25519Identity::Parse(identity.Encode().View()));
    }

    // An age file of the plain bytes under `name`, made by the core alone.
    std::string WriteAge(const std::string& name, const Bytes& plain, const WrappedFileKey& key,
        AgeEncryptor::Form form = AgeEncryptor::Form::Binary)
    {
        WriteBytes(folder / name, EncryptToMemory(plain, key, form));
        return folder / name;
    }
    WrappedFileKey PassphraseKey(std::string_view phrase = "合言葉 passphrase") const
    {
        // Scrypt's cost is two to the power of the work factor, so 10 means 1024 rather than the
        // hundreds of thousands usual for real files.
        return WrappedFileKey::ForPassphrase(Secret(phrase), QuickWorkFactor);
    }
    WrappedFileKey IdentityKey() const { return WrappedFileKey::ForRecipients(std::vector { identity.Recipient() }); }
    // A `.VLX` file of the plain bytes, made by the legacy job.
    std::string WriteVlx(const std::string& name, const Bytes& plain)
    {
        WriteBytes(folder / name, plain);
        test::RecordingSink quiet;
        // The `true` asks for the source to be shredded, so the plain name is free again and a
        // later decryption has to bring the file back itself.
        EXPECT_EQ(EncryptFile(folder / name, { Secret(test::Password), true }, quiet, test::SecondZero).outcome,
            JobOutcome::Completed);
        return EncryptedName(folder / name);
    }

    FileBatch::Result Decrypt(const std::vector<std::string>& paths, std::size_t jobs = 4)
    {
        SelectionList selection;
        for (const std::string& path : paths) {
            selection.AppendDropped(path);
        }
        return FileBatch::Decryption(settings).Run(selection, log, jobs);
    }

    test::TemporaryFolder folder;
    const X25519Identity identity = X25519Identity::Generate();
    JobSettings settings;
    BatchLog log;
};

TEST_F(AgeBatch, DecryptsLegacyAndAgeFilesOfEveryKindInOneBatch)
{
    const Bytes legacy = PatternBytes(70000, 1);
    // Exactly one full age chunk of 65536 bytes. The sizes around it cover the other shapes:
    // 200000 is three full chunks and 3392 bytes more, then come a single byte and an empty file.
    const Bytes byPassphrase = PatternBytes(65536, 2);
    const Bytes byKey = PatternBytes(200000, 3);
    const Bytes armored = PatternBytes(1, 4);
    const Bytes empty;
    // Named by the rule for every file, whatever its format: the path cut at its last '.'.
    const std::vector<std::string> sources { WriteVlx("legacy", legacy),
        WriteAge("passphrase.bin", byPassphrase, PassphraseKey()), WriteAge("key.age", byKey, IdentityKey()),
        WriteAge("armored.txt", armored, PassphraseKey(), AgeEncryptor::Form::Armored),
        WriteAge("empty.age", empty, IdentityKey()) };

    const FileBatch::Result result = Decrypt(sources);

    EXPECT_TRUE(result.AllDone()) << testing::PrintToString(log.skipped) << testing::PrintToString(log.errors);
    EXPECT_EQ(ReadBytes(folder / "legacy"), legacy);
    EXPECT_EQ(ReadBytes(folder / "passphrase"), byPassphrase);
    EXPECT_EQ(ReadBytes(folder / "key"), byKey);
    EXPECT_EQ(ReadBytes(folder / "armored"), armored);
    EXPECT_EQ(ReadBytes(folder / "empty"), empty);
}

TEST_F(AgeBatch, WrongPassphraseAndMissingKeysAreSkippedWithTheirMessages)
{
    const std::string otherPassphrase = WriteAge("other.age", PatternBytes(10), PassphraseKey("another one"));
    const X25519Identity stranger = X25519Identity::Generate();
    const std::string otherKey = WriteAge(
        "stranger.age", PatternBytes(10), WrappedFileKey::ForRecipients(std::vector { stranger.Recipient() }));
    const std::string good = WriteAge("good.age", PatternBytes(10), PassphraseKey());
    // With no identity left, the stranger's file is answered by asking for one. The passphrase
    // stays, so `other.age` fails on a wrong passphrase and `good.age` still opens, which shows
    // that the batch goes on after both skips.
    settings.identities.clear();

    const FileBatch::Result result = Decrypt({ otherPassphrase, otherKey, good }, 1);

    EXPECT_EQ(result.skipped, 2u);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(log.skipped,
        (std::vector<std::string> { FillText(UserTexts::WrongPassword, { otherPassphrase }),
            FillText(UserTexts::AgeIdentityNeeded, { otherKey }) }));
    // The sources are all still here because deleting them was not asked for, and the skipped ones
    // left no partial output.
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "good", "good.age", "other.age", "stranger.age" }));
}

TEST_F(AgeBatch, LegacyFilesAreRefusedWhenThePassphraseHasNoCodePage932Form)
{
    const std::string legacy = WriteVlx("legacy", PatternBytes(10));
    const std::string age = WriteAge("modern.age", PatternBytes(10, 5), PassphraseKey("😀 emoji"));
    // An emoji has no code page 932 form, so the settings carry a passphrase for age but no
    // password for the legacy format. The legacy file must then be refused by name while the age
    // file after it still opens.
    settings.password.reset();
    settings.passphrase.emplace(std::string_view("😀 emoji"));

    const FileBatch::Result result = Decrypt({ legacy, age });

    EXPECT_EQ(log.skipped, std::vector<std::string> { FillText(UserTexts::LegacyPasswordUnconvertible, { legacy }) });
    EXPECT_EQ(result.skipped, 1u);
    EXPECT_EQ(ReadBytes(folder / "modern"), PatternBytes(10, 5));
    EXPECT_FALSE(test::Exists(folder / "legacy"));
}

// Each source's name is taken only once its output is in place.
TEST_F(AgeBatch, DeleteSourceShredsAgeSourcesOnlyAfterTheirOutputs)
{
    settings.deleteSource = true;
    std::vector<std::string> sources;
    std::vector<Bytes> plains;
    for (int i = 0; i < 6; ++i) {
        // Size and pattern both depend on the index, so an output that got another file's bytes
        // could not pass.
        plains.push_back(PatternBytes(30000 + i, i));
        sources.push_back(
            WriteAge("f" + std::to_string(i) + ".age", plains.back(), i % 2 ? IdentityKey() : PassphraseKey()));
    }
    std::size_t checks = 0;
    // Looks at the folder while the batch is still running: wherever a source name is already
    // gone, its output must be there and whole. Checking only at the end would not show the order
    // of the two steps.
    log.atCheckpoint = [&] {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!test::Exists(sources[i])) {
                EXPECT_EQ(ReadBytes(*DecryptedName(sources[i])), plains[i]) << sources[i];
                ++checks;
            }
        }
    };

    EXPECT_TRUE(Decrypt(sources, 3).AllDone());

    // Without this the test would also pass if no checkpoint had ever seen a source gone.
    EXPECT_GT(checks, 0u);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_FALSE(test::Exists(sources[i]));
        EXPECT_EQ(ReadBytes(*DecryptedName(sources[i])), plains[i]);
    }
}

TEST_F(AgeBatch, OneFileKeyAndStanzaServeTheBatchEachFileWithItsOwnNonce)
{
    // Both files get the same size and pattern seed, so a difference between the outputs cannot
    // come from the plain bytes.
    const Bytes first = PatternBytes(5000, 7);
    const Bytes second = PatternBytes(5000, 7);
    WriteBytes(folder / "first", first);
    WriteBytes(folder / "second", second);
    settings.format = FileFormat::Age;
    SelectionList selection;
    selection.AppendDropped(folder / "first");
    selection.AppendDropped(folder / "second");

    ASSERT_TRUE(FileBatch::Encryption(settings).Run(selection, log, 2).AllDone());

    const Bytes one = ReadBytes(folder / "first.age");
    const Bytes two = ReadBytes(folder / "second.age");
    const std::string text(one.begin(), one.end());
    // The header's last line starts with `---` and carries the MAC. The first search finds the
    // line end before it, so adding one gives the start of that line; the payload begins after the
    // next line end.
    const std::size_t headerEnd = text.find("\n---") + 1;
    const std::size_t payloadStart = text.find('\n', headerEnd) + 1;
    // Must hold before the comparisons below, which take no end for the second file and would
    // otherwise read past it.
    ASSERT_EQ(one.size(), two.size());
    EXPECT_TRUE(std::equal(one.begin(), one.begin() + payloadStart, two.begin())) << "one header for the batch";
    // The same plain bytes, yet other payload nonces: nothing of the payloads is alike.
    EXPECT_FALSE(std::equal(one.begin() + payloadStart, one.begin() + payloadStart + 16, two.begin() + payloadStart));
    // Past the 16-byte nonce come the encrypted chunks. Their key is derived from the file key and
    // the nonce, so a shared file key still gives different bytes.
    EXPECT_FALSE(std::equal(one.begin() + payloadStart + 16, one.end(), two.begin() + payloadStart + 16));

    // Each opens alone, as a file of its own.
    for (const auto& [file, plain] : { std::pair { one, first }, std::pair { two, second } }) {
        // New keys for each file, with a clone of the passphrase so that the settings keep theirs
        // for the second pass.
        DecryptionKeys keys;
        keys.SetPassphrase(settings.passphrase->Clone());
        const test::Decrypted decrypted = test::DecryptFromMemory(file, keys);
        EXPECT_FALSE(decrypted.failure.has_value());
        EXPECT_EQ(decrypted.released, plain);
    }
}

TEST_F(AgeBatch, EncryptionToAgeRefusesTheEmptyPassphrase)
{
    settings.format = FileFormat::Age;
    // Holds an empty passphrase, which is not the same as holding none. The refusal has to come
    // from building the batch, before any file is touched.
    settings.passphrase.emplace();
    try {
        (void)FileBatch::Encryption(settings);
        ADD_FAILURE() << "an empty passphrase was taken";
    } catch (const AgeError& error) {
        EXPECT_EQ(error.cause(), AgeErrorCause::EmptyPassphrase);
    }
}

// How a file is damaged: applied to a whole good file of two chunks and some.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    AgeErrorCause cause;
};

// Gives the index of the first payload byte, which is where the 16-byte nonce starts. Expects a
// whole header in the binary form.
std::size_t HeaderEnd(const Bytes& file)
{
    const std::string text(file.begin(), file.end());
    return text.find('\n', text.find("\n---") + 1) + 1;
}

class DamagedAgeFile : public AgeBatch, public ::testing::WithParamInterface<Damage> { };

// A damaged file leaves nothing under any name and stays as it was, even when sources are to be
// shredded; the file after it is decrypted all the same.
TEST_P(DamagedAgeFile, LeavesNoOutputAndTheFileUntouched)
{
    settings.deleteSource = true;
    // Two stanzas, so that one can be changed while the other still opens the file key.
    const X25519Identity stranger = X25519Identity::Generate();
    // 150000 bytes are two full chunks of 65536 and a last one of 18928. The stranger's stanza
    // comes first, so damage to the first stanza leaves the one for the fixture's identity intact.
    Bytes damaged = EncryptToMemory(PatternBytes(150000, 8),
        WrappedFileKey::ForRecipients(std::vector { stranger.Recipient(), identity.Recipient() }));
    GetParam().apply(damaged);
    WriteBytes(folder / "damaged.age", damaged);
    const std::string good = WriteAge("good.age", PatternBytes(100, 9), IdentityKey());

    const FileBatch::Result result = Decrypt({ folder / "damaged.age", good });

    EXPECT_EQ(
        log.skipped, std::vector<std::string> { AgeErrorMessage(AgeError(GetParam().cause), folder / "damaged.age") });
    EXPECT_EQ(result.skipped, 1u);
    // The good source is gone because it was shredded after its output was made; the damaged one
    // stays, and no `damaged` appears beside it.
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "damaged.age", "good" }));
    EXPECT_EQ(ReadBytes(folder / "damaged.age"), damaged);
    EXPECT_EQ(ReadBytes(folder / "good"), PatternBytes(100, 9));
}

// The offsets follow the age layout: header, 16-byte nonce, then chunks that each end in a 16-byte
// tag. Cutting at a chunk end keeps 16 + 2 * 65552 = 131120 payload bytes. The byte 20 from the
// end lies just before the last tag, in the encrypted text.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedAgeFile,
    ::testing::Values(
        // The stranger's wrapped file key, which the header's MAC covers.
        Damage { "HeaderStanza",
            [](Bytes& file) {
                const std::string text(file.begin(), file.end());
                const std::size_t body = text.find('\n', text.find("\n-> ") + 1) + 1;
                // Swapped for another base64 letter, so the stanza still parses and it is the MAC
                // that fails.
                file[body] = file[body] == 'A' ? 'B' : 'A';
            },
            AgeErrorCause::AuthenticationFailed },
        Damage { "HeaderMac",
            [](Bytes& file) {
                const std::size_t end = HeaderEnd(file);
                // The last character but one of the MAC, before the line end. The last one carries
                // only four bits of the 32 bytes, and changing its unused bits could make the
                // encoding malformed instead of the MAC wrong.
                file[end - 3] = file[end - 3] == 'A' ? 'B' : 'A';
            },
            AgeErrorCause::AuthenticationFailed },
        Damage { "FirstChunk", [](Bytes& file) { file[HeaderEnd(file) + 100] ^= 0x80; },
            AgeErrorCause::AuthenticationFailed },
        // Past two whole chunks, once most of the plain text has been written out.
        Damage {
            "LastChunk", [](Bytes& file) { file[file.size() - 20] ^= 0x01; }, AgeErrorCause::AuthenticationFailed },
        Damage { "CutInTheLastChunk", [](Bytes& file) { file.pop_back(); }, AgeErrorCause::AuthenticationFailed },
        // After the second chunk, whole and authentic, that does not say it is the last.
        Damage { "CutAtAChunkEnd", [](Bytes& file) { file.resize(HeaderEnd(file) + 16 + 2 * (65536 + 16)); },
            AgeErrorCause::Truncated },
        Damage { "AppendedByte", [](Bytes& file) { file.push_back(0); }, AgeErrorCause::AuthenticationFailed },
        Damage { "CutInTheHeader", [](Bytes& file) { file.resize(40); }, AgeErrorCause::HeaderMalformed }),
    [](const ::testing::TestParamInfo<Damage>& entry) { return entry.param.name; });

} // namespace
} // namespace vellora
