/*
 * Derives the socket and lock paths by which starts of the program find each other, and checks who
 * owns a folder or a connection. Find first settles on a private folder, then adds a file name
 * made from the display, so the same user with the same environment comes to the same paths.
 */
#include "shell/InstanceAddress.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vellora {
namespace {

// An unset variable reads as an empty string, so that callers treat both alike.
std::string Value(const InstanceAddress::Environment& environment, const char* name)
{
    const char* value = environment(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The display the window shows on, as a part of a file name: a Wayland socket's own name, else
// the X display, else the platform (offscreen in tests).
std::string DisplayName(const InstanceAddress::Environment& environment)
{
    std::string display = Value(environment, "WAYLAND_DISPLAY");
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name: "/run/user/1000/wayland-0" and "wayland-0" both give "wayland-0".
    display = display.substr(display.find_last_of('/') + 1);
    if (display.empty()) {
        display = Value(environment, "DISPLAY");
    }
    if (display.empty()) {
        display = Value(environment, "QT_QPA_PLATFORM");
    }
    constexpr std::size_t Longest = 48;
    display.resize(std::min(display.size(), Longest));
    for (char& c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == '_';
        // The X display ":0" becomes "_0". No slash is left, so the name cannot lead out of the
        // folder.
        c = plain ? c : '_';
    }
    return display;
}

std::optional<std::string> PrivateFolder(const InstanceAddress::Environment& environment, const std::string& root)
{
    const std::string runtime = Value(environment, "XDG_RUNTIME_DIR");
    if (runtime.starts_with('/') && InstanceAddress::IsPrivateFolder(runtime)) {
        return runtime;
    }
    // With root /tmp and user id 1000 this is /tmp/vellora-1000. An earlier start may have made
    // it, so EEXIST is no failure yet.
    const std::string own = root + "/vellora-" + std::to_string(getuid());
    // Made by someone else first, it fails the check below, and is never used.
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    if (!InstanceAddress::IsPrivateFolder(own)) {
        return std::nullopt;
    }
    return own;
}

} // namespace

std::optional<InstanceAddress> InstanceAddress::Find(const Environment& environment, const std::string& temporaryRoot)
{
    const std::optional<std::string> folder = PrivateFolder(environment, temporaryRoot);
    if (!folder) {
        return std::nullopt;
    }
    InstanceAddress address;
    address.socketPath = *folder + "/vellora-" + DisplayName(environment) + ".socket";
    address.lockPath = address.socketPath + ".lock";
    // The limit holds for socket addresses alone; the longer lock path is opened as an ordinary
    // file.
    if (address.socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
        return std::nullopt;
    }
    return address;
}

bool InstanceAddress::IsPrivateFolder(const std::string& path)
{
    struct stat status { };
    // lstat does not follow a link, so a link to a folder is no folder here. Mode 0700 passes,
    // 0750 fails on the group's bits.
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid()
        && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool InstanceAddress::PeerIsThisUser(int socket)
{
    // The kernel fills in these credentials, not the peer. A failed call counts as another user.
    ucred peer {};
    socklen_t size = sizeof(peer);
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer)
        && peer.uid == getuid();
}

} // namespace vellora
