#include "cli/LineReader.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace vellora {

bool ReadFirstLine(int fd, Password& line)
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
            return readAny;
        }
        readAny = true;
        if (byte == '\n') {
            if (line.EndsWith('\r')) {
                line.RemoveLast();
            }
            return true;
        }
        line.Append(byte);
    }
}

} // namespace vellora
