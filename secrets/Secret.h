#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vellora {

// The bytes of a password, a passphrase or a key. They live in memory of their own that is
// locked against swapping where the system allows, kept out of core dumps, and overwritten
// before it is given back, however the holder ends; growing copies into new such memory and
// wipes the old. Moved, never copied implicitly, so that each secret has one buffer.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view bytes);
    explicit Secret(std::span<const std::uint8_t> bytes);
    // size bytes of zero, to be filled in place (a derived key, a decrypted file key).
    static Secret OfSize(std::size_t size);

    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { Release(); }

    // A second buffer with the same bytes, where two holders need them (a job's own settings).
    [[nodiscard]] Secret Clone() const { return Secret(Bytes()); }

    std::string_view View() const { return { reinterpret_cast<const char*>(data), size }; }
    std::span<const std::uint8_t> Bytes() const { return { data, size }; }
    std::span<std::uint8_t> MutableBytes() { return { data, size }; }
    std::size_t Size() const { return size; }
    bool Empty() const { return size == 0; }

    void Append(char byte);
    void Append(std::string_view bytes);
    void RemoveLast();
    bool EndsWith(char byte) const { return size > 0 && data[size - 1] == static_cast<std::uint8_t>(byte); }
    // Replaces the bytes; the old ones are wiped first.
    void Assign(std::string_view bytes);
    // Overwrites every byte and empties the secret; the memory is given back.
    void Wipe() { Release(); }

    // Compares in a time that does not depend on where the bytes differ.
    bool operator==(const Secret& other) const;

private:
    void Reserve(std::size_t needed);
    void Release();

    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

} // namespace vellora
