// The layer's one state, its last failure and settings, the screen's metrics
// and the end of the program.

#include "platform/core/layer.h"
#include "platform/core/lifetime.h"
#include "platform/core/settings.h"

namespace layer {

LayerState state;

// Keeps the latest reason only; each call overwrites the one before.
void Fail(const std::string& reason) { state.lastError = reason; }

void FrameShown() {
    // Counted before the call, so the callback gets 1 for the first frame.
    ++state.framesShown;
    // A copy: the callback may replace itself.
    if (state.onPresent) std::function<void(int64_t)>(state.onPresent)(state.framesShown);
}

}  // namespace layer

// The pointer goes into lastError, so the next Fail or EndProgram may invalidate it; copy the text
// to keep it.
const char* GetLastPlatformError() { return layer::state.lastError.c_str(); }

BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* parameter, UINT winIni) {
    if (action != SPI_GETWORKAREA || uiParam != 0 || winIni != 0 || parameter == nullptr) {
        layer::Fail("SystemParametersInfoA: only SPI_GETWORKAREA");
        return FALSE;
    }
    // No Fail here: StartVideo has already kept the system's reason, which another would
    // overwrite.
    if (!layer::StartVideo()) return FALSE;
    int32_t width = 0;
    int32_t height = 0;
    if (!layer::WorkAreaSize(&width, &height)) {
        layer::Fail("SystemParametersInfoA: the system does not tell its work area");
        return FALSE;
    }
    *static_cast<RECT*>(parameter) = RECT{0, 0, width, height};
    return TRUE;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    if (!layer::StartVideo()) return 0;
    int32_t width = 0;
    int32_t height = 0;
    // 0 stands for failure as well as for an unsupported index.
    if (!layer::ScreenSize(&width, &height)) return 0;
    return index == SM_CXSCREEN ? width : height;
}

void ApplyLayerSettings(const LayerSettings& settings) { layer::state.settings = settings; }

const char* PresentPathInUse() { return layer::state.presentPath; }

HINSTANCE ProgramInstance() {
    // Lives outside state, so the handle stays the same after EndProgram resets it.
    static PlatformInstance instance;
    return &instance;
}

void EndProgram() {
    // Drawing objects go before the windows whose native objects they may name, and ShutDown needs
    // every window gone. The reset comes last, as the earlier steps work on state; it also
    // restores default settings and drops queued messages and hooks.
    layer::DestroyAllDirectDrawObjects();
    layer::DestroyAllGdiObjects();
    layer::DestroyAllWindows();
    layer::ShutDown();
    layer::state = layer::LayerState{};
}
