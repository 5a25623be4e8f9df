#pragma once

#include <string>
#include <vector>

namespace vellora {

// The ordered paths on which the next file command works, in insertion order.
class SelectionList {
public:
    void Clear()
    {
        paths.clear();
        unreadFolders.clear();
    }
    void Append(std::string path) { paths.push_back(std::move(path)); }
    template <typename Predicate> void RemoveIf(Predicate removed) { std::erase_if(paths, removed); }
    bool IsEmpty() const { return paths.empty(); }
    std::size_t Size() const { return paths.size(); }

    // Appends the dropped item: a folder contributes every file beneath it.
    void AppendDropped(const std::string& path);
    // The folders beneath the dropped ones that could not be listed, in the order met.
    const std::vector<std::string>& UnreadFolders() const { return unreadFolders; }

    std::vector<std::string>::const_iterator begin() const { return paths.begin(); }
    std::vector<std::string>::const_iterator end() const { return paths.end(); }

private:
    std::vector<std::string> paths;
    std::vector<std::string> unreadFolders;
};

} // namespace vellora
