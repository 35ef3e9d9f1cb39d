#pragma once
// Loading the data set again while the scene runs (a change of its files, F5).

// Between frames: loads dataDirectory's set whole and puts it in the running
// scene's place (app/frame_driver.h, ReplaceScene). A set that cannot be loaded
// changes nothing; its refusal is one line on standard error, worded as the
// first load's. Does nothing while no scene runs. showNow: no frames run
// (paused, inactive), so the frame shown is composed again with the new set.
void ReloadDataSet(bool showNow);
