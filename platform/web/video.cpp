// The page as the display: always there, as large as the browser's window.

#include <emscripten.h>

#include "platform/core/lifetime.h"
#include "platform/web/web_layer.h"

namespace layer {
namespace {

const char* givenName = nullptr;

}  // namespace

bool StartVideo() { return true; }

bool ScreenSize(int32_t* width, int32_t* height) {
    *width = EM_ASM_INT({ return window.innerWidth; });
    *height = EM_ASM_INT({ return window.innerHeight; });
    return true;
}

void ShutDown() {}

}  // namespace layer

void NameProgram(const char* name) { layer::givenName = name; }

const char* ProgramName() { return layer::givenName ? layer::givenName : "demo"; }
