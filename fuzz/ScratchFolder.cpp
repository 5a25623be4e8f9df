/*
 * Gives a fuzzer a private folder on disk, so that file jobs run on real files. The constructor
 * makes it and stores its path, on which the other methods build, and the destructor removes it
 * with its contents. A run empties the folder, writes its input, and afterwards looks at single
 * files or at a snapshot of them all.
 */
#include "fuzz/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace vellora::fuzz {

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vellora-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the path is taken from the pattern only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, which in a destructor
    // would end the process.
    std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::PathOf(std::string_view name) const
{
    return path + "/" + std::string(name);
}

void ScratchFolder::Write(std::string_view name, std::string_view bytes) const
{
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out a failed write here; a failed open shows in the same test.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + PathOf(name));
    }
}

std::string ScratchFolder::Read(std::string_view name) const
{
    std::ifstream in(PathOf(name), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::map<std::string, std::string> ScratchFolder::Contents() const
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::string name = entry.path().filename().string();
        contents[name] = entry.is_regular_file() ? Read(name) : std::string();
    }
    return contents;
}

void ScratchFolder::Empty() const
{
    // Only the entries go, so the stored path stays valid.
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        std::filesystem::remove_all(entry.path());
    }
}

} // namespace vellora::fuzz
