/*
 * Shows a chosen view of the drawing in place of the frame. StepLiveView moves to the next view,
 * hands the display a tally and the overlay, and sizes the view's picture; DrawOver then draws
 * into that picture and fits it over the frame. Both work on the one liveView record, so the
 * picture has to be sized before the overlay draws.
 */
#include "app/live_view.h"

#include <new>

#include "app/frame_driver.h"
#include "render/frame_overlay.h"

LiveView liveView;

namespace {

FrameRecords LiveRecords(const SpanDisplay& display, const uint8_t* frame, int32_t stride,
                         const uint8_t* scenePalette) {
    return {&display, frame, stride, liveView.tally, demoState.scroller, scenePalette};
}

// The view fitted over the frame, in the view's palette; the picture (and
// the ring before the scene has a scroller) as the frame is.
class LiveViewOverlay : public FrameOverlay {
public:
    const uint8_t* DrawOver(const SpanDisplay& display, uint8_t* frame, int32_t stride,
                            const uint8_t* scenePalette) override {
        const FrameView view = liveView.view;
        if (view == FrameView::Picture || liveView.tally == nullptr ||
            (view == FrameView::Ring && demoState.scroller == nullptr))
            return nullptr;
        DrawViewPicture(view, LiveRecords(display, frame, stride, scenePalette), &liveView.picture);
        FitViewPicture(liveView.picture, frame, display.width, display.height, stride);
        return liveView.picture.palette;
    }
};

LiveViewOverlay overlay;

}  // namespace

void StepLiveView(SpanDisplay& display) {
    liveView.view = NextFrameView(liveView.view);
    if (liveView.view == FrameView::Ring && demoState.scroller == nullptr)
        liveView.view = NextFrameView(liveView.view);
    if (liveView.view == FrameView::Picture) {
        // The display lets go of the tally before the delete, so it is not left holding a freed
        // one.
        display.tally = nullptr;
        display.overlay = nullptr;
        delete liveView.tally;
        liveView.tally = nullptr;
        return;
    }
    // Without memory for its tally a view shows the picture.
    if (liveView.tally == nullptr) {
        liveView.tally = new (std::nothrow) DrawTally(display.width, display.height);
        display.tally = liveView.tally;
    }
    display.overlay = &overlay;
    int32_t width = 0;
    int32_t height = 0;
    // No frame is at hand here, so the records carry a null frame and palette, and the size may
    // depend on neither.
    ViewPictureSize(liveView.view, LiveRecords(display, nullptr, 0, nullptr), &width, &height);
    // Widening width first makes the product a size_t rather than an int32_t.
    liveView.picture.pixels.resize(static_cast<size_t>(width) * height);
}

void ResetLiveView() {
    delete liveView.tally;
    liveView.tally = nullptr;
    liveView.view = FrameView::Picture;
}
