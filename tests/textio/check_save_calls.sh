#!/usr/bin/env bash
# Under Wine's relay trace, each save of save_twice.exe flushes its file
# before the call that puts it in place: a move for a new file, a
# replacement for an existing one.
#   check_save_calls.sh WINE_USER SAVE_TWICE_EXE
set -euo pipefail
wine_user=$1
exe=$2
work=$(mktemp -d /tmp/korvala-save-calls.XXXXXX)
chmod 777 "$work"
trap 'rm -rf "$work"' EXIT
KORVALA_WINEDEBUG=+relay "$wine_user" "$exe" "$work/saved.txt" 2> "$work/trace" >/dev/null
[[ $(tr -d '\r' < "$work/saved.txt") == second ]] || { echo "the file holds: $(cat "$work/saved.txt")"; exit 1; }
# The calls of the program's own, in order: one word each.
grep -oE 'Call (KERNEL32|KERNELBASE)\.(FlushFileBuffers|MoveFileExW|ReplaceFileW|CloseHandle)\(' "$work/trace" \
    | sed -E 's/.*\.(\w+)\(/\1/' | uniq > "$work/calls"
# Each FlushFileBuffers must come before the next put in place, with a close
# between them; and there must be one of each per save. A replacement may
# move the file itself (Wine's does, and we move where it fails): a move
# right after it is the same step.
awk '
    /FlushFileBuffers/ { flushed = 1; closed = 0; placing = 0; next }
    /CloseHandle/ { if (flushed) closed = 1; next }
    /MoveFileExW|ReplaceFileW/ {
        if (placing) next
        if (!flushed || !closed) { print "put in place without a flush and close first: call " NR; bad = 1 }
        placed[$0]++; flushed = 0; closed = 0; placing = 1
    }
    END {
        if (placed["MoveFileExW"] < 1 || placed["ReplaceFileW"] < 1) { print "missing a move or a replacement"; bad = 1 }
        exit bad
    }' "$work/calls" || { echo "calls seen:"; grep -v CloseHandle "$work/calls"; exit 1; }
echo "flushed before each move and replacement"
