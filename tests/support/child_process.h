#pragma once
// Child processes of the end-to-end tests. Every child leads its own process
// group and dies with the test process (parent-death signal), so a failed
// check, a hung program or a killed test run leaves nothing behind. Nothing
// here waits without a deadline.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using Milliseconds = std::chrono::milliseconds;

struct LaunchOptions {
    std::vector<std::string> arguments;    // arguments[0] is the program, looked up in PATH
    std::vector<std::string> environment;  // NAME=VALUE, the child's whole environment
    std::string workingDirectory;          // empty: the test's own
    std::string outputFile;                // standard output; empty: /dev/null
    std::string errorFile;                 // standard error; empty: /dev/null
    int inheritedDescriptor = -1;          // one more descriptor the child keeps open
};

struct Child {
    pid_t pid = -1;
    bool reaped = false;
    int waitStatus = 0;  // as waitpid reports it, once reaped
};

// Starts the child; pid stays -1 when it could not be started.
Child StartChild(const LaunchOptions& options);

// Waits until the child ends or the limit passes; true once it has ended.
bool WaitForExit(Child& child, Milliseconds limit);

// Kills the child's whole process group and reaps the child. Safe to call on
// a child that has ended or never started.
void KillGroup(Child& child);

// Asks the child to end (SIGTERM), then kills its group if it has not ended
// within the limit.
void StopChild(Child& child, Milliseconds limit);

// "exit status 0", "killed by signal 6", "still running".
std::string DescribeStatus(const Child& child);
bool ExitedWith(const Child& child, int code);

struct CommandResult {
    bool finished = false;  // false: could not start, killed at the limit or by a signal
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs a short command (xdotool, xwd, the data tool, wine) to its end in
// workingDirectory (empty: the test's own), killed at the limit.
CommandResult RunCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, Milliseconds limit,
                         const std::string& workingDirectory = "");

// The test's own environment with the given names removed and the given
// NAME=VALUE entries added.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& removed,
                                          const std::vector<std::string>& added);

// The full path of a program found in PATH, or empty.
std::string FindInPath(const std::string& program);

void SleepFor(Milliseconds time);

// Appends to text what the descriptor gives, waiting up to `limit` in all,
// until it ends or `done` holds for the text. True when it ended or done
// held; false when the time ran out or reading failed.
bool ReadUntil(int descriptor, Milliseconds limit, bool (*done)(const std::string& text),
               std::string& text);
