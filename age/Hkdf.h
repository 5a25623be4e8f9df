#pragma once

#include "secrets/Secret.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vellora {

// HKDF-SHA-256 (RFC 5869): extract with the salt, then expand with the info to length bytes
// (at most 255 hashes). The age format derives each of its keys this way, 32 bytes long.
Secret DeriveHkdfSha256(std::span<const std::uint8_t> inputKey, std::span<const std::uint8_t> salt,
    std::string_view info, std::size_t length = 32);

} // namespace vellora
