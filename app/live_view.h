#pragma once
// The programs' view, stepped by F2 in the shell: the display shows it in
// place of the picture through an overlay (render/frame_overlay.h) that this
// installs, drawn from each resolved frame's records (app/frame_views.h).
// What a view needs is allocated when F2 selects it, so frames allocate
// nothing.

#include "app/frame_views.h"
#include "render/draw_tally.h"
#include "render/span_display.h"
#include "render/span_views.h"

struct LiveView {
    FrameView view = FrameView::Picture;
    DrawTally* tally = nullptr;  // while a view is shown, the display's tally
    ViewPicture picture;         // the view at its own size, before fitting
};
extern LiveView liveView;

// F2: the next view (the ring only once the scene has its scroller). A view
// starting connects a tally and the overlay to display; the picture again
// takes both back and frees the tally. Sizes the picture for the view.
void StepLiveView(SpanDisplay& display);

// Back to the picture, the tally freed: the shell calls it when its display
// is gone.
void ResetLiveView();
