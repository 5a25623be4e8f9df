#include "files/batch/FolderWalk.h"

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace vellora {
namespace {

enum class EntryKind { Folder, LinkToFolder, Other };

// The entry's type from its listing data, or from a status call where the file system leaves it out.
unsigned char TypeOf(const dirent& entry, const std::string& path)
{
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type;
    }
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0) {
        return DT_UNKNOWN;
    }
    return S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
}

EntryKind KindOf(const dirent& entry, const std::string& path)
{
    switch (TypeOf(entry, path)) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return IsFolder(path) ? EntryKind::LinkToFolder : EntryKind::Other;
    default:
        return EntryKind::Other;
    }
}

} // namespace

bool IsFolder(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void AddFolderFiles(
    const std::string& folderPath, std::vector<std::string>& paths, std::vector<std::string>& unreadFolders)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folderPath.c_str()), closedir);
    if (!listing) {
        unreadFolders.push_back(folderPath);
        return;
    }
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::string path = folderPath + "/" + entry->d_name;
        switch (KindOf(*entry, path)) {
        case EntryKind::Folder:
            AddFolderFiles(path, paths, unreadFolders);
            break;
        case EntryKind::LinkToFolder:
            // Not walked: a link back up the tree would never end, and a link elsewhere would
            // take in files the user did not drop.
            break;
        case EntryKind::Other:
            paths.push_back(std::move(path));
            break;
        }
    }
}

} // namespace vellora
