// The search threads. The engine searches with the main thread alone: no helper
// is created, so no node is ever shared and no cutoff comes from above.
#include "search/threads.h"

#include "shell/options.h"

thread_record thread_records[MAX_THREADS];
int thread_count = 1;

void threads_init() { thread_create(); }

void thread_create() {
  for (thread_record& record : thread_records) {
    record.state = THREAD_TOLD_TO_SLEEP;
    record.split_count = 0;
  }
}

void threads_start() {
  thread_count = 1;
  thread_records[0].split_count = 0;
  thread_records[0].state = THREAD_SEARCHING;
}

void threads_stop() {}

void threads_quit() {}

bool thread_cutoff(int) { return false; }

bool thread_helper_available(int) { return false; }

bool thread_split(board&, int&, int, int, int, int, uint16_t*, int, int&, int&, int&,
                  sort_state&, uint16_t*, int, bool, int) {
  return false;
}
