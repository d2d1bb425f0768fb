// The search threads: thread 0 (the main thread) and the helpers that share the
// nodes it offers at split points. The driver wakes them at the start of a search
// and parks them at its end; the interior search asks whether a cutoff above a
// thread's work makes it stop, and offers nodes to idle helpers.
//
// A master that has searched at least one move of a node may open a split point:
// it books up to four idle threads, and all of them take the node's remaining
// moves from the node's shared move picker until the moves run out or one of them
// fails high. Every thread searches on its own copy of the board.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "ground/platform.h"
#include "ground/util.h"
#include "search/ordering.h"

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
constexpr int SPLIT_MAX_HELPERS = 4;

// A node shared by its master and the helpers it booked. The fields from `alpha`
// to `exhausted` and the picker are guarded by `lock`; the rest is fixed while the
// split point is open. `cutoff` and `workers` are also read without the lock.
struct split_point {
  ::board* board;         // the master's board at the node
  split_point* parent;    // the master's active split point when this one opened
  sort_state* picker;     // the node's move picker, shared
  spin_lock lock;
  int alpha;
  int best_move;
  int best_value;
  int played_count;
  int beta;
  int depth;
  int static_eval;
  int height;
  int node_type;
  bool in_check;
  uint16_t* played;       // the master's list of moves searched at the node
  uint16_t* pv;           // the master's PV buffer of the node
  int master;
  std::atomic<bool> helpers[MAX_THREADS];
  std::atomic<int> workers;  // master and helpers still working here
  bool exhausted;            // the picker has no more moves
  // A move failed high: everybody below stops. Read at every node of every thread
  // working below, so kept off the line of the fields written under the lock.
  alignas(64) std::atomic<bool> cutoff;
};

// Each record starts a cache line, and the state, which the thread spins on while
// others change it, has a line of its own, shared only with the words that block and
// wake the thread during a search.
struct thread_record {
  alignas(64) split_point* active_split = nullptr;  // the innermost split point it works under
  split_point split_points[SPLIT_POINTS_PER_THREAD];
  platform_event wake;
  std::atomic<int> split_count;  // changed under the split lock only
  alignas(64) std::atomic<int> state;
  // Raised by whoever changes what the thread waits for (its state, or the workers
  // of its own split point); the thread blocks on it while nothing changes.
  std::atomic<int> wake_count;
  std::atomic<bool> blocked;  // the thread is (about to be) blocked on wake_count
  // The processor the thread last found itself on while it took part in a search, -1
  // while it sleeps or blocks.
  std::atomic<int> processor;
};

// The records live for the whole process and are never destroyed, so that a
// helper still running while the process ends never meets a dead lock or event.
extern thread_record* const thread_records;
// Number of threads of the current search ("Threads", 1 to 16).
extern std::atomic<int> thread_count;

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
// The loop of a thread without work: sleeps between searches, spins during one,
// and works wherever it is booked. With its own split point it returns once every
// worker has left it.
void thread_idle_loop(int thread, split_point* own);
// A worker leaves the split point after its last move: its helper flag is cleared and
// the workers counted down; the master is woken when it was the last. Called with the
// split point's lock held.
void split_leave(split_point& sp, int thread);
// The next move of a split point for the calling thread, with the picker's class of
// the move in `ordering_value`; NO_MOVE when none is left or the work is void.
// Called with the split point's lock held.
int split_next_move(split_point& sp, board& b, int thread, int& ordering_value);

// Called by the main thread as it polls during a search (`elapsed`: seconds of the
// search): now and then reads how long the search's threads waited for a processor
// while they wanted one. While other work keeps them waiting, the engine's threads
// without work block after a short spin instead of spinning on (with more threads than
// processors they always do).
void threads_watch_machine(double elapsed);
// True while the machine is found busy with other work.
bool threads_contended();

// The number of split points opened since start-up (for tests and statistics).
int64_t thread_split_total();
// The number of times a thread without work blocked instead of spinning (it does so
// only when the search has more threads than the processors it may run on).
int64_t thread_block_total();
