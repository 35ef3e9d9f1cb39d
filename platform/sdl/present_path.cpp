/*
 * Supplies the facts from which a window's way to the screen is chosen, and leaves the choice to
 * its callers. The environment and device checks need no renderer, so they can run before one is
 * made, while DrawsInSoftware inspects one that already exists. The functions keep no state
 * between calls: each reads the environment, the directory or the renderer afresh.
 */
#include "platform/sdl/present_path.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>

namespace {

// OpenGL's own name for the GL_RENDERER string; SDL's renderer leaves its
// context current, so the string is the rasteriser behind that renderer.
constexpr unsigned GlRendererString = 0x1F01;
using GetString = const unsigned char* (*)(unsigned);

// Matches case-sensitively anywhere in the text, because the GL string usually carries more than
// the name: "llvmpipe (LLVM, 256 bits)" matches "llvmpipe".
bool SoftwareRasteriser(const char* name) {
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
        if (std::strstr(name, software) != nullptr) return true;
    }
    return false;
}

}  // namespace

// On false *request keeps its old value; on true *reason does. Case matters, so "Texture" is
// refused.
bool RequestedPath(PathRequest* request, std::string* reason) {
    const char* value = SDL_getenv("DEMO_PRESENT");
    if (value == nullptr || *value == '\0' || SDL_strcmp(value, "auto") == 0) {
        *request = PathRequest::Auto;
    } else if (SDL_strcmp(value, "texture") == 0) {
        *request = PathRequest::Texture;
    } else if (SDL_strcmp(value, "surface") == 0) {
        *request = PathRequest::Surface;
    } else {
        *reason = std::string("DEMO_PRESENT is \"") + value + "\"; it takes surface, texture or auto";
        return false;
    }
    return true;
}

bool GpuDevicePresent(const char* devices) {
    const std::string root(devices);
    // Tests existence only, not whether the node may be opened.
    if (access((root + "/nvidiactl").c_str(), F_OK) == 0) return true;
    DIR* dri = opendir((root + "/dri").c_str());
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {
        // Skips "." and "..", so an empty dri directory counts as no GPU.
        if (entry->d_name[0] != '.') {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}

bool DrawsInSoftware(SDL_Renderer* renderer, std::string* why) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        *why = "the renderer does not describe itself";
        return false;
    }
    const std::string name = info.name ? info.name : "?";
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || name == "software") {
        *why = "SDL's renderer is its software one";
        return true;
    }
    // The prefix also takes in "opengles" and "opengles2". glGetString needs a current context, so
    // without one only the renderer's name is reported.
    if (name.compare(0, 6, "opengl") == 0 && SDL_GL_GetCurrentContext() != nullptr) {
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* rasteriser = getString ? getString(GlRendererString) : nullptr;
        if (rasteriser != nullptr) {
            const char* text = reinterpret_cast<const char*>(rasteriser);
            *why = "SDL's renderer is " + name + " on " + text;
            return SoftwareRasteriser(text);
        }
    }
    *why = "SDL's renderer is " + name;
    return false;
}

const char* PathName(PresentPath path) {
    return path == PresentPath::Surface ? "surface" : "texture";
}

bool PathReportWanted() {
    const char* value = SDL_getenv("DEMO_PRESENT_REPORT");
    return value != nullptr && *value != '\0' && SDL_strcmp(value, "0") != 0;
}
