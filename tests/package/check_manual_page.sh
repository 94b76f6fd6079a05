#!/bin/sh
# The generated manual page renders without a single warning from groff's man
# macros, carries the project's version, and has every placeholder filled in.
#   check_manual_page.sh MANUAL-PAGE VERSION
set -eu
page=$1
version=$2
fail=0
warnings=$(groff -man -ww -z "$page" 2>&1 >/dev/null) || { echo "FAIL: groff ended with status $?" >&2; fail=1; }
if [ -n "$warnings" ]; then
  echo "FAIL: groff -man -ww warns about $page:" >&2
  echo "$warnings" >&2
  fail=1
fi
if grep -n '@[A-Z_]*@' "$page" >&2; then
  echo "FAIL: placeholders left in $page (above)" >&2
  fail=1
fi
if ! grep -q "^\.TH BRINDLEWHEAT 1 \"[0-9-]*\" \"brindlewheat $version\"" "$page"; then
  echo "FAIL: the title line of $page does not name version $version:" >&2
  grep '^\.TH' "$page" >&2 || true
  fail=1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES '"THE STATUS SCREEN"' '"EXIT STATUS"' DIAGNOSTICS EXAMPLES NOTES; do
  grep -qx "\.SH $section" "$page" || { echo "FAIL: no section $section in $page" >&2; fail=1; }
done
[ "$fail" -eq 0 ] && echo "ok: $page renders cleanly, version $version"
exit "$fail"
