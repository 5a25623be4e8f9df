/*
 * Expands a dropped folder into its files; any other path is appended as given.
 */
#include "files/SelectionList.h"

#include "files/FolderWalk.h"

namespace vellora {

void SelectionList::AppendDropped(const std::string& path)
{
    if (IsFolder(path)) {
        AddFolderFiles(path, paths, unreadFolders);
    } else {
        paths.push_back(path);
    }
}

} // namespace vellora
