#include "secrets/CoreDumps.h"

#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vellora {
namespace {

TEST(CoreDumps, TurningThemOffClearsTheFlagAndBothLimits)
{
    const test::ChildResult child = test::RunInChild([] {
        TurnOffCoreDumps();
        rlimit core {};
        getrlimit(RLIMIT_CORE, &core);
        return std::to_string(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)) + " " + std::to_string(core.rlim_cur) + " "
            + std::to_string(core.rlim_max);
    });
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.output, "0 0 0");
}

struct Abort {
    bool coreDumped = false;
    std::vector<std::string> filesLeft;
};

// A child that aborts in the folder with cores allowed, after turning core dumps off or not.
Abort AbortInFolder(const test::TemporaryFolder& folder, bool turnedOff)
{
    const test::CoresAllowed cores;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.Path().c_str()) != 0) {
            _exit(2);
        }
        if (turnedOff) {
            TurnOffCoreDumps();
        }
        signal(SIGABRT, SIG_DFL);
        raise(SIGABRT);
        _exit(3);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
    return { WIFSIGNALED(status) && WCOREDUMP(status), folder.Names() };
}

TEST(CoreDumps, AnAbortAfterTurningThemOffLeavesNoCore)
{
    // The control child's core must land in its folder, where it is removed, not with the host's
    // crash collector of a build machine.
    if (const std::string why = test::WhyNoCoreLandsHere(); !why.empty()) {
        GTEST_SKIP() << why << ": only the flag and the limits are checked";
    }
    const test::TemporaryFolder control;
    const Abort dumped = AbortInFolder(control, false);
    if (!dumped.coreDumped) {
        GTEST_SKIP() << "this machine writes no core for an abort even with cores allowed";
    }
    const test::TemporaryFolder folder;
    const Abort guarded = AbortInFolder(folder, true);
    EXPECT_FALSE(guarded.coreDumped);
    EXPECT_EQ(guarded.filesLeft, std::vector<std::string> {});
}

} // namespace
} // namespace vellora
