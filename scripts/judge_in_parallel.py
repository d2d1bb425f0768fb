#!/usr/bin/env python3
"""Runs the marks' judge (judge_analysis.py: stockfish at a fixed depth, one thread, on
every position) on several processors at once: the games are cut into JOBS chunks at
their [Event tags, each chunk is judged by its own judge with its own cache, the caches
are merged into CACHE, and the judge then runs once over the whole file from the merged
cache, printing its three figures.

    scripts/judge_in_parallel.py GAMES.pgn ANNOTATED.pgn --cache CACHE.json [--jobs 8] [--depth 16]

JUDGE names the judge script (default ../../shared/tools/judge_analysis.py from here).
Positions already in CACHE are not searched again. Prefix the command with
`taskset -c LIST` to keep the judges on given processors."""
import json, os, subprocess, sys, tempfile


def options():
    words = sys.argv[1:]
    found = {"--cache": None, "--jobs": "8", "--depth": "16"}
    files = []
    i = 0
    while i < len(words):
        if words[i] in found and i + 1 < len(words):
            found[words[i]] = words[i + 1]
            i += 2
        else:
            files.append(words[i])
            i += 1
    if len(files) != 2 or not found["--cache"]:
        sys.exit(__doc__)
    return files[0], files[1], found["--cache"], int(found["--jobs"]), found["--depth"]


def games_of(path):
    """The file's games as text, cut where a line begins with [Event."""
    games, current = [], []
    for line in open(path, encoding="latin-1"):
        if line.startswith("[Event ") and any(l.strip() and not l.startswith("[") for l in current):
            games.append("".join(current))
            current = []
        current.append(line)
    if current:
        games.append("".join(current))
    return games


def main():
    games_path, annotated_path, cache_path, jobs, depth = options()
    here = os.path.dirname(os.path.abspath(__file__))
    judge = os.environ.get("JUDGE", os.path.join(here, "..", "..", "shared", "tools", "judge_analysis.py"))
    cache = json.load(open(cache_path)) if os.path.exists(cache_path) else {}
    games = games_of(games_path)
    jobs = max(1, min(jobs, len(games)))
    with tempfile.TemporaryDirectory() as work:
        running = []
        for j in range(jobs):
            chunk = os.path.join(work, "chunk%d.pgn" % j)
            chunk_cache = os.path.join(work, "cache%d.json" % j)
            with open(chunk, "w", encoding="latin-1") as out:
                out.write("\n".join(games[j::jobs]))
            json.dump(cache, open(chunk_cache, "w"))
            # The chunk is its own "annotated" file: only the evaluations are wanted here.
            running.append((subprocess.Popen([sys.executable, judge, chunk, chunk, "--depth", depth, "--cache", chunk_cache],
                                             stdout=subprocess.DEVNULL), chunk_cache))
        for process, chunk_cache in running:
            if process.wait() != 0:
                sys.exit("a judge of a chunk failed")
            cache.update(json.load(open(chunk_cache)))
    json.dump(cache, open(cache_path, "w"))
    sys.exit(subprocess.call([sys.executable, judge, games_path, annotated_path, "--depth", depth, "--cache", cache_path]))


if __name__ == "__main__":
    main()
