#!/bin/sh
# `cmake --install` of the build puts exactly the program, the plain manual
# page, the examples, the copyright and the changelog in place, the manual
# page names the examples under the prefix installed into, and the installed
# program runs the installed example.
#   check_install.sh BUILD-DIR WORK-DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
(cd "$prefix" && find . -type f | sort) >"$work/files"
cat >"$work/expected" <<'LIST'
./bin/brindlewheat
./share/doc/brindlewheat/changelog.gz
./share/doc/brindlewheat/copyright
./share/doc/brindlewheat/examples/BRNDL.CFG
./share/doc/brindlewheat/examples/DIR.SAV.expected
./share/doc/brindlewheat/examples/UPLOADS.LST
./share/man/man1/brindlewheat.1
LIST
if ! diff -u "$work/expected" "$work/files"; then
  echo "FAIL: cmake --install put other files in place than expected (diff above)" >&2
  exit 1
fi
if [ ! -x "$prefix/bin/brindlewheat" ]; then
  echo "FAIL: the installed program is not executable" >&2
  exit 1
fi
# The manual page names the examples where this install put them, not under
# the prefix the build was configured with.
named=$(sed -n 's/^\.IR "\(.*\/examples\)" \.$/\1/p' "$prefix/share/man/man1/brindlewheat.1")
if [ "$named" != "$prefix/share/doc/brindlewheat/examples" ]; then
  echo "FAIL: the installed manual page names the examples in '$named', not in $prefix/share/doc/brindlewheat/examples" >&2
  exit 1
fi
"$here/run_installed_example.sh" "$prefix/bin/brindlewheat" "$prefix/share/doc/brindlewheat/examples"
