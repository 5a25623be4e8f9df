/*
 * Scrambles or unscrambles a stream in whole blocks, however its pieces are cut. Take and Finish
 * both go through PassHead first, which puts out the head when encrypting and gathers and checks
 * it when decrypting. Body bytes then reach ReleaseBlock either straight from the input or through
 * the pending buffer, and Finish sends on the last, shorter block. Blocks must pass in order,
 * since they share one random stream.
 */
#include "files/VlxStreamCoder.h"

#include "cipher/BlockScrambler.h"

#include <algorithm>

namespace vellora {

std::unique_ptr<VlxStreamCoder> VlxStreamCoder::Encryption(std::string_view password, int localSeconds)
{
    std::unique_ptr<VlxStreamCoder> coder(new VlxStreamCoder(true, nullptr));
    coder->head = CipherFileHeader::Create(coder->stream, password, localSeconds).Serialize();
    return coder;
}

std::unique_ptr<VlxStreamCoder> VlxStreamCoder::Decryption(const Secret& password)
{
    return std::unique_ptr<VlxStreamCoder>(new VlxStreamCoder(false, &password));
}

VlxStreamCoder::VlxStreamCoder(bool encryption, const Secret* password)
    : encrypting(encryption)
    , transform(encryption ? ScrambleBlock : UnscrambleBlock)
    , checkPassword(password)
{
}

bool VlxStreamCoder::PassHead(std::span<const std::uint8_t>& input, std::vector<std::uint8_t>& released)
{
    if (headDone) {
        return true;
    }
    if (encrypting) {
        // Finish comes through here too, so encrypting an empty input still yields a head.
        released.insert(released.end(), head.begin(), head.end());
        headDone = true;
        return true;
    }
    const std::size_t taken = std::min(head.size() - headBytes, input.size());
    std::copy_n(input.begin(), taken, head.begin() + static_cast<std::ptrdiff_t>(headBytes));
    headBytes += taken;
    input = input.subspan(taken);
    if (headBytes < head.size()) {
        // The head is still incomplete, so this piece is used up and the loop in Take has nothing
        // to do.
        return true;
    }
    headDone = true;
    return CipherFileHeader::Parse(head).Check(stream, checkPassword->View());
}

bool VlxStreamCoder::Take(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& released)
{
    if (!PassHead(input, released)) {
        return false;
    }
    while (!input.empty()) {
        // Whole blocks go straight from the input; the rest waits for the bytes that complete it.
        if (pendingBytes == 0 && input.size() >= BlockSize) {
            ReleaseBlock(input.first(BlockSize), released);
            input = input.subspan(BlockSize);
            continue;
        }
        // With two pieces of 5000 bytes, the first leaves 904 pending; the second gives 3192 to
        // fill the block and leaves 1808.
        const std::size_t taken = std::min(BlockSize - pendingBytes, input.size());
        std::copy_n(input.begin(), taken, pending.begin() + static_cast<std::ptrdiff_t>(pendingBytes));
        pendingBytes += taken;
        input = input.subspan(taken);
        if (pendingBytes == BlockSize) {
            ReleaseBlock(pending, released);
            pendingBytes = 0;
        }
    }
    return true;
}

bool VlxStreamCoder::Finish(std::vector<std::uint8_t>& released)
{
    std::span<const std::uint8_t> nothing;
    // An input shorter than the head fails its check, as a file that short does.
    if (!PassHead(nothing, released) || !headDone) {
        return false;
    }
    if (pendingBytes > 0) {
        ReleaseBlock(std::span(pending).first(pendingBytes), released);
        pendingBytes = 0;
    }
    return true;
}

void VlxStreamCoder::ReleaseBlock(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& released)
{
    const std::size_t start = released.size();
    // Growing may move the buffer, so the output span is formed only afterwards.
    released.resize(start + block.size());
    transform(stream, block, std::span(released).subspan(start));
}

} // namespace vellora
