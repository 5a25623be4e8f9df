#pragma once

#include "cipher/RandomStream.h"
#include "cipher/Secret.h"
#include "files/CipherFileHeader.h"
#include "files/StreamCoder.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace vellora {

// The .VLX format as a stream: the head, then the body scrambled block by block. It has nothing
// to authenticate, so each block is released as soon as it is whole.
class VlxStreamCoder : public StreamCoder {
public:
    // The head is seeded from the seconds (0 to 59) of the local time.
    static std::unique_ptr<VlxStreamCoder> Encryption(std::string_view password, int localSeconds);
    // The password must outlive the coder: the head is checked once its bytes have come.
    static std::unique_ptr<VlxStreamCoder> Decryption(const Secret& password);
    static std::unique_ptr<VlxStreamCoder> Decryption(Secret&& password) = delete;

    bool Take(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& released) override;
    bool Finish(std::vector<std::uint8_t>& released) override;

private:
    static constexpr std::size_t BlockSize = 4096;
    using BlockTransform = void (*)(RandomStream&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

    VlxStreamCoder(bool encryption, const Secret* password);

    // Writes the head, or gathers and checks it; false on another password.
    bool PassHead(std::span<const std::uint8_t>& input, std::vector<std::uint8_t>& released);
    void ReleaseBlock(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& released);

    // Encryption writes the head that decryption checks.
    bool encrypting;
    BlockTransform transform;
    const Secret* checkPassword;
    RandomStream stream;
    std::array<std::uint8_t, CipherFileHeader::Size> head {};
    std::size_t headBytes = 0;
    bool headDone = false;
    std::array<std::uint8_t, BlockSize> pending {};
    std::size_t pendingBytes = 0;
};

} // namespace vellora
