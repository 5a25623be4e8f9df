#include "age/BufferedSource.h"

#include <algorithm>
#include <cstring>

namespace vellora {
namespace {

constexpr std::size_t ReadAhead = 64 * 1024;

} // namespace

BufferedSource::BufferedSource(ByteSource& unbuffered)
    : source(unbuffered)
{
}

void BufferedSource::Fill(std::size_t count)
{
    if (start > 0 && (start == buffer.size() || start >= ReadAhead)) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
        start = 0;
    }
    while (!ended && buffer.size() - start < count) {
        const std::size_t held = buffer.size();
        const std::size_t wanted = std::max(ReadAhead, count - (held - start));
        buffer.resize(held + wanted);
        const std::size_t read = source.Read(std::span(buffer).subspan(held));
        buffer.resize(held + read);
        ended = read < wanted;
    }
}

std::span<const std::uint8_t> BufferedSource::Peek(std::size_t count)
{
    Fill(count);
    return std::span<const std::uint8_t>(buffer).subspan(start, std::min(count, buffer.size() - start));
}

std::size_t BufferedSource::Read(std::span<std::uint8_t> out)
{
    std::size_t done = std::min(out.size(), buffer.size() - start);
    if (done > 0) {
        std::memcpy(out.data(), buffer.data() + start, done);
        start += done;
    }
    // The rest comes straight from the source, without a copy through the buffer.
    while (done < out.size() && !ended) {
        const std::size_t wanted = out.size() - done;
        const std::size_t read = source.Read(out.subspan(done));
        ended = read < wanted;
        done += read;
    }
    return done;
}

bool BufferedSource::ReadLine(std::string& line, std::size_t maxLength)
{
    line.clear();
    for (std::size_t scanned = 0;;) {
        const std::span<const std::uint8_t> ahead = Peek(std::min(maxLength, scanned + ReadAhead));
        const auto feed = std::find(ahead.begin() + static_cast<std::ptrdiff_t>(scanned), ahead.end(), '\n');
        const bool found = feed != ahead.end();
        const std::size_t length = found ? static_cast<std::size_t>(feed - ahead.begin()) + 1 : ahead.size();
        if (found || length >= maxLength || length == scanned) {
            line.assign(reinterpret_cast<const char*>(ahead.data()), length);
            start += length;
            return found;
        }
        scanned = length;
    }
}

} // namespace vellora
