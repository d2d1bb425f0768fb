// Worker processes through fork and pipes, with messages framed as a kind byte, a
// four-byte length and the bytes.
#include "ground/platform_workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The parent's ends of every worker's pipes: a new worker closes them all, so that the
// end of a pipe is seen by its own worker alone.
std::vector<int> parent_ends;

// Drops the first entry equal to fd, if there is one. A number left behind could be reused by the
// system for another file, which the next worker started would then close.
void forget_parent_end(int fd) {
  for (size_t i = 0; i < parent_ends.size(); i++) {
    if (parent_ends[i] != fd) continue;
    parent_ends.erase(parent_ends.begin() + static_cast<long>(i));
    return;
  }
}

// Leaves -1 in the caller's descriptor, so a second call on the same link does nothing.
void close_end(int& fd) {
  if (fd < 0) return;
  forget_parent_end(fd);
  close(fd);
  fd = -1;
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool read_all(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the pipe, so an end before the first byte and one inside a message both
    // give false.
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool worker_start(worker_link& link, const std::function<int(int, int)>& body) {
  int down[2];
  int up[2];
  if (pipe(down) != 0) return false;
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {down[0], down[1], up[0], up[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    // The fork copied the ends of the workers started earlier; holding them here would keep those
    // workers from seeing their input end.
    for (int fd : parent_ends) close(fd);
    parent_ends.clear();
    close(down[1]);
    close(up[0]);
    // A parent gone leaves a broken pipe: the worker learns it from a failed write.
    signal(SIGPIPE, SIG_IGN);
    _exit(body(down[0], up[1]));
  }
  close(down[0]);
  close(up[1]);
  link.pid = pid;
  link.to_worker = down[1];
  link.from_worker = up[0];
  // Listed only after the fork, so the child's copy of the list lacks its own two pipes, whose
  // parent ends it closes by hand.
  parent_ends.push_back(link.to_worker);
  parent_ends.push_back(link.from_worker);
  return true;
}

void worker_close(worker_link& link) {
  close_end(link.to_worker);
  close_end(link.from_worker);
}

void worker_kill(worker_link& link) {
  // The test matters: kill takes a pid of -1 to mean every process it may signal.
  if (link.pid > 0) kill(link.pid, SIGKILL);
  worker_close(link);
  worker_wait(link);
}

int worker_wait(worker_link& link) {
  if (link.pid <= 0) return 0;
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(link.pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  // The number may be reused once the process is reaped; with it cleared, another wait returns 0
  // and worker_kill sends no signal.
  link.pid = -1;
  if (ended < 0) return 0;
  // SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

bool worker_send(int fd, char kind, const std::string& bytes) {
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  char head[5];
  head[0] = kind;
  // The size goes in the machine's own byte order, as both ends run on the same one. A message of
  // 3 bytes takes 8 on the pipe.
  memcpy(head + 1, &size, sizeof size);
  return write_all(fd, head, sizeof head) && write_all(fd, bytes.data(), bytes.size());
}

bool worker_receive(int fd, char& kind, std::string& bytes) {
  char head[5];
  if (!read_all(fd, head, sizeof head)) return false;
  kind = head[0];
  uint32_t size = 0;
  memcpy(&size, head + 1, sizeof size);
  bytes.resize(size);
  return size == 0 || read_all(fd, bytes.data(), size);
}

int worker_wait_readable(const std::vector<int>& fds, int timeout_ms) {
  std::vector<pollfd> watched(fds.size());
  for (size_t i = 0; i < fds.size(); i++) watched[i] = pollfd{fds[i], POLLIN, 0};
  for (;;) {
    const int ready = poll(watched.data(), watched.size(), timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    for (size_t i = 0; i < watched.size(); i++) {
      // Any event counts, a hang-up too, so a closed pipe is reported as well. The lowest index
      // wins when several are ready.
      if (watched[i].revents != 0) return static_cast<int>(i);
    }
    return -1;
  }
}
