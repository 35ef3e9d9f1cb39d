#include "programs/windows_console.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32.h"

namespace {

const char* boxTitle = "";
char capturePath[MAX_PATH] = "";

// A handle the program was given: a file, a pipe or a console.
bool Given(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// At exit, whichever way the program ends: what standard error received, in
// one box, then the file is gone.
void ShowCapturedLines() {
    std::fflush(stderr);
    std::string text;
    if (std::FILE* captured = std::fopen(capturePath, "rb")) {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, captured)) > 0) text.append(buffer, read);
        std::fclose(captured);
    }
    std::fclose(stderr);
    DeleteFileA(capturePath);
    if (!text.empty()) MessageBoxA(nullptr, text.c_str(), boxTitle, MB_OK | MB_ICONERROR);
}

// Standard error into a file of the temporary folder, for the box.
void CaptureErrors() {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH) return;
    if (GetTempFileNameA(folder, "dmo", 0, capturePath) == 0) return;
    if (std::freopen(capturePath, "w", stderr) == nullptr) {
        DeleteFileA(capturePath);
        return;
    }
    std::atexit(ShowCapturedLines);
}

}  // namespace

void ConnectStandardStreams(const char* programName) {
    boxTitle = programName;
    const bool output = Given(STD_OUTPUT_HANDLE);
    const bool errors = Given(STD_ERROR_HANDLE);
    if (output && errors) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!output) std::freopen("CONOUT$", "w", stdout);
        if (!errors) std::freopen("CONOUT$", "w", stderr);
        return;
    }
    if (!errors) CaptureErrors();
}
