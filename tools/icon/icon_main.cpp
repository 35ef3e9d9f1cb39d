// demo-icon OUT.ico: the programs' icon for Windows, drawn from the default
// data set's corner sprite (its emblem) in its own colours. The Windows
// builds compile it into each .exe (programs/windows/).

#include <cstdio>
#include <cstring>
#include <string>

#include "assets/atomic_file.h"
#include "assets/bitmap8.h"
#include "assets/data_set_files.h"
#include "base/out_of_memory.h"
#include "tools/art/default_data.h"
#include "tools/icon/program_icon.h"

int main(int argc, char** argv) {
    ReportOutOfMemoryAs("demo-icon");
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-icon OUT.ico\n");
        return 2;
    }
    std::string reason;
    for (const FileContents& file : DefaultDataFiles("")) {
        if (file.path != CornerSpriteFile) continue;
        Bitmap8* emblem = DecodeBitmap8(file.bytes.data(), file.bytes.size(), &reason);
        if (emblem == nullptr) break;
        const IconPicture picture{emblem->pixels, emblem->width, emblem->height, emblem->palette,
                                  CornerSpriteKey};
        std::vector<uint8_t> icon;
        const bool encoded = EncodeIcon(picture, {16, 24, 32, 48, 64, 256}, &icon, &reason);
        ReleaseBitmap8(emblem);
        if (encoded && WriteWholeFile(argv[1], icon.data(), icon.size(), &reason)) return 0;
        break;
    }
    if (reason.empty()) reason = std::string("the default data set has no ") + CornerSpriteFile;
    std::fprintf(stderr, "demo-icon: cannot make \"%s\": %s\n", argv[1], reason.c_str());
    return 1;
}
