// The platform layer: input polling, clocks, threads and dynamic libraries. The only
// module that talks to the operating system directly.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

// True when a whole line, or an end of input that stdin_read_line has not yet answered,
// is waiting on standard input. Never waits: the bytes that have arrived are gathered
// into the reader's buffer, and a line still arriving in pieces does not count.
bool stdin_has_data();
// Reads one whole line of standard input, whatever its length, through a buffer of
// its own (a byte at a time, a megabyte line would cost a million system calls); false
// at end of input. The line feed and a carriage return in front of it are removed.
bool stdin_read_line(std::string& line);
// Forgets what was read of standard input: for a new descriptor put in its place.
void stdin_forget();
// Seconds of a monotonic clock, with millisecond resolution.
double clock_wall();
// Seconds of processor time used by the whole process.
double clock_process();

// Opens a regular file for binary reading; null when the path names anything else
// (a directory, a FIFO, a device) or cannot be opened. Never blocks.
FILE* file_open_regular(const char* path);
// Whether the path names a directory.
bool path_is_directory(const char* path);
// Whether the stream is a terminal (a person watching, not a file or a pipe).
bool file_is_terminal(FILE* file);
// Hands the caller the process's standard output as a stream of its own and points
// standard output at the null device: lines the engine writes there afterwards
// (send_line) go nowhere, while the stream reaches where standard output went. Null
// when the system refuses (standard output is then left as it was).
FILE* stdout_take_over();
// Points standard output at the null device, whether it was open or closed: the
// engine's own lines go nowhere, and no file opened afterwards can take the place of
// a closed standard output (and with it those lines). False when the system refuses.
bool stdout_to_null_device();
// Writing to a pipe whose reader has gone no longer ends the process (SIGPIPE): the
// write fails instead, with errno EPIPE.
void process_ignore_broken_pipe();

// Zeroed memory for a large table, in huge pages where the system offers them (few
// page faults and address-translation misses), backed with memory by a background
// thread; null on failure. Released with table_memory_free and the same size.
void* table_memory_allocate(size_t bytes);
void table_memory_free(void* memory, size_t bytes);
// Returns once the latest table is backed in full.
void table_memory_wait();

// The engine's own files (its libraries, its default opening book) lie beside the
// executable in a build tree; an installed engine, <prefix>/bin/quorvel, keeps them in
// <prefix>/lib/quorvel. Returns the path of the first of those two places where the
// relative name exists, or an empty text.
std::string engine_file_find(const char* name);

// Loads a shared library by its engine name ("egtb.dll", "egbb.dll" map to the
// platform's libegtb.so, libegbb.so), from the engine's own files first (beside the
// executable, then its installed library folder); null on failure.
void* library_load(const char* name);
void* library_symbol(void* handle, const char* name);
void library_free(void* handle);

// An auto-reset event: each signal releases one wait, and a signal given while
// nobody waits is kept for the next wait.
struct platform_event {
  std::mutex lock;
  std::condition_variable wake;
  bool signalled = false;
};
void event_signal(platform_event& event);
// Waits without a time limit for the event, and resets it.
void event_wait(platform_event& event);

// Starts a thread running routine(argument), detached from the caller: the
// process may end while it runs. False when the system refuses a thread.
bool thread_launch(void (*routine)(int), int argument);
// One step of a spin loop: tells the processor that the thread is waiting.
void cpu_relax();
// Gives the rest of the time slice to another thread.
void thread_yield();

// A lock for short sections that threads on other processors take often: a waiter
// spins (the holder is running and leaves in a fraction of a microsecond) and gives up
// its time slices only after a long spin, when the holder has lost its processor. A
// waiter that slept instead would, on waking, wait for any other work that took its
// processor meanwhile, low-priority work included, for that work's whole time slice.
// Meets the standard lock interface, for std::lock_guard.
struct spin_lock {
  std::atomic<bool> held{false};
  void lock();
  void unlock() { held.store(false, std::memory_order_release); }
};
// Lets the calling thread sleep for about that many seconds.
void thread_sleep(double seconds);
// The number of processors the process may run on (at least 1).
int processor_count();
// The processor the calling thread runs on, -1 when unknown.
int thread_processor();
// Moves the calling thread off a processor that another of the caller's threads holds:
// to the first processor it may run on that is not among `taken` (`taken_count` of
// them), after which it may again run on any of them, as before. The processor moved
// to, or -1 when every one is taken or the system refuses.
int thread_move_to_free_processor(const int* taken, int taken_count);
// Blocks while `word` holds `expected`, for at most `timeout_ms` milliseconds (without
// a limit when negative). May return early: the caller looks again at what it waits for.
void word_wait(std::atomic<int>& word, int expected, int timeout_ms);
// Wakes every thread blocked in word_wait on the word.
void word_wake(std::atomic<int>& word);
// Ends the process with the status at once, without running exit handlers: for
// when other threads may still be at work on process-wide tables.
[[noreturn]] void process_exit_now(int status);
