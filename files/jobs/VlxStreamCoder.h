#pragma once

#include "cipher/RandomStream.h"
#include "files/format/CipherFileHeader.h"
#include "files/jobs/StreamCoder.h"
#include "secrets/Secret.h"

#include <array>
#include <memory>
#include <string_view>

namespace vellora {

// The .VLX format as a stream: the head, then the body scrambled block by block. It has nothing
// to authenticate, so the blocks are written as they are read.
class VlxStreamCoder : public StreamCoder {
public:
    // The head is seeded from the seconds (0 to 59) of the local time.
    static std::unique_ptr<VlxStreamCoder> Encryption(std::string_view password, int localSeconds);
    // The password must outlive the coder: the head is checked once it has been read.
    static std::unique_ptr<VlxStreamCoder> Decryption(const Secret& password);
    static std::unique_ptr<VlxStreamCoder> Decryption(Secret&& password) = delete;

    bool Run(const StreamRead& read, const StreamWrite& write) override;

private:
    VlxStreamCoder(bool encryption, const Secret* password);

    // Encryption writes the head that decryption checks.
    bool encrypting;
    const Secret* checkPassword;
    RandomStream stream;
    std::array<std::uint8_t, CipherFileHeader::Size> head {};
};

} // namespace vellora
