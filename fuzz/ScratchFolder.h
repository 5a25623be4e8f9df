#pragma once

#include "files/jobs/ProgressSink.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vellora::fuzz {

// A temporary folder of the fuzzer's own, made once per process and emptied between inputs.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string PathOf(std::string_view name) const;
    void Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;
    // Every entry by name with its bytes (a folder's bytes are empty), hidden ones included.
    std::map<std::string, std::string> Contents() const;
    void Empty() const;

private:
    std::string path;
};

// The jobs' progress goes nowhere.
class DiscardedProgress : public ProgressSink {
public:
    void SetRange(int, int) override { }
    void SetPosition(std::int64_t) override { }
};

} // namespace vellora::fuzz
