// The search threads and their split points.
//
// States move by single writers: a thread changes its own state with a
// compare-and-swap from the state it saw, so that an order from outside (sleep,
// quit, or a booking made under the split lock) is never overwritten. States are
// stored with release and loaded with acquire: whatever a master writes before
// handing work over (the active split point, the killers) is seen by the helper.
#include "search/threads.h"

#include <mutex>

#include "ground/options.h"
#include "ground/platform_machine.h"
#include "search/contention.h"
#include "search/driver.h"
#include "search/interior.h"
#include "search/records.h"

thread_record* const thread_records = new thread_record[MAX_THREADS]();
std::atomic<int> thread_count{1};

namespace {

// Guards the split counts, the booking of helpers and a master's active split point.
spin_lock& split_lock = *new spin_lock;
std::atomic<int64_t> split_total{0};
std::atomic<int64_t> block_total{0};
// Times a search thread went to sleep in any way (blocked, or put to sleep between
// searches): a sample of the machine with one in it measured wake-ups.
std::atomic<int64_t> sleep_total{0};

// A thread that waits for another to change state (to wake, to sleep, to end) spins,
// and after this many rounds with a processor pause gives up its time slices between
// rounds. A thread without work in the search never does (it spins or blocks, below).
constexpr int SPIN_ROUNDS_BEFORE_YIELD = 2000;
// With more search threads than processors, a spinning thread takes a processor from
// one with work: after spinning this long it blocks until somebody wakes it.
constexpr int SPIN_ROUNDS_BEFORE_BLOCK = 200;
// The main thread polls the input and the clock while it waits at a split point,
// every this many rounds, and blocks at most this long: "stop" and the time limits
// are never kept waiting.
constexpr int ROUNDS_PER_POLL = 256;
constexpr int MAIN_THREAD_BLOCK_MS = 1;

// More search threads than processors to run them (set as a search starts).
std::atomic<bool> oversubscribed{false};
// No more threads work at once than this (set as a search starts, and as the main
// thread watches the machine): beyond the processors the engine has, or while other
// work holds one of them, a thread booked would only take a processor from one with
// work, and its master would wait for it.
std::atomic<int> working_limit{MAX_THREADS};

// Other work wants the processors too: a thread without work blocks after a short spin
// rather than hold one (set by the main thread as it watches the machine).
std::atomic<bool> contended{false};

// How the machine is watched: every this many seconds of a search, the main thread reads
// how long each search thread ran and how long it was ready to run but waited for a
// processor. The scheduler makes a thread wait only for work it ranks at least as high,
// so a neighbour at a low priority does not count; a thread that blocks neither runs nor
// waits, so the engine's own blocking does not count either.
constexpr double WATCH_SAMPLE_SECONDS = 0.01;
double watch_sampled_at = -1.0;
contention_watch watch;
// The plan of the search under way (set and read by the thread that searches the root).
contention_plan search_plan;
int watched_count = 0;  // the thread count of the search the watch last followed
int64_t sleeps_at_sample = 0;  // the sleep count at the last sample
// The threads' reports, each opened by the thread itself (the main thread's by whichever
// thread starts the search), and their times at the last sample.
int probes[MAX_THREADS];
machine_thread_times last_times[MAX_THREADS];

bool waiting_must_block() {
  return oversubscribed.load(std::memory_order_relaxed) ||
         contended.load(std::memory_order_relaxed);
}

int state_of(int thread) { return thread_records[thread].state.load(std::memory_order_acquire); }

void state_set(int thread, int state) {
  thread_records[thread].state.store(state, std::memory_order_release);
}

// The thread's own move from `from` to `to`; fails when somebody else changed the
// state first.
bool state_change(int thread, int from, int to) {
  return thread_records[thread].state.compare_exchange_strong(from, to, std::memory_order_acq_rel);
}

// Wakes the thread if it blocks: called after changing what it waits for. The count
// is raised before the blocked flag is read, and the sleeper raises the flag before
// reading the count (both sequentially consistent): either the sleeper sees the new
// count and does not block, or the waker sees the flag and wakes it.
void thread_wake(int thread) {
  thread_record& record = thread_records[thread];
  record.wake_count.fetch_add(1, std::memory_order_seq_cst);
  if (record.blocked.load(std::memory_order_seq_cst)) word_wake(record.wake_count);
}

// A thread that wakes lands where the system puts it, often beside the thread that woke
// it, while the processor it left runs other work; the system takes its time to sort
// that out when the other work is busy (a tenth of a second and more beside a busy
// program at low priority, with the two threads at half speed meanwhile). So a thread
// that wakes on a processor another search thread holds moves itself to a processor
// none holds, when the engine has a processor for each of its threads.
void settle_on_own_processor(int thread) {
  int processor = thread_processor();
  const int count = thread_count.load(std::memory_order_relaxed);
  if (processor >= 0 && !oversubscribed.load(std::memory_order_relaxed)) {
    int taken[MAX_THREADS];
    int taken_count = 0;
    bool shared = false;
    for (int j = 0; j < count; j++) {
      const int other = j == thread ? -1 : thread_records[j].processor.load(std::memory_order_relaxed);
      if (other < 0) continue;
      taken[taken_count++] = other;
      shared = shared || other == processor;
    }
    if (shared) {
      const int moved = thread_move_to_free_processor(taken, taken_count);
      if (moved >= 0) processor = moved;
    }
  }
  thread_records[thread].processor.store(processor, std::memory_order_relaxed);
}

// Blocks the thread unless something changed since it read `seen` from its wake count
// (before it looked at what it waits for); a negative time limit means none.
void thread_block(int thread, int seen, int timeout_ms) {
  thread_record& record = thread_records[thread];
  record.blocked.store(true, std::memory_order_seq_cst);
  block_total.fetch_add(1, std::memory_order_relaxed);
  sleep_total.fetch_add(1, std::memory_order_relaxed);
  if (record.wake_count.load(std::memory_order_seq_cst) == seen) {
    record.processor.store(-1, std::memory_order_relaxed);
    word_wait(record.wake_count, seen, timeout_ms);
    settle_on_own_processor(thread);
  }
  record.blocked.store(false, std::memory_order_relaxed);
}

// An order from outside: the state is changed, and the thread woken if it blocks.
void state_order(int thread, int state) {
  state_set(thread, state);
  thread_wake(thread);
}

bool state_order_change(int thread, int from, int to) {
  if (!state_change(thread, from, to)) return false;
  thread_wake(thread);
  return true;
}

void idle_pause(int& spins) {
  if (spins < SPIN_ROUNDS_BEFORE_YIELD) {
    spins++;
    cpu_relax();
  } else {
    thread_yield();
  }
}

// Threads with work now: searching, or booked for a split point and about to.
int threads_working(int count) {
  int working = 0;
  for (int j = 0; j < count; j++) {
    int state = state_of(j);
    if (state == THREAD_SEARCHING || state == THREAD_WORK_ASSIGNED || state == THREAD_BOOKED) {
      working++;
    }
  }
  return working;
}

// How many more threads may be given work now.
int working_room(int count) {
  int limit = working_limit.load(std::memory_order_relaxed);
  if (limit >= count) return MAX_THREADS;
  int room = limit - threads_working(count);
  return room > 0 ? room : 0;
}

// Whether thread j may help master m: j takes part in the search and is idle, and
// either has no split point of its own open, or m works as a helper at j's latest
// one (an idle master waiting for its helpers only helps those helpers).
bool may_help(int j, int m) {
  if (j == m || j >= thread_count.load(std::memory_order_relaxed)) return false;
  if (state_of(j) != THREAD_IDLE) return false;
  const thread_record& record = thread_records[j];
  int open = record.split_count.load(std::memory_order_relaxed);
  if (open == 0) return true;
  return record.split_points[open - 1].helpers[m].load(std::memory_order_relaxed);
}

void thread_main(int index) {
  probes[index] = machine_thread_probe_open();
  thread_idle_loop(index, nullptr);
  state_set(index, THREAD_ENDED);
}

void sleep_until_woken(int thread) {
  int state = state_of(thread);
  if (!state_change(thread, state, THREAD_SLEEPING)) return;
  sleep_total.fetch_add(1, std::memory_order_relaxed);
  thread_records[thread].processor.store(-1, std::memory_order_relaxed);
  event_wait(thread_records[thread].wake);
  settle_on_own_processor(thread);
  state_change(thread, THREAD_SLEEPING, THREAD_IDLE);
}

void work_at_active_split(int thread) {
  thread_record& me = thread_records[thread];
  split_point& sp = *me.active_split;
  board copy;
  board_copy_position(copy, *sp.board);
  state_change(thread, THREAD_WORK_ASSIGNED, THREAD_SEARCHING);
  search_split(copy, sp, thread);
  state_change(thread, THREAD_SEARCHING, THREAD_IDLE);
}

// True when a cutoff at this split point or at one above it voids the work below.
bool cutoff_from(const split_point* sp) {
  for (; sp != nullptr; sp = sp->parent) {
    if (sp->cutoff.load(std::memory_order_relaxed)) return true;
  }
  return false;
}

// After the last worker left: the history and table entry of the node. A node broken
// off by "stop" or by a cutoff above it has no result to learn from (a cutoff at the
// node itself is its result).
void split_finish(board& b, const split_point& sp, int old_alpha, int thread) {
  if (search_stopped() || cutoff_from(sp.parent)) return;
  int best_move = sp.best_move;
  int best_value = sp.best_value;
  int beta = sp.beta;
  if (best_move != NO_MOVE) {
    bool cut_off = best_value >= beta;
    history_success(best_move, b, sp.depth, sp.height, thread, cut_off);
    if (cut_off && move_is_quiet_at(best_move, b)) {
      for (int i = 0; i < sp.played_count - 1; i++) history_fail(sp.played[i], b, sp.depth);
    }
  }
  if (sp.depth >= ONE_PLY) node_save(b, best_move, sp.depth, sp.height, best_value, old_alpha,
                                     beta, sp.static_eval);
}

// Books up to four helpers for a new split point of master m; null when m may not
// open one. Called with the split lock held.
split_point* split_open(int m, int* booked, int& booked_count) {
  thread_record& master = thread_records[m];
  int open = master.split_count.load(std::memory_order_relaxed);
  if (open >= SPLIT_POINTS_PER_THREAD || !thread_helper_available(m)) return nullptr;
  split_point* sp = &master.split_points[open];
  master.split_count.store(open + 1, std::memory_order_relaxed);
  for (std::atomic<bool>& flag : sp->helpers) flag.store(false, std::memory_order_relaxed);
  booked_count = 0;
  int count = thread_count.load(std::memory_order_relaxed);
  int wanted = working_room(count);
  if (wanted > SPLIT_MAX_HELPERS) wanted = SPLIT_MAX_HELPERS;
  state_set(m, THREAD_BOOKED);
  for (int j = 0; j < count && booked_count < wanted; j++) {
    if (!may_help(j, m) || !state_order_change(j, THREAD_IDLE, THREAD_BOOKED)) continue;
    sp->helpers[j].store(true, std::memory_order_relaxed);
    booked[booked_count++] = j;
  }
  sp->workers.store(1 + booked_count, std::memory_order_relaxed);
  return sp;
}

// The times of the search's threads since the last sample, summed.
contention_sample threads_times_since_last(int count) {
  contention_sample sample;
  for (int i = 0; i < count; i++) {
    machine_thread_times now;
    if (!machine_thread_probe_read(probes[i], now)) continue;
    sample.run_ns += now.run_ns - last_times[i].run_ns;
    sample.wait_ns += now.wait_ns - last_times[i].wait_ns;
    last_times[i] = now;
  }
  return sample;
}

}  // namespace

void threads_init() { thread_create(); }

void thread_create() {
  for (int i = 0; i < MAX_THREADS; i++) probes[i] = -1;
  for (int i = 0; i < MAX_THREADS; i++) {
    thread_record& record = thread_records[i];
    record.state.store(THREAD_TOLD_TO_SLEEP, std::memory_order_relaxed);
    record.active_split = nullptr;
    record.split_count.store(0, std::memory_order_relaxed);
    record.processor.store(-1, std::memory_order_relaxed);
  }
  for (int i = 1; i < MAX_THREADS; i++) {
    if (!thread_launch(thread_main, i)) fatal_error("thread_create(): can't create thread %d\n", i);
    int spins = 0;
    while (state_of(i) == THREAD_TOLD_TO_SLEEP) idle_pause(spins);
  }
}

void threads_start() {
  int count = option_int("Threads");
  count = count < 1 ? 1 : (count > MAX_THREADS ? MAX_THREADS : count);
  // One thread neither shares nor waits: the machine is read only for more.
  const contention_plan plan =
      count > 1 ? contention_plan_for(count, processor_count(), machine_quota()) : contention_plan{};
  if (plan.working_limit < 2) {
    // A quota of one processor or less: one thread searches, as with "Threads" 1, and
    // the others sleep.
    count = 1;
    search_params.threads = 1;
  }
  thread_count.store(count, std::memory_order_relaxed);
  oversubscribed.store(plan.oversubscribed, std::memory_order_relaxed);
  // What a search of another thread count or plan saw says little about this one: its
  // threads block and wait otherwise.
  if (count != watched_count || plan.processors != search_plan.processors ||
      plan.oversubscribed != search_plan.oversubscribed) {
    watch = contention_watch{};
    contended.store(false, std::memory_order_relaxed);
  }
  watched_count = count;
  search_plan = plan;
  working_limit.store(contention_working_limit(plan, count, watch.contended),
                      std::memory_order_relaxed);
  // Each search watches the machine afresh, from what the last one saw. The main
  // thread's report is opened by the thread that searches, which may change.
  watch_sampled_at = -1.0;
  if (count > 1) {
    machine_thread_probe_close(probes[0]);
    probes[0] = machine_thread_probe_open();
  }
  thread_records[0].processor.store(count > 1 ? thread_processor() : -1, std::memory_order_relaxed);
  for (int i = 1; i < count; i++) {
    thread_record& record = thread_records[i];
    record.split_count.store(0, std::memory_order_relaxed);
    record.active_split = nullptr;
    event_signal(record.wake);
    int spins = 0;
    while (state_of(i) == THREAD_SLEEPING) idle_pause(spins);
  }
  thread_record& main_record = thread_records[0];
  main_record.split_count.store(0, std::memory_order_relaxed);
  main_record.active_split = nullptr;
  state_set(0, THREAD_SEARCHING);
}

void threads_stop() {
  int count = thread_count.load(std::memory_order_relaxed);
  for (int i = 1; i < count; i++) {
    state_order(i, THREAD_TOLD_TO_SLEEP);
    int spins = 0;
    while (state_of(i) == THREAD_TOLD_TO_SLEEP) idle_pause(spins);
  }
}

void threads_quit() {
  for (int i = 1; i < MAX_THREADS; i++) {
    state_order(i, THREAD_TOLD_TO_QUIT);
    event_signal(thread_records[i].wake);
    int spins = 0;
    while (state_of(i) != THREAD_ENDED) idle_pause(spins);
  }
}

bool thread_cutoff(int thread) { return cutoff_from(thread_records[thread].active_split); }

bool thread_helper_available(int thread) {
  int count = thread_count.load(std::memory_order_relaxed);
  if (working_room(count) == 0) return false;
  for (int j = 0; j < count; j++) {
    if (may_help(j, thread)) return true;
  }
  return false;
}

void thread_idle_loop(int thread, split_point* own) {
  int spins = 0;
  int rounds = 0;
  for (;;) {
    if (thread == 0 && ++rounds % ROUNDS_PER_POLL == 0) {
      search_poll();
      search_check_emergency();
    }
    const int seen = thread_records[thread].wake_count.load(std::memory_order_acquire);
    int state = state_of(thread);
    if (own != nullptr && own->workers.load(std::memory_order_acquire) == 0) {
      // Every worker has left: the master takes up its node again, unless it was
      // booked meanwhile (then it works there first) or told to quit.
      if (state == THREAD_TOLD_TO_QUIT) return;
      if (state == THREAD_IDLE && state_change(thread, THREAD_IDLE, THREAD_SEARCHING)) return;
    }
    if (state == THREAD_TOLD_TO_QUIT) {
      if (own == nullptr) return;
      idle_pause(spins);  // its helpers still use the node: wait for them
      continue;
    }
    if (state == THREAD_WORK_ASSIGNED) {
      work_at_active_split(thread);
      spins = 0;
      continue;
    }
    if (own == nullptr &&
        (state == THREAD_TOLD_TO_SLEEP ||
         (state == THREAD_IDLE && thread >= thread_count.load(std::memory_order_relaxed)))) {
      sleep_until_woken(thread);
      spins = 0;
      continue;
    }
    if (spins >= SPIN_ROUNDS_BEFORE_BLOCK && waiting_must_block()) {
      // Nothing for a while, and the processor is wanted: block until booked, until the
      // own split point's last worker leaves, or until the search ends. The main thread
      // wakes up in time to poll.
      thread_block(thread, seen, thread == 0 ? MAIN_THREAD_BLOCK_MS : -1);
      if (thread == 0) rounds = ROUNDS_PER_POLL - 1;
      spins = 0;
      continue;
    }
    // A thread with a processor of its own spins without giving up its time slices:
    // the system would hand the processor to any other work, low-priority work too, and
    // let it run its whole slice before the thread got it back.
    spins++;
    cpu_relax();
  }
}

void split_leave(split_point& sp, int thread) {
  sp.helpers[thread].store(false, std::memory_order_relaxed);
  if (sp.workers.fetch_sub(1, std::memory_order_acq_rel) == 1) thread_wake(sp.master);
}

int split_next_move(split_point& sp, board& b, int thread, int& ordering_value) {
  if (sp.exhausted || thread_cutoff(thread)) return NO_MOVE;
  sp.picker->board = &b;
  int move = picker_next(*sp.picker);
  if (move == NO_MOVE) {
    sp.exhausted = true;
    return NO_MOVE;
  }
  ordering_value = sp.picker->ordering_value;
  return move;
}

bool thread_split(board& b, int& alpha, int old_alpha, int beta, int depth, int height,
                  uint16_t* pv, int node_type, int& best_value, int& played_nb, int& best_move,
                  sort_state& sort, uint16_t* played, int static_eval, bool in_check,
                  int thread) {
  if (search_stopped()) return false;
  thread_record& master = thread_records[thread];
  int booked[SPLIT_MAX_HELPERS];
  int booked_count = 0;
  split_point* opened;
  {
    std::lock_guard<spin_lock> guard(split_lock);
    opened = split_open(thread, booked, booked_count);
  }
  if (opened == nullptr) return false;
  split_point& sp = *opened;
  split_total.fetch_add(1, std::memory_order_relaxed);

  sp.board = &b;
  sp.parent = master.active_split;
  sp.picker = &sort;
  sp.alpha = alpha;
  sp.best_move = best_move;
  sp.best_value = best_value;
  sp.played_count = played_nb;
  sp.beta = beta;
  sp.depth = depth;
  sp.static_eval = static_eval;
  sp.height = height;
  sp.node_type = node_type;
  sp.in_check = in_check;
  sp.played = played;
  sp.pv = pv;
  sp.master = thread;
  sp.cutoff.store(false, std::memory_order_relaxed);
  sp.exhausted = false;
  master.active_split = &sp;

  for (int i = 0; i < booked_count; i++) {
    thread_records[booked[i]].active_split = &sp;
    killers_copy(booked[i], thread, height + 1);
  }
  state_set(thread, THREAD_WORK_ASSIGNED);
  for (int i = 0; i < booked_count; i++) {
    if (state_order_change(booked[i], THREAD_BOOKED, THREAD_WORK_ASSIGNED)) continue;
    // Told to quit after the booking: it never comes.
    std::lock_guard<spin_lock> guard(sp.lock);
    sp.helpers[booked[i]].store(false, std::memory_order_relaxed);
    sp.workers.fetch_sub(1, std::memory_order_acq_rel);
  }

  thread_idle_loop(thread, &sp);

  {
    std::lock_guard<spin_lock> guard(sp.lock);
    alpha = sp.alpha;
    best_value = sp.best_value;
    best_move = sp.best_move;
    played_nb = sp.played_count;
  }
  split_finish(b, sp, old_alpha, thread);

  std::lock_guard<spin_lock> guard(split_lock);
  master.split_count.store(master.split_count.load(std::memory_order_relaxed) - 1,
                           std::memory_order_relaxed);
  master.active_split = sp.parent;
  return true;
}

void threads_watch_machine(double elapsed) {
  const int count = thread_count.load(std::memory_order_relaxed);
  if (count < 2) return;
  if (watch_sampled_at >= 0.0 && elapsed < watch_sampled_at + WATCH_SAMPLE_SECONDS) return;
  thread_records[0].processor.store(thread_processor(), std::memory_order_relaxed);
  const bool first = watch_sampled_at < 0.0;
  watch_sampled_at = elapsed;
  contention_sample sample = threads_times_since_last(count);
  // With more threads than processors those without work always block, so that every
  // sample has blocks in it: there the samples are taken as they come.
  const int64_t sleeps = sleep_total.load(std::memory_order_relaxed);
  sample.blocked = sleeps != sleeps_at_sample && !search_plan.oversubscribed;
  // The times so far belong to other searches, and those of the next sample to the
  // wake-ups of the search's start.
  sleeps_at_sample = first ? -1 : sleeps;
  if (first) return;
  const bool trial_before = contention_in_trial(watch);
  contended.store(contention_update(watch, sample), std::memory_order_relaxed);
  const bool trial = contention_in_trial(watch);
  working_limit.store(contention_working_limit(search_plan, count, watch.contended && !trial),
                      std::memory_order_relaxed);
  if (trial && !trial_before) {
    // Every thread wants its processor again: the blocked ones are woken, to spin.
    for (int i = 1; i < count; i++) thread_wake(i);
  }
}

bool threads_contended() { return contended.load(std::memory_order_relaxed); }

int64_t thread_split_total() { return split_total.load(std::memory_order_relaxed); }

int64_t thread_block_total() { return block_total.load(std::memory_order_relaxed); }
