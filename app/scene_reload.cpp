/*
 * Builds a second scene beside the running one and swaps it in only once it has loaded whole, so
 * both are in memory for a while.
 */
#include "app/scene_reload.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/scene.h"
#include "app/shell.h"
#include "base/out_of_memory.h"

void ReloadDataSet(bool showNow) {
    if (demoState.state != Run || display == nullptr) return;
    const OutOfMemoryTask task("loading the data set");
    std::string failure;
    std::unique_ptr<LoadedScene> scene =
        LoadScene(dataDirectory, display->width, display->height, &failure);
    if (scene == nullptr) {
        std::fprintf(stderr, "%s: %s\n", shellSettings.programName, failure.c_str());
        return;
    }
    // Comes before the redraw, so that the frame composed shows the new set.
    ReplaceScene(std::move(scene));
    if (showNow) RedrawFrame();
}
