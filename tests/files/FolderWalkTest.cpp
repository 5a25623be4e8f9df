/*
 * Checks how folders are turned into a flat list of files: which entries are taken, in what order,
 * and how folders that cannot be read are reported. Since the system decides the listing order,
 * the tests do not write one down; they read the folder themselves and build the expected list
 * from what each name should contribute. The folder must therefore stay unchanged between the walk
 * and that second reading. The last test goes through SelectionList, which has to keep the order
 * of the drops around such a walk.
 */
#include "files/batch/FolderWalk.h"
#include "files/batch/SelectionList.h"

#include "tests/support/FileTestSupport.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora {
namespace {

using Paths = std::vector<std::string>;

// The names of a folder in the order the system lists them, which the walk must keep.
Paths ListingOrder(const std::string& folder)
{
    // The result includes "." and ".." and other dot names; InListingOrder drops them because
    // nothing is registered for them. A folder that cannot be opened gives an empty list.
    Paths names;
    DIR* listing = opendir(folder.c_str());
    // The entry may be overwritten by the next readdir, so its name is copied at once.
    while (const dirent* entry = listing ? readdir(listing) : nullptr) {
        names.emplace_back(entry->d_name);
    }
    if (listing) {
        closedir(listing);
    }
    return names;
}

// What each name of a listing contributes, placed in the listing's order.
Paths InListingOrder(const std::string& folder, const std::map<std::string, Paths>& contributions)
{
    // A name without an entry in the map adds nothing and raises no failure, so leaving a name out
    // is how a test says that the walk must skip it.
    Paths expected;
    for (const std::string& name : ListingOrder(folder)) {
        const auto found = contributions.find(name);
        if (found != contributions.end()) {
            expected.insert(expected.end(), found->second.begin(), found->second.end());
        }
    }
    return expected;
}

class FolderWalkTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from this helper alone; the test carries on and fails further down.
    void MakeFolder(const std::string& name) { ASSERT_EQ(mkdir((folder / name).c_str(), 0755), 0); }
    void MakeFile(const std::string& name) { test::WriteBytes(folder / name, { 1 }); }

    test::TemporaryFolder folder;
};

TEST_F(FolderWalkTest, WalksPreOrderInListingOrderSkippingDotNamesAndFolderLinks)
{
    MakeFolder("A");
    MakeFile("A/a1");
    MakeFolder("A/B");
    MakeFile("A/B/b1");
    MakeFile("A/a2");
    MakeFile("A/.profile");
    MakeFolder("A/.cache");
    MakeFile("A/.cache/c1");
    MakeFolder("A/Empty");
    // A link back to the folder being walked: following it would list the same files again and
    // again, one level deeper each time.
    ASSERT_EQ(symlink((folder / "A").c_str(), (folder / "A/loop").c_str()), 0);
    ASSERT_EQ(symlink("a1", (folder / "A/linkToFile").c_str()), 0);
    // A link whose target is missing is not a folder, so it is listed like a file and left for the
    // later job to fail on.
    ASSERT_EQ(symlink("missing", (folder / "A/dangling").c_str()), 0);

    const std::string a = folder / "A";
    Paths paths;
    Paths unread;
    AddFolderFiles(a, paths, unread);
    // B stands for its whole content: b1 appears at the place B has in A's listing, not after A's
    // own files. The dot names, Empty and loop are left out and so must add nothing.
    const Paths expected = InListingOrder(a,
        { { "a1", { a + "/a1" } }, { "B", { a + "/B/b1" } }, { "a2", { a + "/a2" } },
            { "linkToFile", { a + "/linkToFile" } }, { "dangling", { a + "/dangling" } } });
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(unread.empty());
}

// A slash and the name are added to the folder path without tidying it, so "D/" gives "D//d1".
// Entries that the list already held stay in front.
TEST_F(FolderWalkTest, AppendsAfterWhatTheListHeldAndKeepsTheFolderPathAsGiven)
{
    MakeFolder("D");
    MakeFile("D/d1");
    Paths paths { "earlier" };
    Paths unread;
    AddFolderFiles(folder / "D/", paths, unread);
    EXPECT_EQ(paths, (Paths { "earlier", folder / "D//d1" }));
}

TEST_F(FolderWalkTest, EmptyMissingAndUnlistableFoldersContributeNoFileAndTheUnreadAreNamed)
{
    MakeFolder("Empty");
    MakeFolder("A");
    MakeFile("A/a1");
    MakeFolder("A/Closed");
    MakeFile("A/Closed/hidden");
    MakeFolder("Shut");
    MakeFile("Shut/s1");
    ASSERT_EQ(chmod((folder / "A/Closed").c_str(), 0), 0);
    ASSERT_EQ(chmod((folder / "Shut").c_str(), 0), 0);

    // Root may read a folder whatever its mode, so the walk runs in a child without those rights.
    // The child has its own copy of memory, so its lists would be lost to this process; they come
    // back as lines of text.
    const test::ChildResult result = test::RunUnprivileged([&] {
        std::string listed;
        for (const char* name : { "Empty", "Missing", "Shut", "A" }) {
            Paths paths;
            Paths unread;
            AddFolderFiles(folder / name, paths, unread);
            for (const std::string& path : paths) {
                listed += path + "\n";
            }
            for (const std::string& path : unread) {
                listed += "unread " + path + "\n";
            }
        }
        return listed;
    });
    ASSERT_TRUE(result.exitedNormally);
    // The listing's order within A is the file system's own.
    std::vector<std::string> lines;
    std::istringstream output(result.output);
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
    }
    // Sorting removes the dependence on listing order. Empty gives no line at all, since a folder
    // that was read and held nothing is not an unread one, whereas Closed is named although the
    // rest of A was read.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
        (Paths { folder / "A/a1", "unread " + folder / "A/Closed", "unread " + folder / "Missing",
            "unread " + folder / "Shut" }));
}

// A trailing slash and a link to a folder both count as a folder. A missing path counts as not a
// folder and is no error.
TEST_F(FolderWalkTest, FolderTestFollowsLinksAndCountsTheRestAsFiles)
{
    MakeFolder("D");
    MakeFile("f");
    ASSERT_EQ(symlink((folder / "D").c_str(), (folder / "linkToD").c_str()), 0);
    EXPECT_TRUE(IsFolder(folder / "D"));
    EXPECT_TRUE(IsFolder(folder / "D/"));
    EXPECT_TRUE(IsFolder(folder / "linkToD"));
    EXPECT_FALSE(IsFolder(folder / "f"));
    EXPECT_FALSE(IsFolder(folder / "missing"));
}

TEST_F(FolderWalkTest, DropOfAFileAndAFolderKeepsTheDropOrder)
{
    MakeFile("F");
    MakeFile(".profile");
    MakeFolder("D");
    MakeFile("D/d1");
    MakeFile("D/d2");
    SelectionList list;
    list.AppendDropped(folder / "F");
    list.AppendDropped(folder / "D");
    // A dot name dropped directly is kept, unlike one met inside a folder during a walk: the user
    // picked it by name.
    list.AppendDropped(folder / ".profile");
    const Paths paths(list.begin(), list.end());
    Paths expected { folder / "F" };
    const Paths inD = InListingOrder(folder / "D", { { "d1", { folder / "D/d1" } }, { "d2", { folder / "D/d2" } } });
    expected.insert(expected.end(), inD.begin(), inD.end());
    expected.push_back(folder / ".profile");
    EXPECT_EQ(paths, expected);
}

} // namespace
} // namespace vellora
