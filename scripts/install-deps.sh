#!/bin/sh
# Installs the Debian packages the build and the tests need, when they are missing:
# the compiler and tools, the test libraries, and the endgame probing libraries with
# Gaviota's 3-men tables, the opening book of Debian's gnuchess-book, and pgn-extract,
# the PGN reader the analysis tests check the annotated games with, and GNU parallel,
# which the tests use to cut a file of games into chunks as users spread an analysis.
set -e
missing=""
for pkg in g++ cmake make libgtest-dev libbenchmark-dev libgaviotatb-dev gaviotatb libfathom-dev gnuchess-book pgn-extract parallel; do
  # "install ok installed" only: a removed package may leave its configuration behind.
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing" >&2
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
$SUDO apt-get update >&2
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing >&2
