/*
 * Adds one dropped path to the list, sending folders through AddFolderFiles with both member
 * vectors.
 */
#include "files/batch/SelectionList.h"

#include "files/batch/FolderWalk.h"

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
