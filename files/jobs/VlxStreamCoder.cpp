/*
 * Scrambles or unscrambles a `.VLX` stream in one pass, the head first and then the body in
 * chunks. The same random stream is handed to the head's making or check and then to each block in
 * turn, so the head has to be dealt with before the body.
 */
#include "files/jobs/VlxStreamCoder.h"

#include "cipher/BlockScrambler.h"

#include <algorithm>
#include <vector>

namespace vellora {
namespace {

constexpr std::size_t BlockSize = 4096;
// Whole blocks, so that every read but the last ends at a block's end.
constexpr std::size_t ChunkSize = 64 * BlockSize;

} // namespace

std::unique_ptr<VlxStreamCoder> VlxStreamCoder::Encryption(std::string_view password, int localSeconds)
{
    std::unique_ptr<VlxStreamCoder> coder(new VlxStreamCoder(true, nullptr));
    // Made here rather than in Run, so the password is not needed after this call.
    coder->head = CipherFileHeader::Create(coder->stream, password, localSeconds).Serialize();
    return coder;
}

std::unique_ptr<VlxStreamCoder> VlxStreamCoder::Decryption(const Secret& password)
{
    return std::unique_ptr<VlxStreamCoder>(new VlxStreamCoder(false, &password));
}

VlxStreamCoder::VlxStreamCoder(bool encryption, const Secret* password)
    : encrypting(encryption)
    , checkPassword(password)
{
}

bool VlxStreamCoder::Run(const StreamRead& read, const StreamWrite& write)
{
    if (encrypting) {
        write(head);
    } else if (read(head) < head.size() || !CipherFileHeader::Parse(head).Check(stream, checkPassword->View())) {
        // An input shorter than the head fails its check, as a file that short does.
        return false;
    }
    const auto transform = encrypting ? ScrambleBlock : UnscrambleBlock;
    std::vector<std::uint8_t> input(ChunkSize);
    std::vector<std::uint8_t> output(ChunkSize);
    for (;;) {
        const std::size_t count = read(input);
        // A read of 10000 bytes gives blocks of 4096, 4096 and 1808; only the input's last block
        // can be short.
        for (std::size_t offset = 0; offset < count; offset += BlockSize) {
            const std::size_t size = std::min(BlockSize, count - offset);
            transform(stream, std::span(input).subspan(offset, size), std::span(output).subspan(offset, size));
        }
        if (count > 0) {
            write(std::span(output).first(count));
        }
        // A body of exactly 262144 bytes fills the buffer, so the end shows only at the next read,
        // which gives 0 and writes nothing.
        if (count < input.size()) {
            return true;
        }
    }
}

} // namespace vellora
