// The image writers as the Windows build has them, for the windows tests to
// run under Wine: writes the probe's frames into DIR (a Windows path) one
// step after another and prints one line a step, "NAME written" or the
// writer's reason.

#include <cstdio>
#include <string>

#include "assets/image_writer.h"
#include "tests/windows/probe/probe_frame.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_files_probe DIR\n");
        return 2;
    }
    const struct {
        const char* name;
        int seed;
        ExistingFile existing;
    } steps[] = {
        {"frame.png", 1, ExistingFile::Replace},
        {"frame.png", 2, ExistingFile::Replace},  // over the first
        {"frame.bmp", 2, ExistingFile::Replace},
        {"frame.png", 3, ExistingFile::Keep},     // refused: the name is taken
        {"new.png", 3, ExistingFile::Keep},
    };
    const std::vector<uint8_t> palette = ProbePalette();
    for (const auto& step : steps) {
        const std::vector<uint8_t> pixels = ProbePixels(step.seed);
        const std::string path = std::string(argv[1]) + "\\" + step.name;
        std::string reason;
        const bool written = WriteFrameImage(path, pixels.data(), ProbeWidth, ProbeHeight,
                                             palette.data(), step.existing, &reason);
        std::printf("%s %s\n", step.name, written ? "written" : reason.c_str());
    }
    return 0;
}
