#!/bin/sh
# The Debian package, made by tools/make-package from a Release build: its
# name and control fields, its files with their owners and modes, the
# compressed manual page, the stripped program, and a run of the packaged
# program on the packaged example after `dpkg-deb -x` into a scratch root.
# Leaves the path of the .deb in WORK-DIR/deb-path for the lintian check.
#   check_package.sh SOURCE-DIR WORK-DIR VERSION
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$1
work=$2
version=$3
fail=0
problem() { echo "FAIL: $*" >&2; fail=1; }

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is missing; it comes with dpkg-dev, which tools/run-tests --install installs" >&2
    exit 1
  fi
done
mkdir -p "$work"
rm -f "$work/deb-path"
deb=$("$source_dir/tools/make-package" "$work/build")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "brindlewheat_${version}_${arch}.deb" ] || problem "package file named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
for expected in Package=brindlewheat Version="$version" Architecture="$arch" Section=utils Priority=optional; do
  name=${expected%%=*}
  [ "$(field "$name")" = "${expected#*=}" ] || problem "$name is '$(field "$name")', not '${expected#*=}'"
done
field Maintainer | grep -q '^[^<]* <[^@> ]*@[^> ]*>$' || problem "Maintainer '$(field Maintainer)' is not 'Name <address>'"
depends=$(field Depends)
description=$(field Description)
[ "$(echo "$description" | wc -l)" -gt 2 ] || problem "the description has no long text: $description"

# Files, owners and modes as dpkg will install them.
dpkg-deb -c "$deb" >"$work/contents"
awk '$6 !~ /\/$/ { print $6 }' "$work/contents" | sort >"$work/files"
cat >"$work/expected" <<'LIST'
./usr/bin/brindlewheat
./usr/share/doc/brindlewheat/changelog.gz
./usr/share/doc/brindlewheat/copyright
./usr/share/doc/brindlewheat/examples/BRNDL.CFG
./usr/share/doc/brindlewheat/examples/DIR.SAV.expected
./usr/share/doc/brindlewheat/examples/UPLOADS.LST
./usr/share/man/man1/brindlewheat.1.gz
LIST
diff -u "$work/expected" "$work/files" || problem "the package holds other files than expected (diff above)"
awk '
  $2 != "root/root" { print "owner " $2 " of " $6; bad = 1 }
  $6 ~ /\/$/ && $1 != "drwxr-xr-x" { print "mode " $1 " of " $6; bad = 1 }
  $6 == "./usr/bin/brindlewheat" && $1 != "-rwxr-xr-x" { print "mode " $1 " of " $6; bad = 1 }
  $6 !~ /\/$/ && $6 != "./usr/bin/brindlewheat" && $1 != "-rw-r--r--" { print "mode " $1 " of " $6; bad = 1 }
  END { exit bad }' "$work/contents" >&2 || problem "owners or modes as listed above"

root=$work/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"

# The dependencies come from dpkg-shlibdeps, so they name the libraries that
# the program is linked with, with their versions: the C library always, the
# C++ runtime when it is not linked into the program (objdump comes with
# binutils, which dpkg-shlibdeps needs as well).
libraries=libc6
if objdump -p "$root/usr/bin/brindlewheat" | grep -q 'NEEDED *libstdc++'; then libraries="$libraries libstdc++6"; fi
for library in $libraries; do
  echo "$depends" | grep -q "$library (>= " || problem "Depends '$depends' lacks a versioned $library"
done

# gzip -9n: no file name and no time stamp in the header, the best compression.
for gz in "$root/usr/share/man/man1/brindlewheat.1.gz" "$root/usr/share/doc/brindlewheat/changelog.gz"; do
  gzip -t "$gz" || problem "$gz is no sound gzip file"
  header=$(od -An -tu1 -N9 "$gz" | tr -s ' ' | sed 's/^ //')
  flags=$(echo "$header" | cut -d' ' -f4)
  mtime=$(echo "$header" | cut -d' ' -f5-8)
  extra=$(echo "$header" | cut -d' ' -f9)
  [ $((flags & 8)) -eq 0 ] || problem "$gz keeps a file name in its header"
  [ "$mtime" = "0 0 0 0" ] || problem "$gz keeps a time stamp in its header ($mtime)"
  [ "$extra" = 2 ] || problem "$gz is not compressed with -9 (header byte $extra)"
done
page=$root/usr/share/man/man1/brindlewheat.1.gz
warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1 >/dev/null) || problem "groff failed on the packaged manual page"
[ -z "$warnings" ] || problem "groff warns about the packaged manual page: $warnings"
gzip -dc "$page" | grep -q '/usr/share/doc/brindlewheat/examples' ||
  problem "the packaged manual page does not name /usr/share/doc/brindlewheat/examples"

program=$root/usr/bin/brindlewheat
if command -v readelf >/dev/null 2>&1; then
  sections=$(readelf -SW "$program")
  if echo "$sections" | grep -qE '\.symtab|\.debug_|\.comment'; then
    problem "the packaged program is not stripped: $(echo "$sections" | grep -oE '\.symtab|\.debug_[a-z]*|\.comment' | sort -u | tr '\n' ' ')"
  fi
else
  echo "note: readelf is missing, the strip of the program is not checked"
fi

"$here/run_installed_example.sh" "$program" "$root/usr/share/doc/brindlewheat/examples" || fail=1

[ "$fail" -eq 0 ] || exit 1
echo "$deb" >"$work/deb-path"
echo "ok: $deb ($(wc -c <"$deb") bytes), Depends: $depends"
