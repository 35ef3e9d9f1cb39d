// Change notifications over inotify: the handle is an inotify descriptor
// watching one directory, signalled while it holds unread events.

#include <errno.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_layer.h"

namespace {

// Allocated for each handle, which is a pointer to it; FindCloseChangeNotification closes the
// descriptor and frees the record.
struct ChangeWatch {
    int descriptor;
};

}  // namespace

namespace {

// Tells only null and the failure value apart; any other handle must be one that is still open.
bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Filter bits not tested here are ignored, and a filter with none of the known ones gives 0, which
// the caller refuses. Size and last write map to the same events, so a watch on either also
// reports the other.
uint32_t EventsFor(DWORD filter) {
    uint32_t events = 0;
    if (filter & FILE_NOTIFY_CHANGE_FILE_NAME) {
        events |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                  IN_MOVE_SELF;
    }
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) {
        events |= IN_MODIFY | IN_CLOSE_WRITE;
    }
    return events;
}

}  // namespace

HANDLE FindFirstChangeNotificationA(const char* path, BOOL watchSubtree, DWORD filter) {
    const uint32_t events = EventsFor(filter);
    if (path == nullptr || watchSubtree != FALSE || events == 0) {
        layer::Fail("a change notification needs a directory, no subtree and a filter");
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking, because FindNextChangeNotification reads until nothing is left and would
    // otherwise hang on the last read.
    const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        layer::Fail(std::string("inotify: ") + std::strerror(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (inotify_add_watch(descriptor, path, events | IN_ONLYDIR) < 0) {
        // The reason is put together before close, which may change errno.
        layer::Fail(std::string(path) + ": " + std::strerror(errno));
        close(descriptor);
        return INVALID_HANDLE_VALUE;
    }
    return new ChangeWatch{descriptor};
}

// Rearms the handle: until the pending events are read, each wait on it returns at once.
BOOL FindNextChangeNotification(HANDLE handle) {
    if (!Valid(handle)) return 0;
    // Read until empty; the events' contents do not matter, only that they came.
    alignas(inotify_event) char events[4096];
    while (read(static_cast<ChangeWatch*>(handle)->descriptor, events, sizeof events) > 0) {
    }
    return 1;
}

BOOL FindCloseChangeNotification(HANDLE handle) {
    if (!Valid(handle)) return 0;
    close(static_cast<ChangeWatch*>(handle)->descriptor);
    delete static_cast<ChangeWatch*>(handle);
    return 1;
}

// Only looks and reads nothing, so the handle stays signalled until FindNextChangeNotification
// empties it.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    if (!Valid(handle)) return WAIT_FAILED;
    pollfd watched{static_cast<ChangeWatch*>(handle)->descriptor, POLLIN, 0};
    // poll takes a negative timeout as no limit.
    const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds);
    int ready = 0;
    do {
        // A signal that interrupts the poll is neither a change nor a failure, so the wait starts
        // again.
        ready = poll(&watched, 1, timeout);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return WAIT_FAILED;
    return ready > 0 && (watched.revents & POLLIN) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// Returns WAIT_OBJECT_0 + i for handle i and WAIT_OBJECT_0 + count for input; with two handles, 2
// means input.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
    (void)waitAll, (void)wakeMask;
    if (layer::BeginWait()) return WAIT_OBJECT_0 + count;
    constexpr int HandleLookMs = 50;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Handles come before the time limit, so a wait of 0 ms still notices a change. With
        // several signalled, the lowest index wins.
        for (DWORD i = 0; i < count; ++i) {
            if (WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
        }
        // SDL's wait does not watch the inotify descriptors, so with handles the sleep is cut into
        // slices of 50 ms. With 120 ms allowed and 100 gone, the slice is the remaining 20.
        // Without handles or a limit it stays -1.
        int slice = count > 0 ? HandleLookMs : -1;
        if (milliseconds != INFINITE) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (waited.count() >= int64_t{milliseconds}) return WAIT_TIMEOUT;
            const int left = static_cast<int>(int64_t{milliseconds} - waited.count());
            slice = slice < 0 ? left : std::min(slice, left);
        }
        layer::WaitForEvent(slice);
        // The next peek pumps what woke it.
        if (SDL_WasInit(SDL_INIT_EVENTS) && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            return WAIT_OBJECT_0 + count;
        }
    }
}
