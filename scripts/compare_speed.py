#!/usr/bin/env python3
"""Compares the one-thread speed of two engine binaries on the benchmark: runs
`ENGINE bench` for each in turn, ROUNDS times (the two alternate, so that a machine
whose speed wanders wanders for both), pinned to one processor when `taskset` is
there, and prints each binary's medians: the engine's own nodes per second (the last
line of the bench), the process's user time and its wall time, and the ratios of the
new binary to the old. Both must print the same node total: a binary that searches
other nodes is no speed change, and the script says so and exits 1.

  scripts/compare_speed.py OLD_ENGINE NEW_ENGINE [ROUNDS=5] [CPU=1]

Run it with nothing else of yours on the machine."""
import os
import re
import shutil
import statistics
import subprocess
import sys


def run_bench(engine, cpu):
    command = [engine, "bench"]
    if shutil.which("taskset") and cpu is not None:
        command = ["taskset", "-c", str(cpu)] + command
    start = os.times()
    wall_start = start.elapsed
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    end = os.times()
    last = out.strip().splitlines()[-1]
    match = re.match(r"(\d+) nodes (\d+) nps", last)
    if not match:
        sys.exit("%s: no node total in the bench's last line: %r" % (engine, last))
    return {
        "nodes": int(match.group(1)),
        "nps": int(match.group(2)),
        "user": end.children_user - start.children_user,
        "wall": end.elapsed - wall_start,
    }


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    old, new = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    cpu = int(sys.argv[4]) if len(sys.argv) > 4 else (1 if (os.cpu_count() or 1) > 1 else 0)
    runs = {old: [], new: []}
    for round_number in range(rounds):
        order = (old, new) if round_number % 2 == 0 else (new, old)
        for engine in order:
            runs[engine].append(run_bench(engine, cpu))
    totals = {run["nodes"] for engine in runs for run in runs[engine]}
    medians = {}
    for engine in (old, new):
        medians[engine] = {key: statistics.median(run[key] for run in runs[engine]) for key in ("nps", "user", "wall")}
        print("%-40s nps %9.0f  user %6.2f s  wall %6.2f s  (nps runs: %s)" % (
            engine, medians[engine]["nps"], medians[engine]["user"], medians[engine]["wall"],
            " ".join(str(run["nps"]) for run in runs[engine])))
    if len(totals) != 1:
        print("the node totals differ: %s" % sorted(totals))
        sys.exit(1)
    print("node total %d for both, %d rounds" % (totals.pop(), rounds))
    print("new/old: nps x%.3f, user time x%.3f (speed x%.3f), wall time x%.3f" % (
        medians[new]["nps"] / medians[old]["nps"], medians[new]["user"] / medians[old]["user"],
        medians[old]["user"] / medians[new]["user"], medians[new]["wall"] / medians[old]["wall"]))


if __name__ == "__main__":
    main()
