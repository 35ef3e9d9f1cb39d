#pragma once
// The compositor has no fallback when the heap runs dry: a half-built span
// chain or frame would hand out memory that does not exist, so the program
// stops instead, with one line on standard error.

[[noreturn]] void StopOutOfMemory();
