#include "files/io/LeftoverFiles.h"

#include "files/io/FileError.h"
#include "files/io/ShredFile.h"

#include <atomic>
#include <charconv>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <unistd.h>

namespace vellora {
namespace {

constexpr std::string_view OutputPrefix = ".vellora-unfinished-";
constexpr std::string_view ShreddingPrefix = ".vellora-shredding-";

// When the process started, in clock ticks since the machine booted, so that a later process
// given the same number is not taken for it; nullopt when no such process runs.
std::optional<unsigned long long> StartOf(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // The command's name, in parentheses, may hold spaces and parentheses itself.
    const std::size_t afterName = line.rfind(')');
    if (afterName == std::string::npos) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(line).substr(afterName + 1);
    // The start time is the 22nd field; the state after the name is the 3rd.
    for (int field = 3; field < 22; ++field) {
        const std::size_t space = rest.find(' ', 1);
        if (space == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(space);
    }
    rest.remove_prefix(1);
    unsigned long long start = 0;
    if (std::from_chars(rest.data(), rest.data() + rest.size(), start).ec != std::errc()) {
        return std::nullopt;
    }
    return start;
}

std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return "localhost";
    }
    return name;
}

// "<host>-<pid>-<start>-", naming this process wherever the folder is shared with other machines;
// made again in a child that fork made, which is a process of its own.
std::string ProcessTag()
{
    static std::mutex mutex;
    static pid_t taggedProcess = 0;
    static std::string tag;
    const std::scoped_lock lock(mutex);
    if (taggedProcess != getpid()) {
        taggedProcess = getpid();
        const std::string pid = std::to_string(taggedProcess);
        tag = HostName() + "-" + pid + "-" + std::to_string(StartOf(pid).value_or(0)) + "-";
    }
    return tag;
}

struct Owner {
    std::string host;
    std::string pid;
    std::string start;
};

// Reads "<host>-<pid>-<start>-<count>" from the right, as the host's name may hold '-'.
std::optional<Owner> OwnerOf(std::string_view tagged)
{
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        const std::size_t dash = tagged.rfind('-');
        if (dash == std::string_view::npos) {
            return std::nullopt;
        }
        part = tagged.substr(dash + 1);
        tagged = tagged.substr(0, dash);
    }
    return Owner { std::string(tagged), std::string(parts[2]), std::string(parts[1]) };
}

bool Abandoned(const Owner& owner)
{
    static const std::string host = HostName();
    if (owner.host != host || owner.pid.empty() || owner.pid.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const std::optional<unsigned long long> start = StartOf(owner.pid);
    return !start || std::to_string(*start) != owner.start;
}

} // namespace

std::string LeftoverFiles::NextName(Kind kind, const std::string& folder)
{
    static std::atomic<unsigned long long> given = 0;
    const std::string_view prefix = kind == Kind::Output ? OutputPrefix : ShreddingPrefix;
    return folder + "/" + std::string(prefix) + ProcessTag() + std::to_string(given++);
}

void LeftoverFiles::TidyFolder(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> tidied;
    {
        const std::scoped_lock lock(mutex);
        if (!tidied.insert(folder).second) {
            return;
        }
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(folder.c_str()), closedir);
    if (!entries) {
        return;
    }
    while (const dirent* entry = readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        const bool output = name.starts_with(OutputPrefix);
        if (!output && !name.starts_with(ShreddingPrefix)) {
            continue;
        }
        const std::optional<Owner> owner = OwnerOf(name.substr((output ? OutputPrefix : ShreddingPrefix).size()));
        if (!owner || !Abandoned(*owner)) {
            continue;
        }
        const std::string path = folder + "/" + std::string(name);
        if (output) {
            unlink(path.c_str());
            continue;
        }
        // Tidying is no job of the user's: a leftover that cannot be shredded now is tried again next time.
        try {
            static_cast<void>(ShredFile(path));
        } catch (const FileError&) {
        }
    }
}

} // namespace vellora
