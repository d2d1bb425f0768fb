// What the engine can learn of the machine it shares: how many threads of all its
// programs want a processor now.
#pragma once

// The number of threads of the whole machine that are running or waiting to run now,
// this process's included; -1 when the system does not tell.
int machine_runnable_threads();
