/*
 * Runs an Xvfb process and drives it through command-line X tools, turning their text or image
 * output into values the tests can check. StartXServer must come first: it fills server.display,
 * which each tool run then receives as DISPLAY. StopXServer ends the process. The queries and
 * xdotool commands go through RunTool, so one environment and one time limit hold for them.
 */
#include "tests/e2e/x_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tests/support/test_files.h"

namespace {

// A tool that does not answer within this is hung; the case fails instead of waiting.
constexpr Milliseconds ToolLimit(5000);

std::vector<std::string> ToolEnvironment(const XServer& server) {
    return ChildEnvironment({}, {"DISPLAY=" + server.display});
}

CommandResult RunTool(const XServer& server, const std::vector<std::string>& arguments) {
    return RunCommand(arguments, ToolEnvironment(server), ToolLimit);
}

// The number after "label" on its line of xwininfo's report, or fallback.
int32_t NumberAfter(const std::string& report, const std::string& label, int32_t fallback) {
    // The first match in the report wins. strtol skips the blanks after the label and stops at the
    // first character that is no digit, so "Width: 640" gives 640. A label with no number after it
    // gives 0, not fallback.
    size_t at = report.find(label);
    if (at == std::string::npos) return fallback;
    return static_cast<int32_t>(std::strtol(report.c_str() + at + label.size(), nullptr, 10));
}

}  // namespace

bool StartXServer(XServer& server, int32_t width, int32_t height, const std::string& logFile,
                  std::string& reason) {
    int ends[2];
    if (pipe(ends) != 0) {
        reason = "no pipe for -displayfd";
        return false;
    }
    // Xvfb needs only the write end; close-on-exec keeps the read end out of the child.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    LaunchOptions options;
    options.arguments = {
        "Xvfb",     "-displayfd", std::to_string(ends[1]),
        "-screen",  "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-noreset", "-nolisten",  "tcp"};
    options.environment = ChildEnvironment({}, {});
    options.outputFile = logFile;
    options.errorFile = logFile + ".err";
    options.inheritedDescriptor = ends[1];
    server.logFile = options.errorFile;
    server.process = StartChild(options);
    // The child holds its own copy of the write end. With this one closed, the pipe can reach end
    // of file when Xvfb exits early.
    close(ends[1]);
    if (server.process.pid < 0) {
        close(ends[0]);
        reason = "Xvfb could not be started";
        return false;
    }

    // Xvfb writes the display number and a newline once it accepts connections.
    std::string number;
    ReadUntil(ends[0], Milliseconds(15000),
              [](const std::string& text) { return text.find('\n') != std::string::npos; },
              number);
    close(ends[0]);
    if (number.find('\n') == std::string::npos) {
        reason = "Xvfb gave no display number within 15 s (" + DescribeStatus(server.process) +
                 "): " + ReadFile(server.logFile);
        // The process did start, so it has to be ended here. The reason is built first, while the
        // status still shows how Xvfb stood before it was stopped.
        StopXServer(server);
        return false;
    }
    server.display = ":" + number.substr(0, number.find('\n'));
    return true;
}

void StopXServer(XServer& server) { StopChild(server.process, Milliseconds(3000)); }

std::string MissingXTool() {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xwd"})
        if (FindInPath(tool).empty()) return tool;
    return "";
}

std::vector<WindowId> FindWindows(const XServer& server, const std::string& title) {
    // The anchors make the match cover the whole name. xdotool takes the title as a regular
    // expression, so a "." or "(" in it acts as a pattern sign. The exit status is not consulted:
    // no output simply gives an empty list.
    CommandResult result =
        RunTool(server, {"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    std::vector<WindowId> windows;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) windows.push_back(std::strtoul(line.c_str(), nullptr, 10));
    return windows;
}

bool QueryGeometry(const XServer& server, WindowId window, WindowGeometry& geometry,
                   std::string& reason) {
    CommandResult result =
        RunTool(server, {"xwininfo", "-stats", "-size", "-id", std::to_string(window)});
    if (!result.finished || result.exitCode != 0) {
        reason = "xwininfo knows no window " + std::to_string(window);
        return false;
    }
    const std::string& report = result.output;
    geometry.x = NumberAfter(report, "Absolute upper-left X:", -1);
    geometry.y = NumberAfter(report, "Absolute upper-left Y:", -1);
    geometry.width = NumberAfter(report, "Width:", -1);
    geometry.height = NumberAfter(report, "Height:", -1);
    geometry.viewable = report.find("Map State: IsViewable") != std::string::npos;
    geometry.minimumWidth = NumberAfter(report, "Program supplied minimum size:", -1);
    geometry.maximumWidth = NumberAfter(report, "Program supplied maximum size:", -1);
    size_t minimum = report.find("Program supplied minimum size:");
    size_t maximum = report.find("Program supplied maximum size:");
    // A hint line reads like "minimum size: 320 by 240", so the height follows " by ". Starting
    // the search at the hint's own label keeps it from finding the " by " of an earlier line.
    geometry.minimumHeight =
        minimum == std::string::npos ? -1 : NumberAfter(report.substr(minimum), " by ", -1);
    geometry.maximumHeight =
        maximum == std::string::npos ? -1 : NumberAfter(report.substr(maximum), " by ", -1);
    // Only a missing size is a failure; a missing position or hint stays -1 and the query still
    // succeeds.
    if (geometry.width < 0 || geometry.height < 0) {
        reason = "xwininfo gave no size: " + report;
        return false;
    }
    return true;
}

WindowId RootWindowOf(const XServer& server) {
    CommandResult result = RunTool(server, {"xwininfo", "-root"});
    size_t at = result.output.find("Window id:");
    if (at == std::string::npos) return 0;
    // The 10 skips "Window id:", and base 0 lets strtoul take a hexadecimal id such as 0x2a5.
    return std::strtoul(result.output.c_str() + at + 10, nullptr, 0);
}

bool TakeScreenshot(const XServer& server, RgbImage& image, std::string& reason) {
    // Without an output file xwd writes the image to standard output, so result.output holds
    // binary data here.
    CommandResult result = RunTool(server, {"xwd", "-root", "-silent"});
    if (!result.finished || result.exitCode != 0) {
        reason = "xwd failed (" + std::to_string(result.output.size()) + " bytes of output)";
        return false;
    }
    return ParseXwd(result.output, image, reason);
}

bool Xdotool(const XServer& server, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    CommandResult result = RunTool(server, command);
    return result.finished && result.exitCode == 0;
}
