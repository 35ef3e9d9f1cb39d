#pragma once
// SIGINT and SIGTERM end demo-assets with what it was writing removed: the
// paths held for removal (assets/atomic_file.h) go, one line says why the
// tool stopped, and the status is 128 and the signal's number (130, 143).

void EndCleanlyOnInterrupt();

// From now on SIGINT is how the user ends a run that would go on forever
// (import --watch): the held paths still go, then one line and status 0.
void TakeInterruptAsTheEnd();
