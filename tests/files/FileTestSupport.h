#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellora::test {

// A folder of its own for one test, removed with everything in it afterwards. Others may enter it,
// so that a child running as an unprivileged user can work in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string path;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
// Bytes that vary from one position to the next, so that a permuted block shows.
std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed = 1);
bool Exists(const std::string& path);

struct ChildResult {
    bool exitedNormally = false;
    std::string output;
};

// Runs the body in a forked child, as the user nobody when this process is root, so that file
// permissions hold; returns what the body returned, or the text of what it threw.
ChildResult RunUnprivileged(const std::function<std::string()>& body);
// The user the child of RunUnprivileged runs as.
unsigned UnprivilegedUser();

} // namespace vellora::test
