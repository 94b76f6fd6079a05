#!/bin/sh
# The end-to-end tests start the program of their own build, so the test
# binary must depend on the program's target: building brindlewheat_tests
# alone, and then running ctest, must never test a program that an older
# build left behind. The source tree is configured in a scratch directory and
# CMake's file API says which targets brindlewheat_tests depends on.
#   check_test_dependencies.sh SOURCE-DIR
set -eu
tree=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/.cmake/api/v1/query/client-brindlewheat-check"
: >"$scratch/.cmake/api/v1/query/client-brindlewheat-check/codemodel-v2"
if ! cmake -S "$tree" -B "$scratch" -DBRINDLEWHEAT_TESTS=ON >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log" >&2
  echo "FAIL: $tree could not be configured" >&2
  exit 1
fi
set -- "$scratch"/.cmake/api/v1/reply/target-brindlewheat_tests-*.json
if [ ! -e "$1" ]; then
  echo "FAIL: the configured build has no target brindlewheat_tests" >&2
  exit 1
fi
# The ids in its "dependencies" block are "<target>::@<directory hash>".
depends=$(awk '
  /"dependencies" :/ { inside = 1; next }
  inside && /^\t\]/ { exit }
  inside && /"id" :/ { name = $0; sub(/.*"id" : "/, "", name); sub(/::.*/, "", name); print name }' "$1")
if ! printf '%s\n' "$depends" | grep -qxF brindlewheat; then
  echo "FAIL: brindlewheat_tests does not depend on the target brindlewheat; it depends on:" >&2
  printf '   %s\n' $depends >&2
  exit 1
fi
echo "ok: building brindlewheat_tests builds brindlewheat first"
