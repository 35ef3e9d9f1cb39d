/*
 * Starts programs with fork and execve and follows them against deadlines. StartChild leaves a
 * child running, to be ended by WaitForExit, StopChild or KillGroup, while RunCommand does the
 * whole round itself and collects the output through two pipes. Both prepare their arrays before
 * fork, and a child that fails before its program runs ends with status 127. The reaped flag in
 * Child ties the waiting functions together: once it is set, the pid is neither waited for nor
 * signalled again.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The two lists hold pointers into the caller's strings, not copies, so the vectors given to
// PrepareExec must stay alive and unchanged until execve. Only path is owned here.
struct ExecArrays {
    std::string path;
    std::vector<char*> arguments;
    std::vector<char*> environment;
};

// Everything the child needs is prepared before fork: after it, the child only
// makes system calls.
ExecArrays PrepareExec(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    ExecArrays arrays;
    // An empty path is the sign of failure, for no arguments as for a program not found in PATH;
    // both callers check it before they fork.
    if (arguments.empty()) return arrays;
    arrays.path =
        arguments[0].find('/') == std::string::npos ? FindInPath(arguments[0]) : arguments[0];
    for (const std::string& argument : arguments)
        arrays.arguments.push_back(const_cast<char*>(argument.c_str()));
    // execve finds the end of each list by its null pointer.
    arrays.arguments.push_back(nullptr);
    for (const std::string& entry : environment)
        arrays.environment.push_back(const_cast<char*>(entry.c_str()));
    arrays.environment.push_back(nullptr);
    return arrays;
}

// In the child after fork: its own process group, death with the test process.
void BecomeGroupLeader(pid_t parent) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test process died between fork and prctl, the death signal would never come. The
    // child then has another parent already, and ends itself here.
    if (getppid() != parent) _exit(127);
}

void RedirectTo(int target, const std::string& file, int flags) {
    // A file that cannot be opened ends the child with 127, so the parent learns of it from the
    // exit status and not from StartChild.
    const char* path = file.empty() ? "/dev/null" : file.c_str();
    int fd = open(path, flags, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, target);
    close(fd);
}

// Reads both descriptors to their ends while the command runs, so that
// neither pipe fills and stalls it; true when both ended before the deadline.
bool ReadBoth(int outputEnd, int errorEnd, Clock::time_point deadline, std::string& output,
              std::string& errors) {
    pollfd ends[2] = {{outputEnd, POLLIN, 0}, {errorEnd, POLLIN, 0}};
    std::string* texts[2] = {&output, &errors};
    char buffer[65536];
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        // Worked out anew on each turn, so that a command which keeps writing cannot stretch the
        // limit.
        auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        int ready = poll(ends, 2, static_cast<int>(left));  // an end at -1 is ignored
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            // Tests for any event, not just POLLIN: a closed pipe may report only a hang-up, and
            // the read that follows then returns 0 and retires this end.
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ends[i].fd = -1;  // the end, or nothing more to be read
                continue;
            }
            texts[i]->append(buffer, static_cast<size_t>(got));
        }
    }
    return true;
}

// Closes every descriptor above standard error except the one to keep.
void CloseOtherDescriptors(int keep) {
    long limit = sysconf(_SC_OPEN_MAX);
    // The limit on descriptors can be unknown or very large; the cap bounds the number of close
    // calls.
    if (limit < 0 || limit > 65536) limit = 65536;
    for (int fd = 3; fd < limit; ++fd)
        if (fd != keep) close(fd);
}

}  // namespace

Child StartChild(const LaunchOptions& options) {
    Child child;
    ExecArrays exec = PrepareExec(options.arguments, options.environment);
    if (exec.path.empty()) return child;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return child;
    if (pid == 0) {
        BecomeGroupLeader(parent);
        // The directory changes before the files are opened, so relative names in outputFile and
        // errorFile are taken from workingDirectory.
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
            _exit(127);
        RedirectTo(STDIN_FILENO, "", O_RDONLY);
        RedirectTo(STDOUT_FILENO, options.outputFile, O_WRONLY | O_CREAT | O_TRUNC);
        RedirectTo(STDERR_FILENO, options.errorFile, O_WRONLY | O_CREAT | O_TRUNC);
        CloseOtherDescriptors(options.inheritedDescriptor);
        execve(exec.path.c_str(), exec.arguments.data(), exec.environment.data());
        // Reached only when execve fails. _exit skips the exit handlers and the buffered output
        // that fork copied from the test process, which exit would run and write a second time.
        _exit(127);
    }
    // Set it from both sides, so that the group exists before anyone signals it.
    setpgid(pid, pid);
    child.pid = pid;
    return child;
}

// Asks without blocking, every 5 ms, and looks at the clock only after asking, so a limit of 0
// still notices a child that has already ended.
bool WaitForExit(Child& child, Milliseconds limit) {
    if (child.pid < 0) return false;
    if (child.reaped) return true;
    Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        pid_t result = waitpid(child.pid, &child.waitStatus, WNOHANG);
        // ECHILD means there is no such child left to wait for, which counts as ended too.
        if (result == child.pid || (result < 0 && errno == ECHILD)) {
            child.reaped = true;
            return true;
        }
        if (Clock::now() >= deadline) return false;
        SleepFor(Milliseconds(5));
    }
}

void KillGroup(Child& child) {
    // After reaping, the system may give the pid to another process, so no signal may be sent to
    // it.
    if (child.pid < 0 || child.reaped) return;
    // The negative pid addresses the whole group; the second call reaches the child even if its
    // group could not be made.
    kill(-child.pid, SIGKILL);
    kill(child.pid, SIGKILL);
    // SIGKILL cannot be caught; the bound only guards against a process stuck in the kernel.
    WaitForExit(child, Milliseconds(5000));
}

void StopChild(Child& child, Milliseconds limit) {
    if (child.pid < 0 || child.reaped) return;
    // Only the child itself gets SIGTERM and the chance to end in order; the group is killed when
    // the limit has passed.
    kill(child.pid, SIGTERM);
    if (!WaitForExit(child, limit)) KillGroup(child);
}

std::string DescribeStatus(const Child& child) {
    if (child.pid < 0) return "never started";
    if (!child.reaped) return "still running";
    if (WIFEXITED(child.waitStatus))
        return "exit status " + std::to_string(WEXITSTATUS(child.waitStatus));
    if (WIFSIGNALED(child.waitStatus))
        return "killed by signal " + std::to_string(WTERMSIG(child.waitStatus)) + " (" +
               strsignal(WTERMSIG(child.waitStatus)) + ")";
    return "wait status " + std::to_string(child.waitStatus);
}

bool ExitedWith(const Child& child, int code) {
    // reaped has to be tested first: waitStatus is 0 until then and would read as exit status 0.
    return child.reaped && WIFEXITED(child.waitStatus) && WEXITSTATUS(child.waitStatus) == code;
}

CommandResult RunCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, Milliseconds limit,
                         const std::string& workingDirectory) {
    CommandResult result;
    ExecArrays exec = PrepareExec(arguments, environment);
    if (exec.path.empty()) return result;
    int outputPipe[2];
    int errorPipe[2];
    // Close-on-exec keeps the pipe's own descriptors out of an executed program. The copies that
    // dup2 makes in the child do not carry the flag, so its standard output and error stay open.
    if (pipe2(outputPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        close(outputPipe[0]);
        close(outputPipe[1]);
        return result;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        for (int end : {outputPipe[0], outputPipe[1], errorPipe[0], errorPipe[1]}) close(end);
        return result;
    }
    if (pid == 0) {
        BecomeGroupLeader(parent);
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
        RedirectTo(STDIN_FILENO, "", O_RDONLY);
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        CloseOtherDescriptors(-1);
        execve(exec.path.c_str(), exec.arguments.data(), exec.environment.data());
        _exit(127);
    }
    setpgid(pid, pid);
    // The parent has to drop its write ends, or the pipes would never report their end and
    // ReadBoth would run to the deadline.
    close(outputPipe[1]);
    close(errorPipe[1]);
    Child child;
    child.pid = pid;

    Clock::time_point deadline = Clock::now() + limit;
    const bool endOfOutput =
        ReadBoth(outputPipe[0], errorPipe[0], deadline, result.output, result.errors);
    close(outputPipe[0]);
    close(errorPipe[0]);
    // Reading and waiting share one limit: of 5000 ms, output that ends after 4900 leaves 100 for
    // the exit. A negative rest is raised to 0, which still asks once.
    auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (endOfOutput && WaitForExit(child, std::max(left, Milliseconds(0)))) {
        // A command killed by a signal leaves finished false and exitCode at -1.
        result.finished = WIFEXITED(child.waitStatus);
        result.exitCode = result.finished ? WEXITSTATUS(child.waitStatus) : -1;
    } else {
        // The output read up to this point stays in the result.
        KillGroup(child);
    }
    return result;
}

bool ReadUntil(int descriptor, Milliseconds limit, bool (*done)(const std::string& text),
               std::string& text) {
    const Clock::time_point deadline = Clock::now() + limit;
    char buffer[65536];
    // done is asked before the first read, so text that already satisfies it returns at once.
    // Whole chunks are appended, so text can hold more than done needed; a null done reads to the
    // end.
    while (done == nullptr || !done(text)) {
        auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd readable{descriptor, POLLIN, 0};
        int ready = poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;  // the end, or nothing more to be read
        text.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// An added entry replaces the inherited one of the same name: removing DISPLAY and adding LANG=C
// drops both inherited entries, then appends LANG=C.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& removed,
                                          const std::vector<std::string>& added) {
    std::vector<std::string> result;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    auto isReplaced = [&](const std::string& name) {
        for (const std::string& entry : removed)
            if (entry == name) return true;
        for (const std::string& entry : added)
            if (nameOf(entry) == name) return true;
        return false;
    };
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!isReplaced(nameOf(*entry))) result.emplace_back(*entry);
    result.insert(result.end(), added.begin(), added.end());
    return result;
}

std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = directories.find(':', start);
        // For the last directory end is npos, and substr cuts the oversized length to what is
        // left.
        std::string directory = directories.substr(start, end - start);
        // An empty part of PATH, as in "/usr/bin::/bin", stands for the current directory.
        if (directory.empty()) directory = ".";
        std::string candidate = directory + "/" + program;
        struct stat info;
        // Directories usually carry the execute permission too, so access alone would accept a
        // directory of that name.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

void SleepFor(Milliseconds time) { std::this_thread::sleep_for(time); }
