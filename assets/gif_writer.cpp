/*
 * Encodes frames as they arrive and passes giflib's output bytes to an AtomicFile. Start opens the
 * encoder, each AddFrame writes one image, and Finish closes the stream and commits. The shared
 * State remembers the last picture and palette, which AddFrame compares with the new frame to
 * choose how much to write. giflib reaches the same State through its user pointer, so a refused
 * write can be reported in the atomic file's own words.
 */
#include "assets/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct GifWriter::State {
    AtomicFile* file = nullptr;
    GifFileType* gif = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int64_t frames = 0;
    std::vector<uint8_t> shown;  // the picture as the frames so far leave it
    // Kept apart from shownPalette: this one decides whether a frame needs a local colour table,
    // the other whether the frame must be written whole.
    uint8_t globalPalette[768] = {};
    uint8_t shownPalette[768] = {};
    // The atomic file's reason when it first refused bytes: giflib goes on
    // writing (the trailer on closing) after a failure, and those later
    // refusals must not hide the first.
    std::string writeFailure;
};

namespace {

// giflib takes a count other than size as a failed write, so returning 0 makes the giflib call in
// progress fail.
int WriteGifBytes(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* state = static_cast<GifWriter::State*>(gif->UserData);
    std::string reason;
    if (!state->file->Write(bytes, static_cast<size_t>(size), &reason)) {
        if (state->writeFailure.empty()) state->writeFailure = reason;
        return 0;
    }
    return size;
}

ColorMapObject* MapOf(const uint8_t* palette) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    return GifMakeMapObject(256, colours);
}

}  // namespace

GifWriter::GifWriter() : state_(new State) {}

// gif is non-null only between a successful Start and Finish. Closing still writes the trailer
// through WriteGifBytes, so the AtomicFile given to Start must outlive an unfinished writer.
// Nothing is committed here.
GifWriter::~GifWriter() {
    if (state_->gif != nullptr) {
        int error = 0;
        EGifCloseFile(state_->gif, &error);
    }
}

namespace {

// The atomic file's reason wins, since giflib's error would only say that a write failed.
std::string Failure(const GifWriter::State& state, int error) {
    if (!state.writeFailure.empty()) return state.writeFailure;
    return "cannot write \"" + state.file->Target() + "\": giflib: " + GifErrorString(error);
}

}  // namespace

bool GifWriter::Start(AtomicFile& file, int32_t width, int32_t height, std::string* reason) {
    State& state = *state_;
    state.file = &file;
    state.width = width;
    state.height = height;
    int error = 0;
    state.gif = EGifOpen(&state, WriteGifBytes, &error);
    if (state.gif == nullptr) {
        *reason = Failure(state, error);
        return false;
    }
    // Must come before the screen descriptor, because giflib writes the version with it.
    EGifSetGifVersion(state.gif, true);
    // The zeros are never compared with a frame: the first one is written whole and without a
    // transparent index.
    state.shown.assign(static_cast<size_t>(width) * height, 0);
    return true;
}

bool GifWriter::AddFrame(const uint8_t* pixels, const uint8_t* palette, std::string* reason) {
    State& state = *state_;
    GifFileType* const gif = state.gif;
    const int32_t width = state.width;
    bool ok = true;
    // The screen descriptor waits for the first frame because it carries that frame's palette.
    // giflib copies the map, so it is freed at once.
    if (state.frames == 0) {
        std::memcpy(state.globalPalette, palette, 768);
        ColorMapObject* map = MapOf(palette);
        ok = map != nullptr && EGifPutScreenDesc(gif, width, state.height, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        static const GifByteType loop[] = {1, 0, 0};  // sub-block 1: loop count 0, forever
        ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }

    // The rectangle to write: all of the first frame and of a frame whose
    // palette changed, else the box around what changed (one pixel if
    // nothing did: every frame is a frame of the animation).
    const bool whole = state.frames == 0 || std::memcmp(palette, state.shownPalette, 768) != 0;
    int32_t left = 0, top = 0, right = width, bottom = state.height;
    if (!whole) {
        // Starts as an inside-out box that the first changed pixel turns right. right and bottom
        // are exclusive: changes at (3, 5) and (7, 6) give left 3, top 5, right 8, bottom 7, a
        // rectangle of 5 x 2.
        left = width, top = state.height, right = 0, bottom = 0;
        for (int32_t y = 0; y < state.height; ++y) {
            const uint8_t* now = pixels + static_cast<size_t>(y) * width;
            const uint8_t* was = state.shown.data() + static_cast<size_t>(y) * width;
            for (int32_t x = 0; x < width; ++x) {
                if (now[x] == was[x]) continue;
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
        }
        // A changed pixel makes right at least 1, so 0 means that nothing changed.
        if (right == 0) left = 0, top = 0, right = 1, bottom = 1;
    }

    // An index that no changed pixel of the rectangle uses stands for the
    // unchanged ones.
    int transparent = NO_TRANSPARENT_COLOR;
    if (!whole) {
        // Marks the indices of all pixels in the rectangle, unchanged ones too. If 0, 1 and 3 are
        // used, 2 becomes transparent; if all 256 are, none does and the unchanged pixels are
        // written with their own indices.
        bool used[256] = {};
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) used[pixels[static_cast<size_t>(y) * width + x]] = true;
        for (int i = 0; i < 256 && transparent == NO_TRANSPARENT_COLOR; ++i)
            if (!used[i]) transparent = i;
    }
    // The frame has to stay in place after its delay, since the next rectangle is drawn over it.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, GifFrameDelay, transparent};
    GifByteType extension[4];
    const size_t extensionBytes = EGifGCBToExtension(&control, extension);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionBytes),
                                extension) == GIF_OK;

    ColorMapObject* local = nullptr;
    // Separate from the test for a whole frame: a frame that returns to the global palette is
    // written whole without a local table, while one that repeats the previous local palette can
    // be a small rectangle but still needs its table.
    if (std::memcmp(palette, state.globalPalette, 768) != 0) {
        local = MapOf(palette);
        ok = ok && local != nullptr;
    }
    ok = ok && EGifPutImageDesc(gif, left, top, right - left, bottom - top, false, local) == GIF_OK;
    GifFreeMapObject(local);
    std::vector<GifPixelType> line(static_cast<size_t>(right - left));
    for (int32_t y = top; ok && y < bottom; ++y) {
        const uint8_t* now = pixels + static_cast<size_t>(y) * width;
        const uint8_t* was = state.shown.data() + static_cast<size_t>(y) * width;
        for (int32_t x = left; x < right; ++x)
            line[static_cast<size_t>(x - left)] =
                transparent != NO_TRANSPARENT_COLOR && now[x] == was[x]
                    ? static_cast<GifPixelType>(transparent)
                    : now[x];
        ok = EGifPutLine(gif, line.data(), right - left) == GIF_OK;
    }
    if (!ok) {
        *reason = Failure(state, gif->Error);
        return false;
    }
    // Only a frame written in full becomes the picture that the next one is compared with.
    std::memcpy(state.shown.data(), pixels, state.shown.size());
    std::memcpy(state.shownPalette, palette, 768);
    ++state.frames;
    return true;
}

bool GifWriter::Finish(std::string* reason) {
    State& state = *state_;
    int error = 0;
    const int closed = EGifCloseFile(state.gif, &error);
    // Cleared whether or not closing worked, so the destructor does not close it again.
    state.gif = nullptr;
    if (closed != GIF_OK) {
        *reason = Failure(state, error);
        return false;
    }
    // The commit comes after closing, which writes the trailer.
    return state.file->Commit(reason);
}
