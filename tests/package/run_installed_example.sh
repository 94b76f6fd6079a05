#!/bin/sh
# Runs an installed brindlewheat on the installed example, as a user would:
# copies BRNDL.CFG and UPLOADS.LST into a fresh directory, runs the program
# there with no terminal, and compares the DIR.SAV it writes with the
# installed DIR.SAV.expected.
#   run_installed_example.sh PROGRAM EXAMPLES-DIR
set -eu
program=$1
examples=$2
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$examples/BRNDL.CFG" "$examples/UPLOADS.LST" "$run"/
status=0
(cd "$run" && "$program" </dev/null >"$run/output") || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: $program ended with status $status; its output:" >&2
  cat "$run/output" >&2
  exit 1
fi
if ! cmp "$run/DIR.SAV" "$examples/DIR.SAV.expected"; then
  echo "FAIL: DIR.SAV written by $program differs from $examples/DIR.SAV.expected" >&2
  exit 1
fi
if ! cmp -s "$run/UPLOADS.LST" "$examples/UPLOADS.LST"; then
  echo "FAIL: $program changed the list" >&2
  exit 1
fi
echo "ok: $program wrote the expected DIR.SAV ($(wc -l <"$run/DIR.SAV") lines)"
