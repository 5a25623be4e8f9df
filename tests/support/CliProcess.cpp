/*
 * Starts the command-line program as a child process and reports what it did, in three ways: with
 * its streams on pipes, killed after a given delay, or on a pseudo-terminal. In each, the
 * arguments and environment are built before fork, and the child then sets up its signals and
 * surroundings and calls execve. The parent gathers output under a deadline where it reads any,
 * reaps the child and turns its wait status into one number. A terminal session lives longer than
 * one call: its constructor starts the child, Expect and Type hold the conversation, Finish
 * collects the status, and the destructor kills a child that is still unreaped.
 */
#include "tests/support/CliProcess.h"

#include "tests/support/WaitUntil.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace vellora::test {

namespace {

using Clock = std::chrono::steady_clock;
// Generous: the sanitizer build is slow, and a hang must still end the test.
constexpr std::chrono::seconds Patience(60);
// Used as the group id as well as the user id.
constexpr uid_t Nobody = 65534;

// argv and envp for execve, built before fork so that the child only has to call it.
class ExecImage {
public:
    // `unprivileged`: the program is a copy that the user nobody can reach, and the leak
    // checker's suppressions file, which lies in the checkout, is not asked for: the checkout
    // may lie where that user cannot read, and the command line needs none of them.
    ExecImage(const std::vector<std::string>& arguments, const std::string& folder,
        const std::string& program = VELLORA_CLI_PATH, bool unprivileged = false)
    {
        words.push_back(program);
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view variable = *entry;
            // An inherited entry is left out because the new one is added below; with two of the
            // same name, it would depend on the reader which one counts.
            if (!variable.starts_with("XDG_CONFIG_HOME=") && !(unprivileged && variable.starts_with("LSAN_OPTIONS="))) {
                environment.emplace_back(variable);
            }
        }
        environment.push_back("XDG_CONFIG_HOME=" + folder);
        // Pointers are taken once the vectors are complete. Adding a string later could move the
        // others, and short strings keep their characters inside the object, so earlier pointers
        // would dangle. A copied ExecImage would still point into the original.
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        for (std::string& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
    }

    // Runs in the child and does not return. The folder is entered first, so a relative program
    // path would be looked up from there. A failure of either call ends with 127, and _exit skips
    // the exit handlers and unwritten buffers inherited from the parent.
    [[noreturn]] void Exec(const std::string& folder) const
    {
        if (chdir(folder.c_str()) == 0) {
            execve(argv[0], argv.data(), envp.data());
        }
        _exit(127);
    }

private:
    std::vector<std::string> words;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

class Pipe {
public:
    Pipe()
    {
        // Both ends close on exec, so the program keeps just the copies made with dup2, which lack
        // the flag. A stray copy of the writing end of its own input would keep it from ever
        // meeting the end of that input.
        if (pipe2(ends.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }

    int read() const { return ends[0]; }
    int write() const { return ends[1]; }
    void CloseRead() { Close(ends[0]); }
    void CloseWrite() { Close(ends[1]); }

private:
    // The -1 makes a second call do nothing, so the destructor can follow an explicit close
    // without closing a number that is in use again.
    static void Close(int& fd)
    {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }

    std::array<int, 2> ends {};
};

// Fills a pipe and closes its writing end; the reader then meets the end of the input.
void Prefill(Pipe& channel, std::string_view data)
{
    // Below the 65536 bytes that a Linux pipe holds by default, so one write can finish with no
    // reader yet: 60000 bytes pass, 60001 throw.
    constexpr std::size_t PipeRoom = 60000;
    if (data.size() > PipeRoom) {
        throw std::runtime_error("input too long for a pipe filled in advance");
    }
    if (write(channel.write(), data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
        throw std::runtime_error("cannot fill the pipe");
    }
    channel.CloseWrite();
}

// Does nothing unless the tests run as root. The groups go first and the user last, since after
// setuid the process may no longer change its groups. A failure ends the child with 126 rather
// than running the program with too many rights.
void DropToNobody()
{
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
        _exit(126);
    }
}

// RunCli ignores SIGPIPE, so that input a program leaves unread cannot end the test; every
// program started meets a closed pipe as it would anywhere else.
void RestorePipeSignal()
{
    // An ignored signal stays ignored across execve, so the child has to reset it before it starts
    // the program.
    signal(SIGPIPE, SIG_DFL);
}

// Follows the shell's convention: an exit with 3 gives 3, and an end by SIGKILL, signal 9, gives
// 137.
int StatusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return 128 + WTERMSIG(waitStatus);
}

} // namespace

// A copy of the built program in a folder of its own under /tmp that every user can enter, so
// that a run as nobody does not depend on where the checkout lies.
class ReachableProgram {
public:
    ReachableProgram()
    {
        std::string pattern = "/tmp/vellora-cli-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder = pattern;
        // mkdtemp writes the final name into the pattern and makes a folder that its owner alone
        // can enter; this opens it to other users.
        chmod(folder.c_str(), 0755);
        std::filesystem::copy_file(VELLORA_CLI_PATH, Path());
        std::filesystem::permissions(Path(),
            std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
                | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    }
    ReachableProgram(const ReachableProgram&) = delete;
    ReachableProgram& operator=(const ReachableProgram&) = delete;
    ~ReachableProgram()
    {
        // The overload with an error code does not throw for a failed removal, which a destructor
        // must not let out.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::string Path() const { return folder + "/vellora-cli"; }

private:
    std::string folder;
};

CliResult RunCli(const CliRun& run)
{
    // Lives until the function returns, so the copied program outlasts the child that runs it.
    std::optional<ReachableProgram> reachable;
    if (run.unprivileged) {
        reachable.emplace();
    }
    const ExecImage image(
        run.arguments, run.folder, reachable ? reachable->Path() : std::string(VELLORA_CLI_PATH), run.unprivileged);
    Pipe input;
    Pipe output;
    Pipe errors;
    std::optional<Pipe> third;
    if (run.descriptor3) {
        third.emplace();
    }
    if (third) {
        // Filled before fork, so the loop below has two streams to read and one to feed, and need
        // not serve this pipe.
        Prefill(*third, *run.descriptor3);
    }

    // Without this, writing to a program that has closed its input would kill the test; now write
    // fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // A new session has no controlling terminal, so the program cannot reach the tester's
        // terminal through /dev/tty.
        setsid();
        RestorePipeSignal();
        dup2(input.read(), STDIN_FILENO);
        dup2(output.write(), STDOUT_FILENO);
        dup2(errors.write(), STDERR_FILENO);
        // If the reading end already is descriptor 3, dup2 onto itself would change nothing and
        // leave it to close on exec, so the flag is cleared instead.
        if (third && third->read() == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (third) {
            // Comes after the three standard streams: 3 may be one of the pipe ends above, which
            // has been copied by now and can be replaced.
            dup2(third->read(), 3);
        }
        if (run.fileSizeLimit) {
            const rlimit limit { *run.fileSizeLimit, *run.fileSizeLimit };
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (run.unprivileged) {
            // The last step before Exec, which therefore enters the folder as nobody; the folder
            // has to be open to that user.
            DropToNobody();
        }
        image.Exec(run.folder);
    }
    // The parent gives up the child's ends. If it kept a writing end of output or errors, its own
    // reads would never meet the end of the stream.
    input.CloseRead();
    output.CloseWrite();
    errors.CloseWrite();
    third.reset();

    CliResult result;
    std::array<pollfd, 2> streams { { { output.read(), POLLIN, 0 }, { errors.read(), POLLIN, 0 } } };
    std::array<std::string*, 2> sinks { &result.out, &result.err };
    // The input goes in as the program takes it, so that it may be longer than a pipe holds.
    pollfd feed { input.write(), POLLOUT, 0 };
    std::size_t fed = 0;
    // Writes as much as the pipe takes and moves the count on. A full pipe or an interruption
    // leaves the rest for a later round.
    const auto feedSome = [&] {
        const ssize_t count = write(input.write(), run.input.data() + fed, run.input.size() - fed);
        if (count > 0) {
            fed += static_cast<std::size_t>(count);
        } else if (errno != EAGAIN && errno != EINTR) {
            // The program closed its input: what it left unread is no longer wanted.
            fed = run.input.size();
        }
        // Closing gives the program the end of its input, and poll skips an entry whose descriptor
        // is negative.
        if (fed == run.input.size()) {
            input.CloseWrite();
            feed.fd = -1;
        }
    };
    // A blocking write of a long input could stall while the program stalls on a full output pipe,
    // each waiting for the other. The flag belongs to this end alone, so the program's input still
    // blocks as usual.
    fcntl(input.write(), F_SETFL, fcntl(input.write(), F_GETFL) | O_NONBLOCK);
    if (run.input.empty()) {
        input.CloseWrite();
        feed.fd = -1;
    }
    const Clock::time_point deadline = Clock::now() + Patience;
    // Counts the output streams not yet at their end. The loop stops when both have ended, not at
    // the first sign that the child has gone.
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // One deadline covers the whole run, however often output arrives. The child is killed and
        // reaped before the throw, so no process is left behind.
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            throw std::runtime_error("vellora-cli did not end in time; stderr so far: " + result.err);
        }
        std::array<pollfd, 3> watched { streams[0], streams[1], feed };
        if (poll(watched.data(), watched.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
            throw std::runtime_error("poll failed");
        }
        streams[0].revents = watched[0].revents;
        streams[1].revents = watched[1].revents;
        // Any event counts, also the error reported when the reader has gone: the write then fails
        // and feeding stops.
        if (feed.fd >= 0 && watched[2].revents != 0) {
            feedSome();
        }
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer {};
            const ssize_t count = read(streams[i].fd, buffer.data(), buffer.size());
            if (count > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                // The end of the stream or a real error retires this entry; after an interrupted
                // read it stays for the next round.
                streams[i].fd = -1;
                --open;
            }
        }
    }
    int waitStatus = 0;
    waitpid(child, &waitStatus, 0);
    result.exitStatus = StatusOf(waitStatus);
    return result;
}

// Uses the arguments and folder of the run and none of its other settings. True means that SIGKILL
// ended the program, false that it finished with status 0 first; any other end throws.
bool RunCliKilledAt(const CliRun& run, std::chrono::microseconds moment)
{
    const ExecImage image(run.arguments, run.folder);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        setsid();
        RestorePipeSignal();
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        image.Exec(run.folder);
    }
    // Waits for the child's end or the moment, whichever comes first.
    const int childEnd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    // The child is already running here, so it is killed and reaped before the failure is
    // reported.
    if (childEnd < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        throw std::runtime_error("pidfd_open failed");
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(moment);
    // The nanosecond part must stay below one second, so the delay is split: 1500000 microseconds
    // become 1 second and 500000000 nanoseconds.
    const timespec timeout { static_cast<time_t>(seconds.count()),
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(moment - seconds).count()) };
    pollfd ended { childEnd, POLLIN, 0 };
    int ready = 0;
    do {
        ready = ppoll(&ended, 1, &timeout, nullptr);
    } while (ready < 0 && errno == EINTR);
    close(childEnd);
    // The child may end between the timeout and this call. It has not been reaped, so its process
    // id cannot belong to another process yet, and the kill then has no effect.
    if (ready == 0) {
        kill(child, SIGKILL);
    }
    int waitStatus = 0;
    waitpid(child, &waitStatus, 0);
    // The answer comes from the wait status and not from the timeout, so a child that finished
    // just before the kill counts as finished.
    if (WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGKILL) {
        return true;
    }
    if (StatusOf(waitStatus) != 0) {
        throw std::runtime_error("vellora-cli failed with status " + std::to_string(StatusOf(waitStatus)));
    }
    return false;
}

CliTerminalSession::CliTerminalSession(
    const std::vector<std::string>& arguments, const std::string& folder, const std::vector<int>& ignoredSignals)
{
    const ExecImage image(arguments, folder);
    winsize size {};
    // A fixed size, so the program sees the same 24 rows and 80 columns wherever the test runs.
    size.ws_row = 24;
    size.ws_col = 80;
    // The child gets the new terminal as its three standard streams and as its controlling
    // terminal; the parent keeps the master side.
    child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (child == 0) {
        RestorePipeSignal();
        for (int signalNumber : ignoredSignals) {
            // Survives execve, so the program starts with these signals ignored. It comes after
            // the reset above, so a listed SIGPIPE ends up ignored.
            signal(signalNumber, SIG_IGN);
        }
        image.Exec(folder);
    }
}

CliTerminalSession::~CliTerminalSession()
{
    // Finish sets this to -1 once it has reaped the child, as the number may by then belong to
    // another process.
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(master);
}

// Appends at most 4096 bytes to the screen. False stands for a passed deadline, a failed poll and
// the end of the terminal alike, so callers judge the outcome themselves.
bool CliTerminalSession::ReadSome(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd terminal { master, POLLIN, 0 };
    if (poll(&terminal, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    std::array<char, 4096> buffer {};
    const ssize_t count = read(master, buffer.data(), buffer.size());
    // After the program's end the master reads EIO.
    if (count <= 0) {
        return false;
    }
    screen.append(buffer.data(), static_cast<std::size_t>(count));
    return true;
}

// Matches are taken in order, each after the last. With "Name: Name: " on the screen, the first
// call for "Name: " moves the mark to 6 and the second finds the repeat and moves it to 12.
void CliTerminalSession::Expect(std::string_view text)
{
    const Clock::time_point deadline = Clock::now() + Patience;
    for (;;) {
        // Looks before reading, since an earlier read may already have brought the text. The
        // search starts again from the mark each time, so a text split between two reads is still
        // found.
        const std::size_t found = screen.find(text, expectedUpTo);
        if (found != std::string::npos) {
            expectedUpTo = found + text.size();
            return;
        }
        if (!ReadSome(deadline)) {
            throw std::runtime_error("the terminal never showed \"" + std::string(text) + "\"; it showed: " + screen);
        }
    }
}

// Sends the text as it stands: a caller that wants Enter pressed has to include it.
void CliTerminalSession::Type(std::string_view text)
{
    if (write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot type on the terminal");
    }
}

// The two sides of a pseudo-terminal share their modes on Linux, so the master shows what the
// program has set, such as echo turned off for a password.
bool CliTerminalSession::EchoIsOn() const
{
    termios modes {};
    if (tcgetattr(master, &modes) != 0) {
        throw std::runtime_error("cannot read the terminal's modes");
    }
    return (modes.c_lflag & ECHO) != 0;
}

int CliTerminalSession::Finish()
{
    const Clock::time_point deadline = Clock::now() + Patience;
    // Drains the output first, because a program blocked on a full terminal could not end. The
    // wait below gets what is left of the same deadline.
    while (ReadSome(deadline)) { }
    int waitStatus = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, so the condition holds back until
    // that changes. On a timeout the child stays recorded and the destructor kills it.
    if (!WaitUntil(
            [this, &waitStatus] { return waitpid(child, &waitStatus, WNOHANG) != 0; }, deadline - Clock::now())) {
        throw std::runtime_error("vellora-cli did not end in time; the terminal showed: " + screen);
    }
    child = -1;
    return StatusOf(waitStatus);
}

} // namespace vellora::test
