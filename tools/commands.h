#pragma once
// The commands of demo-assets. Each takes the arguments after its own name and
// returns the exit status: 0 done, 1 failed (one line on standard error, or
// for check the rejected files on standard output), 2 bad arguments (a usage
// line on standard error).

constexpr const char* MakeUsage = "usage: demo-assets make DIR";
constexpr const char* CheckUsage = "usage: demo-assets check DIR";
constexpr const char* RenderUsage =
    "usage: demo-assets render DIR OUT [--size WxH] [--frames N] [--mouse X,Y] "
    "[--hold KEY@FROM-TO ...]";

// Writes the default data set into DIR.
int MakeCommand(int argc, char** argv);

// Loads the six files of DIR as the programs do and prints one line per file:
// what it holds, or the programs' own line for why it is rejected. 1 if any is.
int CheckCommand(int argc, char** argv);

// Runs the frame driver on an in-memory display with scripted input and writes
// one presented frame as an image.
int RenderCommand(int argc, char** argv);
