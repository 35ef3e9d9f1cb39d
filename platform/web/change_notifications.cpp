// Change notifications in the browser: the page has no directory to watch (a
// data set reaches it whole), so a watch is valid and never signalled.

#include "platform/core/layer.h"

namespace {

struct ChangeWatch {};

}  // namespace

namespace {

bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

HANDLE FindFirstChangeNotificationA(const char* path, BOOL watchSubtree, DWORD filter) {
    (void)watchSubtree, (void)filter;
    if (path == nullptr) {
        layer::Fail("a change notification needs a directory");
        return INVALID_HANDLE_VALUE;
    }
    return new ChangeWatch;
}

BOOL FindNextChangeNotification(HANDLE handle) { return Valid(handle) ? 1 : 0; }

BOOL FindCloseChangeNotification(HANDLE handle) {
    if (!Valid(handle)) return 0;
    delete static_cast<ChangeWatch*>(handle);
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    (void)milliseconds;
    // Never signalled; the page's one thread must not block, so no wait waits.
    return Valid(handle) ? WAIT_TIMEOUT : WAIT_FAILED;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
    (void)handles, (void)waitAll, (void)wakeMask;
    if (milliseconds == INFINITE) {
        WaitMessage();
    } else if (!layer::BeginWait()) {
        layer::WaitForEvent(static_cast<int>(milliseconds));
    }
    // The handles are never signalled; whatever ended the wait may be new.
    return WAIT_OBJECT_0 + count;
}
