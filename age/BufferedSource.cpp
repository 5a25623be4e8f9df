/*
 * Holds bytes read ahead of the caller in one buffer, between start and end. Peek and ReadLine go
 * through Fill, which tops the buffer up; Read drains what is held, then goes to the source
 * directly. All of them share the ended flag, and once it is set the source is not read again.
 */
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
    // After the end of the source a request for more than is held returns here, and the caller
    // makes do with what there is.
    if (ended || end - start >= count) {
        return;
    }
    // What is held moves to the front, and the buffer grows only for a longer look ahead: its
    // bytes are read into where they lie, never cleared first.
    if (start > 0) {
        std::memmove(buffer.data(), buffer.data() + start, end - start);
        end -= start;
        start = 0;
    }
    if (buffer.size() < std::max(count, ReadAhead)) {
        buffer.resize(std::max(count, ReadAhead));
    }
    while (!ended && end < count) {
        const std::size_t wanted = buffer.size() - end;
        const std::size_t read = source.Read(std::span(buffer).subspan(end));
        end += read;
        // A source fills the buffer it is given unless it has ended, so a short read is the end.
        // When the data stops exactly at the buffer's edge, it takes one more read, of zero bytes,
        // to find out.
        ended = read < wanted;
    }
}

// The span points into the buffer: the next call that fills it may move or reallocate the bytes,
// so use the span before then.
std::span<const std::uint8_t> BufferedSource::Peek(std::size_t count)
{
    Fill(count);
    return std::span<const std::uint8_t>(buffer).subspan(start, std::min(count, end - start));
}

std::size_t BufferedSource::Read(std::span<std::uint8_t> out)
{
    std::size_t done = std::min(out.size(), end - start);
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
        // Each pass looks up to 64 KiB further, and scanned spares the bytes already searched. It
        // counts from the start of the held bytes, so it stays right when Fill moves them.
        const std::span<const std::uint8_t> ahead = Peek(std::min(maxLength, scanned + ReadAhead));
        const auto feed = std::find(ahead.begin() + static_cast<std::ptrdiff_t>(scanned), ahead.end(), '\n');
        const bool found = feed != ahead.end();
        const std::size_t length = found ? static_cast<std::size_t>(feed - ahead.begin()) + 1 : ahead.size();
        // A length equal to scanned means that Peek brought nothing new: the source has ended.
        // What was read is consumed even without a line feed.
        if (found || length >= maxLength || length == scanned) {
            line.assign(reinterpret_cast<const char*>(ahead.data()), length);
            start += length;
            return found;
        }
        scanned = length;
    }
}

} // namespace vellora
