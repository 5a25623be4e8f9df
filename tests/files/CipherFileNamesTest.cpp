#include "files/format/CipherFileNames.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(EncryptedNameTest, AppendsTheExtensionToTheWholeName)
{
    EXPECT_EQ(EncryptedName("report.txt"), "report.txt.VLX");
    EXPECT_EQ(EncryptedName("/home/u/notes"), "/home/u/notes.VLX");
    EXPECT_EQ(EncryptedName("a.VLX"), "a.VLX.VLX");
}

struct DecryptedCase {
    std::string path;
    std::optional<std::string> name;
};

void PrintTo(const DecryptedCase& value, std::ostream* out)
{
    *out << '"' << value.path << '"';
}

class DecryptedNameTest : public ::testing::TestWithParam<DecryptedCase> { };

TEST_P(DecryptedNameTest, CutsTheFileNameAtItsLastDot)
{
    EXPECT_EQ(DecryptedName(GetParam().path), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, DecryptedNameTest,
    ::testing::Values(DecryptedCase { "report.txt.VLX", "report.txt" }, DecryptedCase { "photo.VLX", "photo" },
        DecryptedCase { "archive.old", "archive" }, DecryptedCase { "a.b.c.VLX", "a.b.c" },
        DecryptedCase { "/home/u/a.VLX", "/home/u/a" }, DecryptedCase { "a/b.", "a/b" },
        DecryptedCase { "/data/書類.txt.VLX", "/data/書類.txt" },
        // Shift_JIS bytes: a dot never hides inside a character.
        DecryptedCase { "\x83\x5c\x83\x74\x83\x67.VLX", "\x83\x5c\x83\x74\x83\x67" },
        // No dot in the file's own name: a dot in a folder name does not count.
        DecryptedCase { "notes", std::nullopt }, DecryptedCase { "notes.old/report", std::nullopt },
        DecryptedCase { "/home/u.v/file", std::nullopt },
        // Cutting would leave no name, or name the folder itself.
        DecryptedCase { ".VLX", std::nullopt }, DecryptedCase { "dir/.VLX", std::nullopt },
        DecryptedCase { "dir.x/.VLX", std::nullopt }, DecryptedCase { "dir/..VLX", std::nullopt },
        DecryptedCase { "dir/...VLX", std::nullopt }, DecryptedCase { "dir/", std::nullopt },
        DecryptedCase { "", std::nullopt }));

} // namespace
} // namespace vellora
