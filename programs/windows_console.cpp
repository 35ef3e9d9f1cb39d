#include "programs/windows_console.h"

#include <fcntl.h>
#include <io.h>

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

// Points stream (descriptor number) at path, a file or CONOUT$. A stream
// that had no handle at start-up has no descriptor (-2), which freopen
// refuses (Wine's C library): the path gets the stream's own number, which
// the stream is then set to write to.
bool Redirect(std::FILE* stream, int number, const char* path) {
    if (std::freopen(path, "w", stream) != nullptr) return true;
    const int file = _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0600);
    if (file < 0) return false;
    const bool moved = _dup2(file, number) == 0;
    _close(file);
    if (!moved) return false;
    stream->_file = number;
    stream->_flag = _IOWRT;
    return true;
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
    if (!Redirect(stderr, 2, capturePath)) {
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
        if (!output) Redirect(stdout, 1, "CONOUT$");
        if (!errors) Redirect(stderr, 2, "CONOUT$");
        return;
    }
    if (!errors) CaptureErrors();
}
