#pragma once

#include <string>
#include <string_view>

namespace vellora {

// Password bytes that are overwritten when they are no longer needed. Neither copied nor moved,
// so that no second buffer holds them.
class Password {
public:
    Password();
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    ~Password() { Wipe(); }

    std::string_view View() const { return bytes; }
    void Append(char byte) { bytes.push_back(byte); }
    void RemoveLast() { bytes.pop_back(); }
    bool EndsWith(char byte) const { return bytes.ends_with(byte); }
    // Replaces the bytes with the given ones; the old ones are wiped first.
    void Assign(std::string_view replacement);

    // Overwrites every byte of the buffer and empties it.
    void Wipe();

private:
    std::string bytes;
};

} // namespace vellora
