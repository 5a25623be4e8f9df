#include "secrets/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace vellora {

void TurnOffCoreDumps()
{
    // Neither call can fail with these arguments: dropping a limit needs no privilege. The flag
    // also covers a core_pattern that pipes to a program, which ignores the limit.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none { 0, 0 };
    setrlimit(RLIMIT_CORE, &none);
}

} // namespace vellora
