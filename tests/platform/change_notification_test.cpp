// Change notifications on a directory: what signals the handle, what does not,
// and the reasons for failing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// Checks directory watches against real files on disk. The tests build a small tree with
// FreshDirectory, open a watch on its top level alone, alter files through Write or the C library,
// and read the handle's state from what a wait returns. The tree has to exist before the watch
// opens, so that building it is not among the changes seen. A signal lasts until
// FindNextChangeNotification, so a test that wants a second result resets the handle in between.
constexpr DWORD AllChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// Removes what an earlier run left, then makes kept and inner/deep, each holding "old". Callers
// pass different names, since a repeated one would wipe a tree already handed out.
std::string FreshDirectory(const std::string& name) {
    char buffer[4096];
    const std::string directory =
        std::string(getcwd(buffer, sizeof buffer) ? buffer : ".") + "/watched-" + name;
    const std::string command = "rm -rf '" + directory + "' && mkdir -p '" + directory +
                                "/inner' && echo old > '" + directory + "/kept' && echo old > '" +
                                directory + "/inner/deep'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return directory;
}

// The stream closes as the function returns, so the text has reached the file before the caller
// starts to wait.
void Write(const std::string& path, const char* text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

TEST(ChangeNotificationTest, WritingCreatingRenamingOrDeletingAFileSignalsUntilReset) {
    // The rename case stays inside the watched directory; move-in brings a file up from inner,
    // which the watch does not cover, so only its arrival can signal.
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"write", [](const std::string& d) { Write(d + "/kept", "new"); }},
        {"create", [](const std::string& d) { Write(d + "/made", "new"); }},
        {"rename", [](const std::string& d) { std::rename((d + "/kept").c_str(), (d + "/moved").c_str()); }},
        {"move-in", [](const std::string& d) { std::rename((d + "/inner/deep").c_str(), (d + "/deep").c_str()); }},
        {"delete", [](const std::string& d) { std::remove((d + "/kept").c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, because rename and delete take kept away.
        const std::string directory = FreshDirectory(c.name);
        HANDLE watch = FindFirstChangeNotificationA(directory.c_str(), FALSE, AllChanges);
        ASSERT_NE(watch, INVALID_HANDLE_VALUE) << GetLastPlatformError();
        EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_TIMEOUT) << "signalled before any change";
        c.change(directory);
        EXPECT_EQ(WaitForSingleObject(watch, 1000), WAIT_OBJECT_0);
        // Still signalled until the changes seen are forgotten.
        EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_OBJECT_0);
        // One change may be several file operations, such as creating and then writing; a single
        // reset must forget them all for the next wait to time out.
        EXPECT_NE(FindNextChangeNotification(watch), FALSE);
        EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_TIMEOUT);
        // And signalled again by the next change.
        Write(directory + "/again", "x");
        EXPECT_EQ(WaitForSingleObject(watch, 1000), WAIT_OBJECT_0);
        EXPECT_NE(FindCloseChangeNotification(watch), FALSE);
    }
}

TEST(ChangeNotificationTest, ReadingAFileOrChangingOneInASubdirectoryDoesNotSignal) {
    const std::string directory = FreshDirectory("quiet");
    HANDLE watch = FindFirstChangeNotificationA(directory.c_str(), FALSE, AllChanges);
    ASSERT_NE(watch, INVALID_HANDLE_VALUE) << GetLastPlatformError();
    std::string text;
    std::ifstream(directory + "/kept") >> text;
    EXPECT_EQ(text, "old");
    Write(directory + "/inner/deep", "new");
    // Waits 100 ms rather than 0, so that a signal arriving late would still be caught.
    EXPECT_EQ(WaitForSingleObject(watch, 100), WAIT_TIMEOUT);
    FindCloseChangeNotification(watch);
}

TEST(ChangeNotificationTest, MissingDirectoryOrUnknownHandleFails) {
    const std::string missing = FreshDirectory("missing") + "/no-such";
    EXPECT_EQ(FindFirstChangeNotificationA(missing.c_str(), FALSE, AllChanges),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastPlatformError(), missing + ": No such file or directory");
    const std::string file = FreshDirectory("file") + "/kept";
    EXPECT_EQ(FindFirstChangeNotificationA(file.c_str(), FALSE, AllChanges), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastPlatformError(), file + ": Not a directory");
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
    EXPECT_EQ(FindNextChangeNotification(INVALID_HANDLE_VALUE), FALSE);
    EXPECT_EQ(FindCloseChangeNotification(INVALID_HANDLE_VALUE), FALSE);
}

// The loop's wait while no frames run ends on a change as on a message.
TEST(ChangeNotificationTest, MessageWaitEndsOnTheHandleAMessageOrItsTime) {
    TestResetPlatform();
    const std::string directory = FreshDirectory("message-wait");
    HANDLE watch = FindFirstChangeNotificationA(directory.c_str(), FALSE, AllChanges);
    ASSERT_NE(watch, INVALID_HANDLE_VALUE) << GetLastPlatformError();
    int64_t waits = 0;
    // The hook receives the running number of waits, so the last value stored is the total.
    TestOnWait([&](int64_t wait) { waits = wait; });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &watch, FALSE, 120, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));

    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Write(directory + "/saved", "new");
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &watch, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // The wait can end as soon as the file is created. Joining first lets the write finish, or its
    // remainder could signal again after the reset and end the third wait in place of the message.
    writer.join();
    FindNextChangeNotification(watch);

    // With one handle, a waiting message is reported as WAIT_OBJECT_0 + 1, the index after the
    // last handle.
    PostQuitMessage(0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &watch, FALSE, INFINITE, QS_ALLINPUT),
              WAIT_OBJECT_0 + 1);
    // Each is one wait for the test's hook, as WaitMessage is.
    EXPECT_EQ(waits, 3);
    FindCloseChangeNotification(watch);
    // The hook refers to the local waits, so it must go before the test returns.
    TestOnWait(nullptr);
    TestResetPlatform();
}

}  // namespace
