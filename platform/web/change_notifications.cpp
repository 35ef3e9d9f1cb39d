// Change notifications in the browser: the page has no directory of the disk
// to watch. It writes a user's new files into the data folder of the module's
// own file system, the one folder a program watches, and then calls
// demo_data_changed, which signals the watches as the system does when a
// folder's files change.

#include <emscripten.h>

#include "platform/core/layer.h"

namespace {

constexpr int MostWatches = 8;

struct ChangeWatch {
    bool signalled;
};

// The watches alive; the page's signal looks through them without allocating.
ChangeWatch* watches[MostWatches] = {};

bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool Signalled(HANDLE handle) { return static_cast<ChangeWatch*>(handle)->signalled; }

}  // namespace

// The page has changed the data folder's files: the watches are signalled
// and a wait for them ends.
extern "C" EMSCRIPTEN_KEEPALIVE void demo_data_changed() {
    for (ChangeWatch* watch : watches) {
        if (watch != nullptr) watch->signalled = true;
    }
    EM_ASM({ if (Module.demoWake) Module.demoWake(); });
}

HANDLE FindFirstChangeNotificationA(const char* path, BOOL watchSubtree, DWORD filter) {
    (void)watchSubtree, (void)filter;
    if (path == nullptr) {
        layer::Fail("a change notification needs a directory");
        return INVALID_HANDLE_VALUE;
    }
    for (ChangeWatch*& slot : watches) {
        if (slot != nullptr) continue;
        slot = new ChangeWatch{false};
        return slot;
    }
    layer::Fail("too many change notifications");
    return INVALID_HANDLE_VALUE;
}

BOOL FindNextChangeNotification(HANDLE handle) {
    if (!Valid(handle)) return 0;
    static_cast<ChangeWatch*>(handle)->signalled = false;
    return 1;
}

BOOL FindCloseChangeNotification(HANDLE handle) {
    if (!Valid(handle)) return 0;
    for (ChangeWatch*& slot : watches) {
        if (slot == handle) slot = nullptr;
    }
    delete static_cast<ChangeWatch*>(handle);
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    (void)milliseconds;
    if (!Valid(handle)) return WAIT_FAILED;
    // The page's one thread must not block: a watch is looked at, never waited on.
    return Signalled(handle) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
    (void)waitAll, (void)wakeMask;
    const auto firstSignalled = [&]() -> DWORD {
        for (DWORD i = 0; i < count; ++i) {
            if (Valid(handles[i]) && Signalled(handles[i])) return WAIT_OBJECT_0 + i;
        }
        return WAIT_TIMEOUT;
    };
    const DWORD already = firstSignalled();
    if (already != WAIT_TIMEOUT) return already;
    if (milliseconds == INFINITE) {
        WaitMessage();
    } else if (!layer::BeginWait()) {
        layer::WaitForEvent(static_cast<int>(milliseconds));
    }
    // The page's signal wakes the wait as a message does.
    const DWORD signalled = firstSignalled();
    return signalled != WAIT_TIMEOUT ? signalled : WAIT_OBJECT_0 + count;
}
