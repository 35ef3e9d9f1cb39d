/*
 * Copies the frame the display shows, then walks the numbered names upward until one can be
 * written. The copy is taken once, before the search, so each attempt writes the same picture.
 * Each way out prints one line, to standard output on success and to standard error otherwise.
 */
#include "app/frame_save.h"

#include <cstdio>
#include <string>

#include "app/shell.h"

#include "assets/image_writer.h"

namespace {

constexpr int MostSavedFrames = 9999;  // pALISTO-0001.png .. pALISTO-9999.png

}  // namespace

void SaveShownFrame(const SpanDisplay& display) {
    const char* const name = shellSettings.programName;
    FrameCopy frame;
    std::string why;
    if (!display.CopyShownFrame(&frame, &why)) {
        if (why.empty()) {
            std::fprintf(stderr, "%s: no frame is shown yet to save\n", name);
        } else {
            std::fprintf(stderr, "%s: cannot save the frame: %s\n", name, why.c_str());
        }
        return;
    }
    const std::string& directory = shellSettings.saveDirectory;
    // With no directory the prefix stays empty, since a lone slash would point at the root.
    const std::string prefix = directory.empty() ? std::string() : directory + "/";
    for (int number = 1; number <= MostSavedFrames; ++number) {
        char fileName[32];
        std::snprintf(fileName, sizeof fileName, "pALISTO-%04d.png", number);
        const std::string path = prefix + fileName;
        // A quick look past the names taken; the write itself never replaces one.
        if (std::FILE* existing = std::fopen(path.c_str(), "rb")) {
            // The name is in use: with 0001 and 0002 present, the third pass writes
            // pALISTO-0003.png.
            std::fclose(existing);
            continue;
        }
        std::string reason;
        bool taken = false;
        if (WriteFrameImage(path, frame.pixels.data(), frame.width, frame.height, frame.palette,
                            ExistingFile::Keep, &reason, &taken)) {
            // A bare name: the program could not tell its directory's path.
            std::printf("%s: saved the frame as %s%s\n", name, path.c_str(),
                        directory.empty() ? " in the current directory" : "");
            // Standard output may be fully buffered when it is redirected; the flush makes the
            // line appear now.
            std::fflush(stdout);
            return;
        }
        // Another program took the name since the look: try the next.
        if (taken) continue;
        // A failure other than a taken name ends the search instead of being repeated for the
        // remaining numbers.
        std::fprintf(stderr, "%s: %s\n", name, reason.c_str());
        return;
    }
    std::fprintf(stderr,
                 "%s: cannot save the frame: pALISTO-0001.png to pALISTO-%04d.png all exist in %s\n",
                 name, MostSavedFrames, directory.empty() ? "." : directory.c_str());
}

