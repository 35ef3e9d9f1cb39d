// Starting and ending SDL's video system, SDL's failures and the screen's size.

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/core/lifetime.h"
#include "platform/sdl/sdl_layer.h"
#include "platform/sdl/x11_connection.h"

namespace layer {
namespace {

// SDL_VIDEODRIVER may list several drivers, separated by commas.
bool DriverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked == nullptr) return false;
    const std::string list = std::string(",") + asked + ",";
    return list.find(std::string(",") + driver + ",") != std::string::npos;
}

// Drivers that show nothing: used only when asked for by name.
bool Invisible(const char* driver) {
    return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
           SDL_strcmp(driver, "evdev") == 0;
}

// SDL tries Wayland first, and without a compositor libwayland writes its own
// complaint to standard error when XDG_RUNTIME_DIR is unset, so the program's
// one line about the display would not be the only one. Unless a driver is
// named or a compositor announced, SDL gets the list of its visible drivers
// without Wayland; true when the list in force is that one. The hint lasts
// until SDL_Quit, so a second start after a failed one finds it set.
bool LeaveOutUnannouncedWayland() {
    static std::string listGiven;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && *asked != '\0') return !listGiven.empty() && listGiven == asked;
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0') return false;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (driver == nullptr || SDL_strcmp(driver, "wayland") == 0 || Invisible(driver)) continue;
        if (!drivers.empty()) drivers += ",";
        drivers += driver;
    }
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    listGiven = drivers;
    return true;
}

std::string Described(const char* variable) {
    const char* value = SDL_getenv(variable);
    if (value == nullptr || *value == '\0') return std::string(variable) + " is not set";
    return std::string(variable) + " is \"" + value + "\"";
}

// What SDL's reason may hide: the process is out of file descriptors or of
// memory. error is errno right after the failed call, which its caller
// cleared first; but SDL tries other drivers after the one that ran out, and
// closes what it opened, so errno rarely survives. What does survive is the
// limit: when only a few descriptors can be opened now, the display's socket
// and the libraries behind it had too few; when not even a few megabytes can
// be mapped now, memory was too short. Empty when neither shows.
std::string ObservedCause(int error) {
    constexpr int FewDescriptors = 8;  // a display connection and what it loads
    int opened[FewDescriptors];
    int free = 0;
    int openError = 0;
    for (; free < FewDescriptors; ++free) {
        opened[free] = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (opened[free] < 0) {
            openError = errno;
            break;
        }
    }
    for (int i = 0; i < free; ++i) close(opened[i]);
    if (openError == EMFILE || openError == ENFILE) {
        std::string text = "too few file descriptors: " + std::to_string(free) + " free";
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            text += ", the limit is " + std::to_string(limit.rlim_cur);
        }
        return text;
    }
    // A display connection and the libraries it loads take a few megabytes of
    // address space; when not even that much can be mapped now, it is why.
    constexpr size_t ProbeBytes = size_t{8} << 20;
    void* probe = mmap(nullptr, ProbeBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) {
        if (errno == ENOMEM) return "too little memory: no block of 8 MB can be had";
    } else {
        munmap(probe, ProbeBytes);
    }
    if (error == EMFILE || error == ENFILE) return "no file descriptor was free";
    if (error == ENOMEM) return "out of memory";
    return "";
}

const char* givenName = nullptr;

}  // namespace

bool StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Closing the window is the window procedure's business, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A window surface is the window system's own image (XShm on X11), not a
    // texture of another renderer: the surface path exists to avoid one.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    const bool waylandLeftOut = LeaveOutUnannouncedWayland();
    errno = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string cause = ObservedCause(errno);
        if (!cause.empty()) {
            Fail(cause + " (SDL: " + SDL_GetError() + ")");
        } else if (waylandLeftOut) {
            Fail("no X11 or Wayland display is available (" + Described("DISPLAY") +
                 ", WAYLAND_DISPLAY is not set; SDL: " + SDL_GetError() + ")");
        } else {
            FailWithSdl();
        }
        return false;
    }
    // Without a display SDL falls back to a driver that shows nothing; a
    // program would then run unseen. Those drivers only when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && Invisible(driver) && !DriverAskedFor(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Fail(std::string("no X11 or Wayland display is available (SDL found only its \"") +
             driver + "\" driver)");
        return false;
    }
    if (driver && SDL_strcmp(driver, "x11") == 0) WatchX11Connection();
    // No window of ours takes text; without this SDL may start an input method.
    SDL_StopTextInput();
    return true;
}

bool StartEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) return true;
    errno = 0;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        FailWithSdl();
        return false;
    }
    return true;
}

void FailWithSdl() {
    const std::string cause = ObservedCause(errno);
    Fail(cause.empty() ? std::string(SDL_GetError()) : cause + " (SDL: " + SDL_GetError() + ")");
}

void InitialisePacer(NativeWindow* window) {
    window->pacer = PresentPacer{};
    window->pacer.enabled = state.settings.verticalSync == VerticalSync::On &&
                            SDL_GetHintBoolean(SDL_HINT_RENDER_VSYNC, SDL_TRUE) == SDL_TRUE;
    int refresh = 0;
    SDL_DisplayMode mode;
    const int displayIndex = SDL_GetWindowDisplayIndex(window->sdlWindow);
    if (displayIndex >= 0 && SDL_GetDesktopDisplayMode(displayIndex, &mode) == 0) {
        refresh = mode.refresh_rate;
    }
    // 0 is SDL's "unknown"; 1 is what Windows-style drivers report for the
    // hardware's default, and no screen refreshes once a second.
    if (refresh <= 1) refresh = 60;
    window->pacer.period = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(refresh);
}

bool ScreenSize(int32_t* width, int32_t* height) {
    SDL_DisplayMode mode;
    errno = 0;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        FailWithSdl();
        return false;
    }
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool WorkAreaSize(int32_t* width, int32_t* height) {
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) return false;
    *width = area.w;
    *height = area.h;
    return true;
}

void ShutDown() { SDL_Quit(); }

}  // namespace layer

void NameProgram(const char* name) { layer::givenName = name; }

const char* ProgramName() {
    return layer::givenName ? layer::givenName : program_invocation_short_name;
}
