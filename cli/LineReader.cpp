#include "cli/LineReader.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace vellora {

namespace {

// Passes the result on for a line within the bound.
bool Within(const Secret& line, bool result)
{
    if (line.Size() > MaxLineLength) {
        throw LineTooLong();
    }
    return result;
}

} // namespace

LineTooLong::LineTooLong()
    : std::length_error("line too long")
{
}

bool ReadFirstLine(int fd, Secret& line)
{
    bool readAny = false;
    for (;;) {
        char byte = 0;
        const ssize_t count = read(fd, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw std::system_error(errno, std::generic_category());
        }
        if (count == 0) {
            return Within(line, readAny);
        }
        readAny = true;
        if (byte == '\n') {
            if (line.EndsWith('\r')) {
                line.RemoveLast();
            }
            return Within(line, true);
        }
        // One byte over the bound is kept, as it may be the "\r" of the line's ending.
        Within(line, true);
        line.Append(byte);
    }
}

} // namespace vellora
