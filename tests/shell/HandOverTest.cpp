/*
 * Tests the parts of the hand-over that need no event loop: finding the socket address, holding
 * the lock, encoding and decoding the message, and sending it. Addresses are looked up through a
 * made-up environment and a scratch root, so the real runtime folder is not touched. Messages are
 * tried whole, cut short and malformed. For the client, plain sockets bound by the test play the
 * window: absent, left behind, silent or answering.
 */
#include "shell/HandOverClient.h"
#include "shell/HandOverMessage.h"
#include "shell/InstanceAddress.h"
#include "shell/InstanceLock.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

using namespace vellora;
namespace fs = std::filesystem;

namespace {

using Variables = std::map<std::string, std::string>;

InstanceAddress::Environment EnvironmentOf(const Variables& variables)
{
    // The map is captured by value, so callers may pass a temporary. The returned pointers point
    // into that copy and last as long as the function object; an unset name gives null, as getenv
    // does.
    return [variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found != variables.end() ? found->second.c_str() : nullptr;
    };
}

// A scratch folder under the temporary folder, closed to others as a runtime folder is.
class HandOverTest : public testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    HandOverTest()
        : folder(fs::temp_directory_path() / ("vellora-hand-over-" + std::to_string(getpid())))
    {
        fs::create_directories(folder);
        // The mode given at creation depends on the umask, so it is set outright. Tests that use
        // this folder as the runtime folder need it private.
        chmod(folder.c_str(), 0700);
    }
    ~HandOverTest() override { fs::remove_all(folder); }

    // The private folder expected under a root when no runtime folder is usable: for root /tmp and
    // user id 1000 it is /tmp/vellora-1000.
    std::string Own(const std::string& root) const { return root + "/vellora-" + std::to_string(getuid()); }

    fs::path folder;
};

// One row: the variables that describe a display, and the socket file name they must lead to.
struct DisplayCase {
    const char* name;
    Variables display;
    std::string socketName;
};

// Found by googletest through the argument's type; failures then print the row's name instead of
// its raw bytes.
void PrintTo(const DisplayCase& row, std::ostream* out)
{
    *out << row.name;
}

class InstanceDisplayTest : public HandOverTest, public testing::WithParamInterface<DisplayCase> { };

// One socket a display, named so that any display's name is a plain file name.
TEST_P(InstanceDisplayTest, NamesTheSocketAfterTheDisplay)
{
    Variables variables = GetParam().display;
    // Added to every row, so the socket is expected directly in the scratch folder and only its
    // name varies.
    variables["XDG_RUNTIME_DIR"] = folder.string();
    const std::optional<InstanceAddress> address = InstanceAddress::Find(EnvironmentOf(variables), folder.string());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->socketPath, (folder / GetParam().socketName).string());
    EXPECT_EQ(address->lockPath, address->socketPath + ".lock");
}

// Characters that do not suit a file name become '_', byte by byte: in the last row the slash
// after "y" and the three bytes of the next character give four underscores. WaylandByPath shows
// that only the last part of a path is used, and that WAYLAND_DISPLAY goes before DISPLAY.
INSTANTIATE_TEST_SUITE_P(Displays, InstanceDisplayTest,
    testing::Values(DisplayCase { "Wayland", { { "WAYLAND_DISPLAY", "wayland-1" } }, "vellora-wayland-1.socket" },
        DisplayCase { "WaylandByPath", { { "WAYLAND_DISPLAY", "/run/user/7/wayland-0" }, { "DISPLAY", ":1" } },
            "vellora-wayland-0.socket" },
        DisplayCase { "X", { { "DISPLAY", ":0" } }, "vellora-_0.socket" },
        DisplayCase { "XOverTheNetwork", { { "DISPLAY", "localhost:10.0" } }, "vellora-localhost_10.0.socket" },
        DisplayCase { "PlatformOnly", { { "QT_QPA_PLATFORM", "offscreen" } }, "vellora-offscreen.socket" },
        DisplayCase { "OddCharacters", { { "DISPLAY", "../x y/\xE6\x97\xA5" } }, "vellora-.._x_y____.socket" }),
    [](const testing::TestParamInfo<DisplayCase>& row) { return std::string(row.param.name); });

TEST_F(HandOverTest, WithoutARuntimeFolderMakesAPrivateOneUnderTheRoot)
{
    const std::optional<InstanceAddress> address
        = InstanceAddress::Find(EnvironmentOf({ { "DISPLAY", ":0" } }), folder.string());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->socketPath, Own(folder.string()) + "/vellora-_0.socket");
    // lstat does not follow links, so a link to a folder would fail the check for a directory.
    struct stat status { };
    ASSERT_EQ(lstat(Own(folder.string()).c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Found again as it is.
    EXPECT_TRUE(InstanceAddress::Find(EnvironmentOf({ { "DISPLAY", ":0" } }), folder.string()));
}

TEST_F(HandOverTest, RuntimeFolderOpenToOthersOrRelativeIsPassedOver)
{
    fs::create_directories(folder / "open");
    chmod((folder / "open").c_str(), 0755);
    // One folder is absolute but has mode 0755, the other is a relative path. Both must lead to
    // the private folder under the root, which the second pass finds already made.
    for (const std::string& runtime : { (folder / "open").string(), std::string("relative/run") }) {
        const std::optional<InstanceAddress> address = InstanceAddress::Find(
            EnvironmentOf({ { "XDG_RUNTIME_DIR", runtime }, { "DISPLAY", ":0" } }), folder.string());
        ASSERT_TRUE(address) << runtime;
        EXPECT_EQ(address->socketPath, Own(folder.string()) + "/vellora-_0.socket") << runtime;
    }
}

// Someone who made the folder's name first, as a link or as a folder others may enter, never gets
// the files: there is then no hand-over, and the window opens as before.
TEST_F(HandOverTest, FolderUnderTheRootThatIsNotPrivateIsRefused)
{
    const std::string own = Own(folder.string());
    fs::create_directories(folder / "elsewhere");
    // The link's target belongs to the same user, so it is the link itself that has to be refused.
    fs::create_directory_symlink(folder / "elsewhere", own);
    EXPECT_FALSE(InstanceAddress::Find(EnvironmentOf({}), folder.string()));
    // Removes the link, not the folder it points to, and frees the name for the next step.
    fs::remove(own);

    fs::create_directory(own);
    // Access for the group alone is enough to be refused.
    chmod(own.c_str(), 0770);
    EXPECT_FALSE(InstanceAddress::Find(EnvironmentOf({}), folder.string()));
    // The same folder is accepted once its mode is 0700, which shows that the refusal above was
    // due to the mode.
    chmod(own.c_str(), 0700);
    EXPECT_TRUE(InstanceAddress::Find(EnvironmentOf({}), folder.string()));

    if (geteuid() != 0) {
        GTEST_SKIP() << "giving the folder to another user takes root";
    }
    // Group -1 leaves the group as it is. The mode stays 0700 too, so only the owner is wrong in
    // the last check.
    ASSERT_EQ(chown(own.c_str(), test::UnprivilegedUser(), static_cast<gid_t>(-1)), 0);
    EXPECT_FALSE(InstanceAddress::Find(EnvironmentOf({}), folder.string()));
}

TEST_F(HandOverTest, SocketPathTooLongForTheSystemGivesNoAddress)
{
    // A Unix socket address holds about a hundred bytes of path, 108 on Linux. The 100 letters
    // together with the scratch folder and the socket's name go beyond that.
    const fs::path deep = folder / std::string(100, 'd');
    fs::create_directories(deep);
    // The folder is private, so its mode cannot be the reason for the refusal.
    chmod(deep.c_str(), 0700);
    EXPECT_FALSE(InstanceAddress::Find(EnvironmentOf({ { "XDG_RUNTIME_DIR", deep.string() } }), folder.string()));
}

TEST_F(HandOverTest, LockIsHeldUntilReleased)
{
    const std::string path = (folder / "lock").string();
    std::optional<InstanceLock> first = InstanceLock::Take(path, std::chrono::milliseconds(0));
    ASSERT_TRUE(first);
    // Another process cannot take it while it is held; flock locks of one process's own
    // descriptors would not show that.
    EXPECT_EQ(test::RunInChild([&] {
        return InstanceLock::Take(path, std::chrono::milliseconds(100)) ? "taken" : "refused";
    }).output,
        "refused");
    first->Release();
    // The same attempt in a child now succeeds, so the refusal came from the held lock and not
    // from the path.
    EXPECT_EQ(test::RunInChild([&] {
        return InstanceLock::Take(path, std::chrono::milliseconds(100)) ? "taken" : "refused";
    }).output,
        "taken");
}

HandOver Sample()
{
    // A space, a line break and non-ASCII names are in the paths because the message must carry
    // them unchanged; a format that split paths at line ends would break the second one.
    return { FileCommand::Shred, { "/a b/c.txt", "/line\nbreak", "/日本語/ファイル.VLX" }, "token-123_abc" };
}

TEST(HandOverMessage, RoundTripsEveryCommandAndPath)
{
    const std::array<std::optional<FileCommand>, 4> commands { std::nullopt, FileCommand::Encrypt, FileCommand::Decrypt,
        FileCommand::Shred };
    for (const std::optional<FileCommand> command : commands) {
        // No paths at all is a valid message too, with or without a command, so four commands and
        // two path lists give eight round trips.
        for (const std::vector<std::string>& paths : { std::vector<std::string> {}, Sample().paths }) {
            HandOver decoded;
            const std::string message = HandOverMessage::Encode({ command, paths, "t" });
            ASSERT_EQ(HandOverMessage::Decode(message, decoded), HandOverMessage::Status::Complete);
            EXPECT_EQ(decoded.command, command);
            EXPECT_EQ(decoded.paths, paths);
            EXPECT_EQ(decoded.activationToken, "t");
        }
    }
}

TEST(HandOverMessage, EveryPartOfAMessageIsIncompleteAndNothingIsTakenFromIt)
{
    const std::string message = HandOverMessage::Encode(Sample());
    // Tries each prefix from no bytes up to one byte short of the whole. A reader depends on
    // Incomplete to go on reading, so a cut inside the head must not be taken for an invalid
    // message.
    for (std::size_t size = 0; size < message.size(); ++size) {
        HandOver decoded;
        ASSERT_EQ(HandOverMessage::Decode(std::string_view(message).substr(0, size), decoded),
            HandOverMessage::Status::Incomplete)
            << size;
        EXPECT_TRUE(decoded.paths.empty());
    }
}

// One malformed message; its name becomes part of the test's name, so it has to consist of
// letters, digits or underscores.
struct InvalidCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const InvalidCase& row, std::ostream* out)
{
    *out << row.name;
}

// Puts a correct head before any body: version, the body's size in bytes, a line end. A body of
// two NULs gives "vellora-hand-over/1 2", a line end and the two NULs, so only the body can be at
// fault.
std::string Framed(const std::string& body)
{
    return "vellora-hand-over/1 " + std::to_string(body.size()) + "\n" + body;
}

class InvalidHandOverTest : public testing::TestWithParam<InvalidCase> { };

TEST_P(InvalidHandOverTest, IsRefusedWhole)
{
    HandOver decoded;
    EXPECT_EQ(HandOverMessage::Decode(GetParam().bytes, decoded), HandOverMessage::Status::Invalid);
    // Nothing may be left in the output, even where the fault comes late in the message.
    EXPECT_TRUE(decoded.paths.empty());
}

// A body is the command, the token and then the paths, each closed by a NUL; an empty first field
// means no command. Framed bodies are built with explicit lengths, since a plain literal would end
// at its first NUL: "--format", two NULs, "/a" and a NUL make 13 bytes. HeadWithoutEnd must be
// invalid, not incomplete, or a reader would wait for a line end that never comes.
INSTANTIATE_TEST_SUITE_P(Messages, InvalidHandOverTest,
    testing::Values(InvalidCase { "OtherHead", "GET / HTTP/1.1\r\n" },
        InvalidCase { "OtherVersion", "vellora-hand-over/2 3\n\0\0\0" },
        InvalidCase { "HeadWithoutEnd", std::string("vellora-hand-over/1 ") + std::string(40, '1') },
        InvalidCase { "SizeBeyondTheLimit", "vellora-hand-over/1 99999999\n" },
        InvalidCase { "SizeNotANumber", "vellora-hand-over/1 x\n" },
        InvalidCase { "BytesAfterTheMessage", Framed(std::string("\0\0", 2)) + "more" },
        InvalidCase { "FieldWithoutItsNul", Framed(std::string("\0\0/a", 4)) },
        InvalidCase { "NoToken", Framed(std::string("\0", 1)) },
        InvalidCase { "UnknownCommand", Framed(std::string("--format\0\0/a\0", 13)) },
        InvalidCase { "RelativePath", Framed(std::string("\0\0a.txt\0", 8)) },
        InvalidCase { "EmptyPath", Framed(std::string("\0\0\0", 3)) },
        InvalidCase { "TokenWithASpace", Framed(std::string("\0a b\0", 5)) }),
    [](const testing::TestParamInfo<InvalidCase>& row) { return std::string(row.param.name); });

// A socket bound at the path; closed, it is what a killed window leaves behind.
int Bound(const std::string& path)
{
    // The caller owns the returned descriptor and closes it; -1 means that the bind failed and
    // nothing is left open.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copies no terminator: the zeroed address provides it, as long as the path is shorter than
    // sun_path.
    std::memcpy(address.sun_path, path.data(), path.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(HandOverTest, NoSocketOrOneLeftByAKilledWindowMeansNoWindow)
{
    const std::string path = (folder / "window.socket").string();
    const auto patience = std::chrono::seconds(5);
    // Here the file does not exist at all; after the close below it exists but nobody listens. The
    // client must report both alike.
    EXPECT_EQ(HandOverClient::Send(path, Sample(), patience), HandOverClient::Result::NoWindow);
    const int left = Bound(path);
    ASSERT_GE(left, 0);
    close(left);
    EXPECT_EQ(HandOverClient::Send(path, Sample(), patience), HandOverClient::Result::NoWindow);
}

TEST_F(HandOverTest, ListenerThatDoesNotAnswerIsLeftAfterThePatience)
{
    const std::string path = (folder / "window.socket").string();
    const int listener = Bound(path);
    ASSERT_GE(listener, 0);
    // The kernel completes connections into the backlog without an accept, so the client can
    // connect here and then waits in vain for an answer.
    ASSERT_EQ(listen(listener, 4), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(HandOverClient::Send(path, Sample(), std::chrono::milliseconds(200)), HandOverClient::Result::Unanswered);
    // The bound is far above the 200 milliseconds of patience, so a slow machine passes while a
    // client that hangs does not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    close(listener);
}

TEST_F(HandOverTest, AcknowledgedMessageIsDeliveredAsSent)
{
    const std::string path = (folder / "window.socket").string();
    const int listener = Bound(path);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(listen(listener, 4), 0);
    std::string received;
    // Plays the window on a second thread, because Send blocks this one until the acknowledgement
    // comes.
    std::thread window([&] {
        const int connection = accept(listener, nullptr, nullptr);
        const std::string expected = HandOverMessage::Encode(Sample());
        char buffer[4096];
        ssize_t count = 0;
        // A stream may hand the message over in pieces, so reading goes on until the expected size
        // is there. It also stops when read gives 0 at the end of the stream or -1 on an error.
        while (received.size() < expected.size() && (count = read(connection, buffer, sizeof(buffer))) > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
        }
        (void)!write(connection, &HandOverMessage::Acknowledgement, 1);
        close(connection);
    });
    EXPECT_EQ(HandOverClient::Send(path, Sample(), std::chrono::seconds(10)), HandOverClient::Result::Delivered);
    // Once the thread has ended, its received bytes can be compared below without a data race.
    window.join();
    close(listener);
    EXPECT_EQ(received, HandOverMessage::Encode(Sample()));
}

} // namespace
