#include "app/data_watch.h"

#include <chrono>

#include "platform/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

HANDLE watch = INVALID_HANDLE_VALUE;
std::string watchedDirectory;
bool changePending = false;
Clock::time_point lastChange;

bool Watching() { return watch != INVALID_HANDLE_VALUE && watch != nullptr; }

// The watch is of the folder the path names when it is made, and follows
// that folder: a set replaced as a whole folder (demo-assets swaps OUT for a
// new one) leaves it on the old folder, which is gone.
void WatchPath() {
    watch = FindFirstChangeNotificationA(watchedDirectory.c_str(), FALSE,
                                         FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                             FILE_NOTIFY_CHANGE_LAST_WRITE);
}

}  // namespace

void StartDataWatch(const std::string& directory) {
    StopDataWatch();
    watchedDirectory = directory.empty() ? "." : directory;
    WatchPath();
}

void StopDataWatch() {
    if (Watching()) FindCloseChangeNotification(watch);
    watch = INVALID_HANDLE_VALUE;
    changePending = false;
}

bool DataChangeSettled() {
    if (!Watching()) return false;
    // Every write restarts the quiet time.
    if (WaitForSingleObject(watch, 0) == WAIT_OBJECT_0) {
        FindNextChangeNotification(watch);
        changePending = true;
        lastChange = Clock::now();
        return false;
    }
    if (!changePending) return false;
    if (Clock::now() - lastChange < std::chrono::milliseconds(DataQuietMilliseconds)) return false;
    changePending = false;
    // Watched again by its path before the set is read: the folder there now
    // is the one read, and a change to it from here on is seen.
    FindCloseChangeNotification(watch);
    WatchPath();
    return true;
}

void WaitForMessageOrDataChange() {
    if (!Watching()) {
        WaitMessage();
        return;
    }
    DWORD timeout = INFINITE;
    if (changePending) {
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(
            Clock::now() - lastChange);
        timeout = quiet.count() >= DataQuietMilliseconds
                      ? 0
                      : static_cast<DWORD>(DataQuietMilliseconds - quiet.count());
    }
    MsgWaitForMultipleObjects(1, &watch, FALSE, timeout, QS_ALLINPUT);
}
