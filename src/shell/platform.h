// The platform layer: input polling, clocks and dynamic libraries. The only
// module that talks to the operating system directly.
#pragma once

// True when a line (or the end of input) is waiting on standard input.
bool stdin_has_data();
// Seconds of a monotonic clock, with millisecond resolution.
double clock_wall();
// Seconds of processor time used by the whole process.
double clock_process();

// Loads a shared library by its engine name ("egtb.dll", "egbb.dll" map to the
// platform's libegtb.so, libegbb.so), beside the executable first; null on failure.
void* library_load(const char* name);
void* library_symbol(void* handle, const char* name);
void library_free(void* handle);
