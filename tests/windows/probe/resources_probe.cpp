// What the system finds in a Windows program's resources, for the windows
// tests to run under Wine: for each .exe given, its application manifest
// (resource type 24, id 1) as one line of text, and its icon (group id 1):
// how many images the group holds and the size of the one the system picks
// for 32 x 32.
//   resources_probe EXE...   one block a program:
//     manifest: <the manifest's text, line ends as spaces>
//     icon: N images, 32x32 picked as WxH

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string ResourceText(HMODULE module, LPCSTR type, LPCSTR name) {
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) return "";
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    if (bytes == nullptr) return "";
    return std::string(bytes, SizeofResource(module, found));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: resources_probe EXE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", argv[i]);
        HMODULE module = LoadLibraryExA(argv[i], nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module == nullptr) {
            std::printf("cannot load: error %lu\n", GetLastError());
            continue;
        }
        std::string manifest = ResourceText(module, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
        for (char& c : manifest)
            if (c == '\r' || c == '\n') c = ' ';
        std::printf("manifest: %s\n", manifest.empty() ? "none" : manifest.c_str());
        // The group's header: reserved, type, count (16 bits each).
        const std::string group = ResourceText(module, MAKEINTRESOURCEA(14), MAKEINTRESOURCEA(1));
        const unsigned images =
            group.size() >= 6 ? unsigned(uint8_t(group[4])) | unsigned(uint8_t(group[5])) << 8 : 0;
        std::printf("icon: %u images", images);
        HICON icon = static_cast<HICON>(
            LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0));
        ICONINFO info{};
        BITMAP colours{};
        if (icon != nullptr && GetIconInfo(icon, &info) &&
            GetObjectA(info.hbmColor, sizeof colours, &colours) != 0) {
            std::printf(", 32x32 picked as %ldx%ld", colours.bmWidth, colours.bmHeight);
        }
        std::printf("\n");
        FreeLibrary(module);
    }
    return 0;
}
