#!/bin/sh
# tools/run-tests on a machine where the Debian packages of its stages are
# missing, with stand-ins on PATH: dpkg-query reports installed only what a
# state file lists, apt-get records its command and "installs" into that
# file, sudo and id as each case wants. The stages themselves are stand-ins
# too (a copy of run-tests in a scratch tree whose tools/ only record that
# they ran, and cmake and ctest that only record), so that the case is about
# the set-up alone and nothing is built or installed.
#   check_run_tests.sh SOURCE-DIR
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() {
  echo "FAIL: $name: $*" >&2
  fail=1
}

# PATH holds the stand-ins and the few real tools that run-tests and the
# stand-ins use, nothing else: the machine's own sudo, apt-get and dpkg-query
# stay out of reach.
mkdir -p "$work/bin" "$work/real"
for tool in awk cat date dirname env grep head mkdir mktemp nproc rm sed sort tr wc; do
  ln -s "$(command -v "$tool")" "$work/real/$tool"
done
stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stand_in dpkg-query '
status=0
for arg in "$@"; do
  case $arg in -*) continue ;; esac
  if grep -qxF "$arg" "'"$work"'/installed"; then
    echo "$arg installed"
  else
    echo "dpkg-query: no packages found matching $arg" >&2
    status=1
  fi
done
exit $status'
stand_in apt-get '
echo "DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} apt-get $*" >>"'"$work"'/calls"
status=$(cat "'"$work"'/apt-status")
[ "$status" = 0 ] || exit "$status"
if [ "$1" = install ]; then
  shift
  for arg in "$@"; do
    case $arg in -*) ;; *) echo "$arg" >>"'"$work"'/installed" ;; esac
  done
fi'
stand_in id '[ "$1" = -u ] && cat "'"$work"'/uid"'
stand_in cmake 'echo "cmake $*" >>"'"$work"'/calls"'
stand_in ctest 'echo "ctest $*" >>"'"$work"'/calls"'
# run-tests looks for valgrind itself before the instruction guard.
stand_in valgrind 'exit 0'

tree=$work/tree
mkdir -p "$tree/tools" "$tree/tests/package"
cp "$source_dir/tools/run-tests" "$tree/tools/"
for stage in tools/check-format tools/instruction-guard tools/run-windows-tests tools/fuzz-short \
  tests/package/check_windows_zip.sh; do
  printf '#!/bin/sh\necho "ran %s" >>"%s/calls"\n' "$stage" "$work" >"$tree/$stage"
  chmod +x "$tree/$stage"
done

# run_case NAME UID SUDO INSTALLED ARGUMENTS...: runs the copy of run-tests
# with the user id UID, a sudo on PATH or not (yes/no) and the packages
# INSTALLED reported installed. Leaves its status in $status, standard output
# and error in $work/out and $work/err, and the commands run in $work/calls.
run_case() {
  name=$1
  echo "$2" >"$work/uid"
  rm -f "$work/bin/sudo"
  [ "$3" = no ] || stand_in sudo 'echo "sudo $*" >>"'"$work"'/calls"; exec "$@"'
  printf '%s\n' $4 >"$work/installed"
  shift 4
  : >"$work/calls"
  status=0
  PATH="$work/bin:$work/real" JOBS=1 "$tree/tools/run-tests" "$@" >"$work/out" 2>"$work/err" || status=$?
}
# The packages of the one apt-get install line that standard error shows.
shown_line() {
  grep -E '^ *(sudo )?apt-get install -y ' "$work/err" || true
}
stages_ran() {
  grep -c '^ran \|^cmake \|^ctest ' "$work/calls" || true
}
echo 0 >"$work/apt-status"

# Nothing installed, every stage asked for: no stage runs, and the one line
# names the packages of every stage, the Windows ones among them, each once.
run_case "a fresh machine" 0 no ""
line=$(shown_line)
[ "$status" -ne 0 ] || problem "status 0 without the packages"
[ "$(echo "$line" | grep -c .)" = 1 ] || problem "not one apt-get line on standard error: $(cat "$work/err")"
for package in wine wine64 g++-mingw-w64-x86-64-posix googletest clang-format-14 libgtest-dev valgrind \
  libclang-rt-dev tmux lintian; do
  echo " $line " | grep -qF " $package " || problem "the line does not name $package: $line"
done
words=$(echo "$line" | tr ' ' '\n' | grep -v '^$' | grep -v '^apt-get$\|^install$\|^-y$')
[ "$(echo "$words" | sort | sort -u | wc -l)" = "$(echo "$words" | wc -l)" ] || problem "a package named twice: $line"
echo "$line" | grep -q '^ *apt-get' || problem "as root the line has a sudo: $line"
[ "$(stages_ran)" = 0 ] || problem "a stage ran: $(cat "$work/calls")"
grep -qF 'tools/run-tests --install' "$work/err" || problem "standard error does not point to --install"

# Only the stages named: only their packages, and only those missing.
run_case "two stages, one package there" 1000 yes "git" format fuzz
line=$(shown_line)
[ "$status" -ne 0 ] || problem "status 0 without the packages"
echo "$line" | grep -q '^ *sudo apt-get install -y ' || problem "as a user with sudo the line is not sudo's: $line"
for package in clang-format-14 clang libclang-rt-dev; do
  echo " $line " | grep -qF " $package " || problem "the line does not name $package: $line"
done
for package in git wine lintian; do
  echo " $line " | grep -qF " $package " && problem "the line names $package: $line"
done
[ "$(stages_ran)" = 0 ] || problem "a stage ran: $(cat "$work/calls")"

# Everything there: no apt-get, the stages run.
run_case "everything installed" 1000 no "$words"
[ "$status" = 0 ] || problem "status $status: $(cat "$work/err")"
grep -q 'apt-get' "$work/calls" "$work/err" && problem "apt-get named or run: $(cat "$work/calls" "$work/err")"
grep -q '^total .* 7 stages, 0 failed' "$work/out" || problem "not 7 stages passed: $(tail -n 9 "$work/out")"

# --install as root, then as a user through sudo: apt-get update, then the
# one install line, both non-interactive, then every stage, none skipped.
for who in root sudo; do
  if [ "$who" = root ]; then
    run_case "--install as root" 0 no "" --install
  else
    run_case "--install through sudo" 1000 yes "" --install
  fi
  [ "$status" = 0 ] || problem "status $status: $(cat "$work/err")"
  apt=$(grep '^DEBIAN_FRONTEND=.* apt-get' "$work/calls" || true)
  [ "$(echo "$apt" | sed -n 1p)" = "DEBIAN_FRONTEND=noninteractive apt-get update" ] ||
    problem "the first apt-get is not a non-interactive update: $apt"
  [ "$(echo "$apt" | sed -n 2p)" = "DEBIAN_FRONTEND=noninteractive apt-get install -y $(echo $words)" ] ||
    problem "the install is not the line shown on a fresh machine: $apt"
  [ "$(echo "$apt" | wc -l)" = 2 ] || problem "apt-get ran $(echo "$apt" | wc -l) times, not twice"
  if [ "$who" = root ]; then
    grep -q '^sudo' "$work/calls" && problem "sudo was used as root"
  else
    [ "$(grep -c '^sudo .*apt-get' "$work/calls")" = 2 ] || problem "apt-get did not run through sudo: $(cat "$work/calls")"
  fi
  first_stage=$(grep -n '^ran \|^cmake ' "$work/calls" | head -n 1 | cut -d: -f1)
  last_apt=$(grep -n 'apt-get' "$work/calls" | tail -n 1 | cut -d: -f1)
  [ -n "$first_stage" ] && [ "$first_stage" -gt "$last_apt" ] || problem "the stages did not run after the install"
  grep -q '^total .* 7 stages, 0 failed' "$work/out" || problem "not 7 stages passed: $(tail -n 9 "$work/out")"
  grep -q 'skipped' "$work/out" && problem "a stage was skipped: $(grep skipped "$work/out")"
done

# --install with no way to become root, or with apt-get failing: no stage.
run_case "--install without root or sudo" 1000 no "" --install
[ "$status" -ne 0 ] || problem "status 0"
grep -q 'apt-get' "$work/calls" && problem "apt-get ran: $(cat "$work/calls")"
grep -q 'root' "$work/err" || problem "standard error does not say it needs root: $(cat "$work/err")"
[ "$(stages_ran)" = 0 ] || problem "a stage ran: $(cat "$work/calls")"

echo 100 >"$work/apt-status"
run_case "--install when apt-get fails" 0 no "" --install format
[ "$status" -ne 0 ] || problem "status 0"
[ "$(stages_ran)" = 0 ] || problem "a stage ran: $(cat "$work/calls")"

[ "$fail" -eq 0 ] && echo "ok: run-tests names, installs and then runs as each case wants"
exit "$fail"
