#pragma once
// The commands of demo-assets. Each takes the arguments after its own name and
// returns the exit status: 0 done, 1 failed (one line on standard error, or
// for check the rejected files on standard output), 2 bad arguments (a line
// saying what is wrong, then the usage, on standard error). With --help
// anywhere among them, main prints the command's usage and the status is 0.

#include <string>

#include "programs/program_table.h"

// A program's frame as the usages write it: "WxH".
inline std::string FrameSizeText(const ProgramDescription& program) {
    return std::to_string(program.frameWidth) + "x" + std::to_string(program.frameHeight);
}

inline const char* MakeUsage() {
    return "usage: demo-assets make DIR [--force]\n"
           "  writes the default data set into DIR; a file there that differs from it is\n"
           "  replaced only with --force, or when it is as an earlier make left it";
}
inline const char* CheckUsage() {
    static const std::string usage =
        "usage: demo-assets check DIR [--size WxH]\n"
        "  loads the six files as the programs do, one line per file; the map is checked\n"
        "  for " + std::string(GdiProgram.name) + " (" + FrameSizeText(GdiProgram) + ") and " +
        DirectDrawProgram.name + " (" + FrameSizeText(DirectDrawProgram) +
        "), or for a WxH screen";
    return usage.c_str();
}
// The default size is demo-ddraw's frame.
inline const char* RenderUsage() {
    static const std::string usage =
        "usage: demo-assets render DIR OUT [--size WxH] [--frames N|A-B] [--view NAME] [--stats]\n"
        "                          [--mouse X,Y] [--hold KEY@FROM-TO ...]\n"
        "  OUT ends in .png (8-bit, indexed), .bmp (8-bit) or .gif (frames\n"
        "  A to B animated); --size sides 1 to 32767 (" + FrameSizeText(DirectDrawProgram) +
        "); --frames 1 to 10000000 (1);\n"
        "  --view picture, spans, priority, writes or ring (picture); --stats prints a line\n"
        "  per frame written; --mouse 0 to 65535 each (0,0); --hold KEY down from frame\n"
        "  FROM to TO, KEY one of left, right, up, down, escape";
    return usage.c_str();
}
inline const char* ExportUsage() {
    return "usage: demo-assets export DATA_DIR OUT_DIR [--force]\n"
           "  writes the scene as scene.tmx, tiles.tsx, tiles.png, veltor.png, korea.png,\n"
           "  rimbo.png and palette.gpl; a file there that differs from what demo-assets\n"
           "  last wrote there is replaced only with --force";
}
inline const char* ImportUsage() {
    return "usage: demo-assets import SCENE OUT_DIR [--veltor FILE] [--korea FILE] [--rimbo FILE] "
           "[--palette FILE] [--force] [--watch]\n"
           "  reads a Tiled map (.tmx, .tmj, .json) and its pictures into the six files; a file\n"
           "  there that differs from what demo-assets last wrote there is replaced only with\n"
           "  --force; --watch imports again after every save of a file it read, one line\n"
           "  each, until Ctrl+C";
}

// Writes the default data set into DIR as one set, with the stamp that names
// what it wrote (tools/commands/data_stamp.h). Refuses, writing nothing, when a file
// there differs from the set and the stamp does not show it as an earlier
// make's, unless --force.
int MakeCommand(int argc, char** argv);

// Loads the six files of DIR as the programs do and prints one line per file:
// what it holds, or the programs' own line for why it is rejected, and a line
// for each warning. 1 if any is rejected, or the map suits no screen asked for.
int CheckCommand(int argc, char** argv);

// Runs the frame driver on an in-memory display with scripted input and writes
// one presented frame, or a range of them as an animation, in one of its views.
int RenderCommand(int argc, char** argv);

// Writes the data set of DATA_DIR as a Tiled map, indexed PNGs and a GIMP
// palette (tools/commands/export_command.cpp lists the files).
int ExportCommand(int argc, char** argv);

// Reads a Tiled map (.tmx, .tmj, .json) and the pictures beside it into the six
// files of OUT_DIR, or refuses with one line and writes nothing; with --watch,
// again after every save (tools/commands/import_watch.h).
int ImportCommand(int argc, char** argv);
