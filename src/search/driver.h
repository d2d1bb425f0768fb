// The search driver: book probe, iterative deepening and time allocation.
#pragma once

void search_run();
void time_allocate(double time, double increment, int moves_to_go);
