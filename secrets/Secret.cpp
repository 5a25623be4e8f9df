#include "secrets/Secret.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace vellora {
namespace {

// Room for a typed password without growing, so that typing leaves no copies behind.
constexpr std::size_t MinimumCapacity = 256;

std::uint8_t* AllocateGuarded(std::size_t capacity)
{
    // sodium_init is safe to call again and from several threads at once.
    if (sodium_init() < 0) {
        throw std::bad_alloc();
    }
    // Guard pages around it, locked where the limit of locked memory allows, wiped when freed.
    void* memory = sodium_malloc(capacity);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
#ifdef MADV_DONTDUMP
    // sodium_malloc's block is page-aligned from its guard page on; the pages it spans stay out
    // of a core dump whatever the process's setting.
    const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory) & ~(pageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(memory) + capacity + pageSize - 1) & ~(pageSize - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTDUMP);
#endif
    return static_cast<std::uint8_t*>(memory);
}

} // namespace

Secret::Secret(std::string_view bytes)
{
    Append(bytes);
}

Secret::Secret(std::span<const std::uint8_t> bytes)
    : Secret(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
{
}

Secret Secret::OfSize(std::size_t size)
{
    Secret secret;
    secret.Reserve(size);
    // No memory is reserved for no bytes, and memset takes no null pointer even for none.
    if (size > 0) {
        std::memset(secret.data, 0, size);
    }
    secret.size = size;
    return secret;
}

Secret::Secret(Secret&& other) noexcept
    : data(std::exchange(other.data, nullptr))
    , size(std::exchange(other.size, 0))
    , capacity(std::exchange(other.capacity, 0))
{
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this != &other) {
        Release();
        data = std::exchange(other.data, nullptr);
        size = std::exchange(other.size, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

void Secret::Reserve(std::size_t needed)
{
    if (needed <= capacity) {
        return;
    }
    const std::size_t grown = std::max({ needed, 2 * capacity, MinimumCapacity });
    std::uint8_t* larger = AllocateGuarded(grown);
    if (size > 0) {
        std::memcpy(larger, data, size);
    }
    const std::size_t kept = size;
    Release();
    data = larger;
    size = kept;
    capacity = grown;
}

void Secret::Append(char byte)
{
    Reserve(size + 1);
    data[size++] = static_cast<std::uint8_t>(byte);
}

void Secret::Append(std::string_view bytes)
{
    if (bytes.empty()) {
        return;
    }
    Reserve(size + bytes.size());
    std::memcpy(data + size, bytes.data(), bytes.size());
    size += bytes.size();
}

void Secret::RemoveLast()
{
    if (size > 0) {
        sodium_memzero(data + --size, 1);
    }
}

void Secret::Assign(std::string_view bytes)
{
    if (bytes.size() <= capacity) {
        sodium_memzero(data, capacity);
        size = 0;
    } else {
        Release();
    }
    Append(bytes);
}

bool Secret::operator==(const Secret& other) const
{
    return size == other.size && (size == 0 || sodium_memcmp(data, other.data, size) == 0);
}

void Secret::Release()
{
    // sodium_free overwrites the whole block before unlocking and unmapping it.
    if (data != nullptr) {
        sodium_free(data);
    }
    data = nullptr;
    size = 0;
    capacity = 0;
}

} // namespace vellora
