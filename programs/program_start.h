#pragma once
// What every entry point does around WinMain, the same on every platform: the
// command line read once, its answers printed, the shell and the load told
// what they need.

#include <string>

#include "app/shell.h"
#include "display/window_settings.h"
#include "programs/options.h"
#include "programs/program_table.h"

// What the shell needs to know of the program: the name its lines start with
// and the window class it registers. Tests and benchmarks that run WinMain in
// their own process install the same.
ShellSettings ShellSettingsFor(const ProgramDescription& program);

// The options' scaling as the displays take it (display/window_settings.h);
// the title, class and instance left empty.
WindowSettings DisplayScalingFor(const ProgramOptions& options);

// What each display's settings start from (MakeProgramDevices): the defaults,
// 1:1, unless the entry point sets it from DisplayScalingFor, as the Windows
// one does, where no layer of ours scales the windows.
extern WindowSettings displayScaling;

// Everything before WinMain, in this order: reads argv (ParseOptions) into
// *options, printing the usage or the version on standard output (status 0),
// or one line naming the fault and then the usage on standard error (2);
// installs ShellSettingsFor(program), saving F12's frames in the directory
// the program was started in; sets dataDirectory (app/frame_driver.h) to the
// directory --data names when it is one that can be read, else to the first
// place of programs/data_search.h that holds the set for a program at
// programPath (the full path of its file; empty when unknown); starts the
// timed run of --timedemo (app/timed_run.h). A step that fails writes one
// line (`demo-gdi: cannot read the data directory "x": not a directory`) and
// gives status 1. -1 when WinMain is to run, otherwise the status to end with.
int PrepareWinMain(const ProgramDescription& program, int argc, const char* const* argv,
                   const std::string& programPath, ProgramOptions* options);

// After WinMain, for a timed run: its one line on standard output when WinMain
// returned 0, followed by `, through the <presentPath> path` when presentPath
// is not empty; ends the timed run whatever the status.
void ReportTiming(const ProgramDescription& program, int status, const std::string& presentPath);
