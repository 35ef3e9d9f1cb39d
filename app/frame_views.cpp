/*
 * Turns one resolved frame's records into a picture of the chosen view, fits such a picture into a
 * frame of another size, and words the frame's statistics. DrawViewPicture takes its size from
 * ViewPictureSize, prepares pixels and palette, then fills the pixels according to the view;
 * FitViewPicture can then scale the result. No state is kept here between calls, so the records
 * passed in must still describe the wanted frame.
 */
#include "app/frame_views.h"

#include <algorithm>
#include <cstring>

#include "scroll/ring_view.h"

namespace {

// The entry of palette nearest to (red, green, blue): the ring view's marks
// are drawn in the scene's own palette.
uint8_t NearestEntry(const uint8_t* palette, int32_t red, int32_t green, int32_t blue) {
    int32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int32_t i = 0; i < 256; ++i) {
        const int64_t dr = palette[3 * i] - red;
        const int64_t dg = palette[3 * i + 1] - green;
        const int64_t db = palette[3 * i + 2] - blue;
        const int64_t distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when several entries are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

void ViewPictureSize(FrameView view, const FrameRecords& records, int32_t* width,
                     int32_t* height) {
    *width = records.display->width;
    *height = records.display->height;
    // A 640 x 480 display gives a 1280 x 480 picture.
    if (view == FrameView::Writes) *width *= 2;
    if (view == FrameView::Ring) {
        *width = records.scroller->stride;
        *height = records.scroller->ringHeight;
    }
}

void DrawViewPicture(FrameView view, const FrameRecords& records, ViewPicture* picture) {
    const SpanDisplay& display = *records.display;
    ViewPictureSize(view, records, &picture->width, &picture->height);
    // In a reused picture resize leaves earlier pixels in place, which is why the Writes case
    // clears them itself.
    picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height);
    std::memcpy(picture->palette, records.scenePalette, sizeof picture->palette);
    // Must follow the copy of the scene's palette, which would otherwise overwrite the view's own
    // entries.
    FillViewPalette(view, picture->palette);
    uint8_t* const pixels = picture->pixels.data();
    const int32_t stride = picture->width;
    switch (view) {
    case FrameView::Picture:
        // Copied row by row because the frame's stride may be larger than the picture's width.
        for (int32_t row = 0; row < display.height; ++row)
            std::memcpy(pixels + static_cast<size_t>(row) * stride,
                        records.frame + static_cast<size_t>(row) * records.frameStride,
                        static_cast<size_t>(display.width));
        return;
    case FrameView::Spans: DrawSpansView(display, *records.tally, pixels, stride); return;
    case FrameView::Priority: DrawPriorityView(display, pixels, stride); return;
    case FrameView::Writes:
        std::fill(picture->pixels.begin(), picture->pixels.end(), 0);
        CountResolveWrites(display, pixels, stride);
        // Each painter row starts display.width pixels into the picture's row. Without counts the
        // right half keeps the zeros filled in above.
        if (records.tally->counts != nullptr) {
            for (int32_t row = 0; row < display.height; ++row)
                std::memcpy(pixels + static_cast<size_t>(row) * stride + display.width,
                            records.tally->counts + static_cast<size_t>(row) * display.width,
                            static_cast<size_t>(display.width));
        }
        return;
    case FrameView::Ring:
        // The marks are asked for as white and magenta and get the closest entries of the finished
        // palette.
        DrawRingView(*records.scroller, display.width, display.height,
                     NearestEntry(picture->palette, 255, 255, 255),
                     NearestEntry(picture->palette, 255, 0, 255), pixels, stride);
        return;
    }
}

void FitViewPicture(const ViewPicture& picture, uint8_t* frame, int32_t width, int32_t height,
                    int32_t stride) {
    // Both sizes are divisors below, so an empty picture leaves the frame untouched.
    if (picture.width <= 0 || picture.height <= 0) return;
    // The largest scale of the picture that fits both ways, in 1/65536ths.
    const int64_t scale = std::min(int64_t{width} * 65536 / picture.width,
                                   int64_t{height} * 65536 / picture.height);
    // Rounding down keeps the result inside the frame. A 1280 x 480 picture in a 640 x 480 frame
    // has scale 32768, so it is shown 640 x 240 with top 120.
    const int32_t shownWidth = static_cast<int32_t>(picture.width * scale / 65536);
    const int32_t shownHeight = static_cast<int32_t>(picture.height * scale / 65536);
    const int32_t left = (width - shownWidth) / 2;
    const int32_t top = (height - shownHeight) / 2;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = frame + static_cast<size_t>(y) * stride;
        // Should shownHeight round down to 0, every row counts as a bar and the division by it
        // below is not reached.
        if (y < top || y >= top + shownHeight) {
            std::memset(line, 0, static_cast<size_t>(width));
            continue;
        }
        // In that example frame row 121 reads picture row 1 * 480 / 240 = 2, and the last shown
        // row, 359, reads row 478.
        const uint8_t* source = picture.pixels.data() +
                                static_cast<size_t>((y - top) * int64_t{picture.height} / shownHeight) *
                                    picture.width;
        std::memset(line, 0, static_cast<size_t>(left));
        for (int32_t x = 0; x < shownWidth; ++x)
            line[left + x] = source[x * int64_t{picture.width} / shownWidth];
        // Takes the odd column when the spare width is odd: 5 spare columns make 2 on the left and
        // 3 here.
        std::memset(line + left + shownWidth, 0, static_cast<size_t>(width - left - shownWidth));
    }
}

// The display is examined at the time of the call, so call it before the next frame begins. Tiles
// streamed is the difference of two scroller counts: 1041 less 1000 gives 41.
std::string FrameStatistics(const FrameRecords& records) {
    const SpanDisplay& display = *records.display;
    return "spans taken " + std::to_string(SpansTaken(display)) + ", insertions " +
           std::to_string(records.tally->insertions) + ", long " +
           std::to_string(display.longInsertions) + ", written " +
           std::to_string(ResolveWrites(display)) + ", painter " +
           std::to_string(records.tally->painterWrites) + ", tiles streamed " +
           std::to_string(records.scroller->tilesPlaced - records.scroller->tilesPlacedBefore);
}
