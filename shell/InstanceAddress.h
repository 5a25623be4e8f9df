#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vellora {

// Where the window that is open listens for the files of a later start of the program: a socket
// in a folder that only the user can enter, one socket per display, so that a start on another
// display opens a window there. Qt-free: a later start looks here before the toolkit starts.
struct InstanceAddress {
    std::string socketPath;
    // Held while a start asks the socket and, finding no window, takes it over, so that two
    // starts at once never both take it.
    std::string lockPath;

    using Environment = std::function<const char*(const char* name)>;

    // $XDG_RUNTIME_DIR when it is the user's private folder, else the folder vellora-UID under
    // temporaryRoot, made private or checked to be: a folder, not a link, owned by the user and
    // open to nobody else. Nothing when neither holds, or the socket's path would be too long.
    static std::optional<InstanceAddress> Find(
        const Environment& environment, const std::string& temporaryRoot = "/tmp");

    // Whether the folder is the user's own, not a link, and closed to group and others.
    static bool IsPrivateFolder(const std::string& path);

    // Whether the process at the other end of a connected local socket runs as this user.
    static bool PeerIsThisUser(int socket);
};

} // namespace vellora
