#include "app/data_watch.h"

#include <chrono>

#include "platform/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

HANDLE watch = INVALID_HANDLE_VALUE;
std::string watchedDirectory;
bool changePending = false;
Clock::time_point lastChange;
// The path's folder was missing when it was to be watched again (a set
// swapped by moving the old folder aside first): tried again every quiet time.
bool watchLost = false;
Clock::time_point lastTry;

constexpr std::chrono::milliseconds Quiet(DataQuietMilliseconds);

bool Watching() { return watch != INVALID_HANDLE_VALUE && watch != nullptr; }

// The watch is of the folder the path names when it is made, and follows
// that folder: a set replaced as a whole folder (demo-assets swaps OUT for a
// new one) leaves it on the old folder, which is gone.
void WatchPath() {
    watch = FindFirstChangeNotificationA(watchedDirectory.c_str(), FALSE,
                                         FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                             FILE_NOTIFY_CHANGE_LAST_WRITE);
}

// Once the path can be watched again, the folder there is another one: a
// change, reported when it has been quiet as any other.
void WatchLostPath() {
    const Clock::time_point now = Clock::now();
    if (now - lastTry < Quiet) return;
    lastTry = now;
    WatchPath();
    if (!Watching()) return;
    watchLost = false;
    changePending = true;
    lastChange = now;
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
    watchLost = false;
}

bool DataChangeSettled() {
    if (watchLost) WatchLostPath();
    if (!Watching()) return false;
    // Every write restarts the quiet time.
    if (WaitForSingleObject(watch, 0) == WAIT_OBJECT_0) {
        FindNextChangeNotification(watch);
        changePending = true;
        lastChange = Clock::now();
        return false;
    }
    if (!changePending) return false;
    if (Clock::now() - lastChange < Quiet) return false;
    changePending = false;
    // Watched again by its path before the set is read: the folder there now
    // is the one read, and a change to it from here on is seen.
    FindCloseChangeNotification(watch);
    WatchPath();
    watchLost = !Watching();
    lastTry = Clock::now();
    return true;
}

void WaitForMessageOrDataChange() {
    if (watchLost) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD{DataQuietMilliseconds}, QS_ALLINPUT);
        return;
    }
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
