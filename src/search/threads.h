// The search threads: thread 0 (the main thread) and the helpers that share the
// nodes it offers at split points. The driver wakes them at the start of a search
// and parks them at its end; the interior search asks whether a cutoff above a
// thread's work makes it stop, and offers nodes to idle helpers.
#pragma once

#include "board/board.h"
#include "search/ordering.h"
#include "shell/util.h"

// Thread states.
constexpr int THREAD_TOLD_TO_SLEEP = 0;
constexpr int THREAD_SLEEPING = 1;
constexpr int THREAD_IDLE = 2;
constexpr int THREAD_BOOKED = 3;
constexpr int THREAD_WORK_ASSIGNED = 4;
constexpr int THREAD_SEARCHING = 5;
constexpr int THREAD_TOLD_TO_QUIT = 6;
constexpr int THREAD_ENDED = 7;

constexpr int SPLIT_POINTS_PER_THREAD = 8;

struct thread_record {
  int split_count;
  int state;
};

extern thread_record thread_records[MAX_THREADS];
// Number of threads of the current search ("Threads", 1 to 16).
extern int thread_count;

void threads_init();
void thread_create();
void threads_start();
void threads_stop();
void threads_quit();

// True when a cutoff at the split point the thread works under, or above it,
// makes its work useless.
bool thread_cutoff(int thread);
// True when some thread may help the given master at a split point.
bool thread_helper_available(int thread);
// Shares the rest of a node's moves with idle helpers; false when no split took place.
bool thread_split(board& b, int& alpha, int old_alpha, int beta, int depth, int height,
                  uint16_t* pv, int node_type, int& best_value, int& played_nb, int& best_move,
                  sort_state& sort, uint16_t* played, int static_eval, bool in_check,
                  int thread);
