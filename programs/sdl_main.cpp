// The entry point of both programs over SDL.

#include "programs/layer_start.h"
#include "programs/this_program.h"

int main(int argc, char** argv) { return RunOverLayer(thisProgram, argc, argv); }
