// Starts a command line as Explorer starts a program: no console and no
// standard handles, so the program must show its errors itself. Waits for it
// and ends with its status (99 when it could not be started).

#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) return 99;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // all three null
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, argv[1], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &started))
        return 99;
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 99;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
