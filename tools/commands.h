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
constexpr const char* ExportUsage = "usage: demo-assets export DATA_DIR OUT_DIR";
constexpr const char* ImportUsage =
    "usage: demo-assets import SCENE OUT_DIR [--veltor FILE] [--korea FILE] [--rimbo FILE] "
    "[--palette FILE]";

// Writes the default data set into DIR.
int MakeCommand(int argc, char** argv);

// Loads the six files of DIR as the programs do and prints one line per file:
// what it holds, or the programs' own line for why it is rejected. 1 if any is.
int CheckCommand(int argc, char** argv);

// Runs the frame driver on an in-memory display with scripted input and writes
// one presented frame as an image.
int RenderCommand(int argc, char** argv);

// Writes the data set of DATA_DIR as a Tiled map, indexed PNGs and a GIMP
// palette (tools/export_command.cpp lists the files).
int ExportCommand(int argc, char** argv);

// Reads a Tiled map (.tmx, .tmj, .json) and the pictures beside it into the six
// files of OUT_DIR, or refuses with one line and writes nothing.
int ImportCommand(int argc, char** argv);
