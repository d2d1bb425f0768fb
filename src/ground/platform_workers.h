// Worker processes: copies of this process made with fork, each joined to its parent by
// two pipes, one each way, over which they exchange framed messages. A worker holds no
// end of another worker's pipes, so each sees the end of its own as soon as the other
// side closes it or dies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct worker_link {
  int pid = -1;
  int to_worker = -1;    // the parent writes here
  int from_worker = -1;  // and reads here
};

// Starts a worker: it runs `body(read_fd, write_fd)` and ends with the status body
// returns, without running the parent's exit handlers nor flushing its streams (flush
// them before). False when the process or its pipes cannot be made.
bool worker_start(worker_link& link, const std::function<int(int, int)>& body);
// Closes the parent's ends of a worker's pipes (the worker then sees the end of its input).
void worker_close(worker_link& link);
// Ends a worker at once (SIGKILL) and waits for it.
void worker_kill(worker_link& link);
// Waits for a worker to end; its exit status, or 128 + the signal that ended it.
int worker_wait(worker_link& link);

// One message: a kind and its bytes. False when the pipe is closed or broken (or, for
// reading, ends within a message).
bool worker_send(int fd, char kind, const std::string& bytes);
bool worker_receive(int fd, char& kind, std::string& bytes);
// Waits until one of `fds` can be read (or is closed); its index, -1 on a timeout.
int worker_wait_readable(const std::vector<int>& fds, int timeout_ms);
