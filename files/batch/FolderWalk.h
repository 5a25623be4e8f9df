#pragma once

#include <string>
#include <vector>

namespace vellora {

// Whether the path names a folder (a link to a folder counts, as the user dropped it).
bool IsFolder(const std::string& path);

// Appends every file beneath the folder, pre-order in listing order, skipping dot-names and
// links to folders. A folder that cannot be listed (no access, or a path too long) contributes
// no file and is appended to unreadFolders, so that the user learns what was left out.
void AddFolderFiles(
    const std::string& folderPath, std::vector<std::string>& paths, std::vector<std::string>& unreadFolders);

} // namespace vellora
