#!/bin/bash
# `make install`, `make uninstall` and `make EXE=<path>` against an engine already built:
#   install_test.sh SOURCE_DIR BUILD_DIR BUILD_PGO PORTABLE BOOK
# The installed engine must run from any directory with its libraries and its book, and
# uninstall must leave the destination as it was.
set -eu
source_dir=$1
build=$2
pgo=$3
portable=$4
book=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run_make() {
  make -s -C "$source_dir" BUILD="$build" BUILD_PGO="$pgo" PORTABLE="$portable" "$@" \
    >"$work/make.log" 2>&1 || { cat "$work/make.log" >&2; fail "make $*"; }
}
# The last line of `bench 2` is "N nodes M nps".
check_bench() {
  local last
  last=$(cd "$work/elsewhere" && timeout 600 "$1" bench 2 </dev/null | tail -n 1)
  [[ $last =~ ^[0-9]+\ nodes\ [0-9]+\ nps$ ]] || fail "$1 bench ended with '$last'"
}
expect_line() {
  grep -qxF "$2" <<<"$1" || fail "no line '$2' in:"$'\n'"$1"
}

dest=$work/dest
mkdir -p "$dest/usr/share/doc" "$work/elsewhere"
before=$(cd "$dest" && find . | sort)

run_make install DESTDIR="$dest" PREFIX=/usr/local
engine=$dest/usr/local/bin/quorvel
[ -x "$engine" ] || fail "no engine at $engine"

# From another directory: the libraries load at start-up, the default book opens.
output=$(cd "$work/elsewhere" &&
  printf 'uci\nisready\nposition startpos\ngo depth 1\nquit\n' | timeout 120 "$engine")
expect_line "$output" "uciok"
expect_line "$output" "info string egtb library loaded"
expect_line "$output" "info string egbb library loaded"
expect_line "$output" "readyok"
if [ -f "$book" ]; then
  grep -qE "^info string book 'dovaze.bin' opened, entries=[1-9][0-9]*$" <<<"$output" ||
    fail "the default book did not open:"$'\n'"$output"
  grep -qE '^info string book hit [a-h][1-8][a-h][1-8]$' <<<"$output" ||
    fail "no book move from the start position:"$'\n'"$output"
else
  expect_line "$output" "info string book 'dovaze.bin' not found"
fi
grep -qE '^bestmove [a-h][1-8][a-h][1-8]' <<<"$output" || fail "no best move:"$'\n'"$output"
check_bench "$engine"

run_make uninstall DESTDIR="$dest" PREFIX=/usr/local
after=$(cd "$dest" && find . | sort)
[ "$before" = "$after" ] || fail "uninstall left:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"

# A test farm's build: the engine at the path it names, its libraries beside it.
run_make EXE="$work/farm/quorvel-candidate"
[ -x "$work/farm/quorvel-candidate" ] || fail "no engine at the EXE path"
[ -f "$work/farm/libegtb.so" ] && [ -f "$work/farm/libegbb.so" ] || fail "no libraries beside the EXE"
check_bench "$work/farm/quorvel-candidate"
echo "install test passed"
