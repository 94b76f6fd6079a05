#!/bin/sh
# The layering check must refuse the fixture's wrong includes, links and order
# of layers, each named, and nothing else in it.
#
#   check_fixture.sh <source tree>
set -eu
top=$1
here=$top/tests/layering
status=0
output=$("$here/check_layering.sh" "$here/fixture" "$top/doc/architecture.md") || status=$?
if [ "$status" -ne 1 ]; then
  echo "the check ended with $status on the fixture, not 1:"
  printf '%s\n' "$output"
  exit 1
fi
if ! printf '%s\n' "$output" | grep -v '^check_layering:' | diff -u "$here/fixture/expected.txt" -; then
  echo "the check did not name exactly the fixture's wrong includes"
  exit 1
fi
echo "the check refuses the fixture's $(wc -l <"$here/fixture/expected.txt") wrong includes, links and orders of layers"
