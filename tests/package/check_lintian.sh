#!/bin/sh
# Debian's package checker finds no error in the package that check_package.sh
# built; every tag it reports, down to the pedantic and the experimental
# ones, is printed. Exits 77 (skipped) when lintian is not installed.
#   check_lintian.sh WORK-DIR
set -eu
work=$1
if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIP: lintian is not installed (tools/run-tests --install installs it)"
  exit 77
fi
deb=$(cat "$work/deb-path")
status=0
lintian --pedantic --display-info --display-experimental --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$work/lintian.txt" || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: lintian ended with status $status on $deb" >&2
  exit 1
fi
echo "ok: lintian reports no error on $deb ($(grep -c '^[WIPX]: ' "$work/lintian.txt" || true) other tags, listed above)"
