/*
 * Sets SIGXFSZ to ignored for the whole process, which exec preserves.
 */
#include "files/io/FileSizeLimit.h"

#include <csignal>

namespace vellora {

void FailWritesPastTheFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vellora
