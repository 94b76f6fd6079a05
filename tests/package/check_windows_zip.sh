#!/bin/sh
# The zip for Windows, made by tools/make-package --windows as a user makes
# it: its name and files; text files in CR LF, the manual in plain ASCII of
# at most 80 columns and rendered from the manual page of this tree; a licence
# notice for every library that the linker's map shows in the .exe; then the
# zip unpacked into a fresh folder of a fresh wine prefix, with no WINEPATH or
# DLL folder, and the example run there, from its own folder, by wine, and
# once more through a batch file in cmd, whose %ERRORLEVEL% must be the
# program's status.
#   check_windows_zip.sh SOURCE-DIR WORK-DIR
# Without the mingw-w64 cross compiler, groff or wine it says what is missing
# and ends with 0 (in tools/run-tests the stage counts as skipped).
set -eu
source_dir=$(cd "$1" && pwd)
work=$2
fail=0
problem() {
  echo "FAIL: $*" >&2
  fail=1
}

missing=""
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing="$missing g++-mingw-w64-x86-64-posix"
command -v groff >/dev/null 2>&1 || missing="$missing groff-base"
wine=$(command -v wine 2>/dev/null || command -v wine64 2>/dev/null || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
[ -n "$wine" ] || missing="$missing wine"
command -v python3 >/dev/null 2>&1 || missing="$missing python3"
command -v dpkg-query >/dev/null 2>&1 || missing="$missing dpkg"
if [ -n "$missing" ]; then
  echo "windows zip: skipped, not installed:$missing"
  [ -z "${BRINDLEWHEAT_SKIP_NOTE:-}" ] || echo "not installed:$missing" >"$BRINDLEWHEAT_SKIP_NOTE"
  exit 0
fi

version=$(sed -n 's/^project(brindlewheat VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
name=brindlewheat-$version-win64
mkdir -p "$work"
work=$(cd "$work" && pwd)
echo "== the Windows zip, made in $work/build"
zip=$("$source_dir/tools/make-package" --windows "$work/build")
[ "$zip" = "$work/build/$name.zip" ] || problem "the zip is $zip, not $work/build/$name.zip"

# Every file, and nothing else.
cmake -E tar tf "$zip" | sort >"$work/files"
sort >"$work/expected" <<LIST
$name/LICENSE.txt
$name/README.txt
$name/brindlewheat.exe
$name/examples/BRNDL.CFG
$name/examples/DIR.SAV.expected
$name/examples/UPLOADS.LST
$name/licenses/gcc.txt
$name/licenses/mingw-w64.txt
$name/manual.txt
LIST
diff -u "$work/expected" "$work/files" || problem "the zip holds other files than expected (diff above)"

# Unpacked into a fresh folder of a fresh prefix, as a user would find it.
prefix="$work/wineprefix"
unset WINEPATH WINEDLLPATH WINELOADER || true
WINEPREFIX=$prefix
# A server left by an earlier run of this check goes before its prefix.
WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
rm -rf "$prefix"
WINEDEBUG=-all
# Without the .NET and HTML engines, which wine would offer to download.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
# One server for the whole check, up before anything else of wine: the one a
# program starts leaves soon after the last program has ended, and the next
# run could then meet it on its way out.
mkdir -p "$prefix"
"$wineserver" -p >/dev/null 2>&1 || true
if ! "$wine" wineboot -u >"$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log" >&2
  echo "FAIL: wine could not make the prefix $prefix" >&2
  exit 1
fi
folder="$prefix/drive_c/unpacked"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
here="$folder/$name"
[ -f "$here/brindlewheat.exe" ] || {
  echo "FAIL: no brindlewheat.exe in the unpacked zip" >&2
  exit 1
}

# Text files: CR LF at the end of every line and nowhere else.
for file in README.txt manual.txt LICENSE.txt licenses/gcc.txt licenses/mingw-w64.txt; do
  [ -s "$here/$file" ] || {
    problem "$file is missing or empty"
    continue
  }
  lines=$(wc -l <"$here/$file")
  if [ "$(grep -c "$(printf '\r')\$" "$here/$file")" != "$lines" ]; then
    problem "$file has lines that do not end with CR LF"
  elif [ "$(tr -cd '\r' <"$here/$file" | wc -c)" != "$lines" ]; then
    problem "$file has a CR that ends no line"
  fi
done
# The manual and the README: printable ASCII, no overstrikes or escapes, at
# most 80 columns.
for file in README.txt manual.txt; do
  [ -f "$here/$file" ] || continue
  if LC_ALL=C grep -n "$(printf '[^ -~\r]')" "$here/$file" | head -n 3 | grep . >&2; then
    problem "$file holds bytes other than printable ASCII (above)"
  fi
  wide=$(tr -d '\r' <"$here/$file" | awk 'length($0) > 80 { print NR ": " $0 }')
  [ -z "$wide" ] || problem "$file has lines wider than 80 columns: $wide"
done
# The manual comes from this tree's manual page: each of its sections, in
# order, and its version.
sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$source_dir/doc/brindlewheat.1.in" >"$work/sections"
tr -d '\r' <"$here/manual.txt" | grep -x '[A-Z][A-Z ]*' >"$work/headings" || true
diff -u "$work/sections" "$work/headings" || problem "manual.txt does not have the manual page's sections (diff above)"
grep -q "brindlewheat $version" "$here/manual.txt" || problem "manual.txt does not name version $version"
# The text is justified: the words may stand apart by more than a blank, or
# on two lines.
tr -s ' \r\n' ' ' <"$here/manual.txt" | grep -q 'examples, beside' || problem "manual.txt does not say where the example is in the zip"
for word in BRNDL.CFG Notepad cmd PowerShell %ERRORLEVEL% "$version" "fc /b DIR.SAV DIR.SAV.expected" \
  '"FC: no differences encountered"'; do
  grep -qF -- "$word" "$here/README.txt" || problem "README.txt does not mention $word"
done
tr -d '\r' <"$here/LICENSE.txt" | cmp -s - "$source_dir/LICENSE" || problem "LICENSE.txt is not LICENSE"
for file in BRNDL.CFG UPLOADS.LST DIR.SAV.expected; do
  cmp -s "$here/examples/$file" "$source_dir/examples/$file" || problem "examples/$file differs from the tree's"
done

# A notice for every static library in the .exe: each archive the linker's
# map shows a member of (other than the build's own) comes from a Debian
# package whose copyright file must be one of licenses/.
map="$work/build/brindlewheat.map"
archives=$(sed -n 's/^\(\/[^(]*\.a\)(.*/\1/p' "$map" | sort -u)
[ -n "$archives" ] || problem "$map names no library that went into the .exe"
for archive in $archives; do
  package=$(dpkg-query -S "$(readlink -f "$archive")" 2>/dev/null | sed 's/[,:].*//')
  if [ -z "$package" ]; then
    problem "the .exe holds parts of $archive, which no Debian package ships: its licence is unknown"
    continue
  fi
  covered=false
  for notice in "$here"/licenses/*.txt; do
    if tr -d '\r' <"$notice" | cmp -s - "/usr/share/doc/$package/copyright"; then covered=true; fi
  done
  $covered || problem "the .exe holds parts of $archive (package $package), whose licence is not in licenses/"
done
echo "   the .exe holds parts of:" $(for archive in $archives; do basename "$archive"; done)

# The example, run by wine from the unpacked examples folder: no WINEPATH, no
# DLL beside the .exe, nothing but the prefix's own Windows.
run="$here/examples"
status=0
(cd "$run" && python3 "$source_dir/tools/wine-retry" "$wine" ../brindlewheat.exe </dev/null >"$work/output" 2>"$work/errors") ||
  status=$?
[ "$status" = 0 ] || problem "the example ended with status $status; standard error: $(cat "$work/errors")"
# README.txt checks the example with fc /b, which under wine is a stub that
# compares nothing: the bytes are compared here instead.
cmp "$run/DIR.SAV" "$source_dir/examples/DIR.SAV.expected" || problem "the example's DIR.SAV differs from examples/DIR.SAV.expected"
cmp -s "$run/UPLOADS.LST" "$source_dir/examples/UPLOADS.LST" || problem "the run changed the example's list"
tail -c 200 "$work/output" | grep -q 'lines read and' || problem "the example's standard output ends without its summary"

# Through cmd, as README.txt says: a list that is missing gives 53, and cmd's
# %ERRORLEVEL% holds it after the run.
missing_run="$folder/missing"
mkdir -p "$missing_run"
printf 'MISSING.LST\r\n32\r\nU\r\n' >"$missing_run/BRNDL.CFG"
printf '@echo off\r\ncd /d C:\\unpacked\\missing\r\nC:\\unpacked\\%s\\brindlewheat.exe >nul 2>nul\r\necho errorlevel=%%ERRORLEVEL%%\r\n' \
  "$name" >"$missing_run/run.bat"
said=$(python3 "$source_dir/tools/wine-retry" --hold-output "$wine" cmd /c 'C:\unpacked\missing\run.bat' </dev/null 2>"$work/errors" |
  tr -d '\r') || true
[ "$said" = "errorlevel=53" ] || problem "cmd said '$said' after a run with a missing list, not errorlevel=53 ($(cat "$work/errors"))"
[ ! -e "$missing_run/DIR.SAV" ] || problem "a run with a missing list made DIR.SAV"

if [ "$fail" -eq 0 ]; then
  # The prefix (some 700 MB) is kept only when something failed in it.
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
  echo "ok: $zip ($(wc -c <"$zip") bytes); the example ran from the unpacked zip under a fresh wine prefix:"
  cmake -E tar tvf "$zip" | awk '{ printf "   %8s  %s\n", $5, $NF }'
fi
exit "$fail"
