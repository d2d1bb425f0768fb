#!/bin/sh
# Puts a built engine where it is used:
#   install.sh book BUILD_TREE BOOK          links BUILD_TREE/dovaze.bin to BOOK when BOOK exists
#   install.sh exe BUILD_TREE PATH           copies the engine to PATH, its libraries beside it
#   install.sh install BUILD_TREE ROOT BOOK  ROOT/bin/quorvel, ROOT/lib/quorvel/{libegtb.so,
#                                            libegbb.so, dovaze.bin -> BOOK when BOOK exists}
#   install.sh uninstall BUILD_TREE ROOT     removes exactly those files, and the folders
#                                            the install made when they are left empty
set -e
mode=$1
tree=$2
libraries="libegtb.so libegbb.so"

case "$mode" in
book)
  book=$3
  if [ -f "$book" ]; then ln -sfn "$book" "$tree/dovaze.bin"; fi
  ;;
exe)
  target=$3
  directory=$(dirname "$target")
  mkdir -p "$directory"
  cp -f "$tree/quorvel" "$target"
  for library in $libraries; do cp -f "$tree/$library" "$directory/$library"; done
  ;;
install)
  root=$3
  book=$4
  # Remembers the folders that did not exist, so that uninstall leaves the tree as it was.
  made=""
  for folder in . bin lib lib/quorvel; do
    [ -d "$root/$folder" ] || made="$made $folder"
  done
  mkdir -p "$root/bin" "$root/lib/quorvel"
  install -m 755 "$tree/quorvel" "$root/bin/quorvel"
  for library in $libraries; do install -m 644 "$tree/$library" "$root/lib/quorvel/$library"; done
  if [ -f "$book" ]; then ln -sfn "$book" "$root/lib/quorvel/dovaze.bin"; fi
  printf '%s\n' $made > "$root/lib/quorvel/made-folders"
  ;;
uninstall)
  root=$3
  made=""
  [ -f "$root/lib/quorvel/made-folders" ] && made=$(cat "$root/lib/quorvel/made-folders")
  rm -f "$root/bin/quorvel" "$root/lib/quorvel/dovaze.bin" "$root/lib/quorvel/made-folders"
  for library in $libraries; do rm -f "$root/lib/quorvel/$library"; done
  rmdir "$root/lib/quorvel" 2>/dev/null || true
  # The folders the install made, deepest first, when nothing else has come into them.
  for folder in lib bin .; do
    if printf '%s\n' $made | grep -qx "$folder"; then
      if [ "$folder" = . ]; then rmdir "$root" 2>/dev/null || true; else rmdir "$root/$folder" 2>/dev/null || true; fi
    fi
  done
  ;;
*)
  echo "install.sh: unknown mode '$mode'" >&2
  exit 2
  ;;
esac
