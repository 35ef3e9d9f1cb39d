#pragma once
// Every operator new and delete of a test program that compiles
// allocation_count.cpp is counted; the heap can be made to refuse, to show
// what a path that must grow does without it.

extern long newCalls;
extern long deleteCalls;
extern bool heapExhausted;  // while set, every operator new fails
