// A child process that does nothing but burn processor time, at normal priority or at
// the nice value asked for, on whichever processor the system gives it: the load of
// another program on the machine, for measurements. It ends with its parent, however
// the parent ends.
#pragma once
#include <signal.h>
#include <sys/resource.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Its id, or -1 when it could not be started.
inline int busy_process_start(int nice_value = 0) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // Killed when the parent dies; a parent already gone is not waited for.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    if (nice_value != 0) setpriority(PRIO_PROCESS, 0, nice_value);
    // Only a loop: nothing that could take a lock another thread of the parent held.
    for (;;) asm volatile("" ::: "memory");
  }
  return child > 0 ? static_cast<int>(child) : -1;
}

// Ends such a process and waits for it.
inline void busy_process_stop(int id) {
  if (id <= 0) return;
  kill(static_cast<pid_t>(id), SIGKILL);
  int status = 0;
  waitpid(static_cast<pid_t>(id), &status, 0);
}
