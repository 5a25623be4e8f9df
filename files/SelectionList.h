#pragma once

#include <string>
#include <vector>

namespace vellora {

// The ordered paths on which the next file command works, in insertion order.
class SelectionList {
public:
    void Clear() { paths.clear(); }
    void Append(std::string path) { paths.push_back(std::move(path)); }
    bool IsEmpty() const { return paths.empty(); }
    std::size_t Size() const { return paths.size(); }

    // Appends the dropped item: a folder contributes every file beneath it.
    void AppendDropped(const std::string& path);

    std::vector<std::string>::const_iterator begin() const { return paths.begin(); }
    std::vector<std::string>::const_iterator end() const { return paths.end(); }

private:
    std::vector<std::string> paths;
};

} // namespace vellora
