#!/bin/sh
# tools/wine-retry against a stand-in for wine whose runs fail as told: each
# run takes the next line of a script (what to write where, and the status),
# so that every case is the same each time.
#   check_wine_retry.sh SOURCE-DIR
set -eu
retry="$1/tools/wine-retry"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() {
  echo "FAIL: $*" >&2
  fail=1
}

# The stand-in: run N does what line N of $work/plan says, as
#   OUT|ERR|STATUS[|kill-server]
# (OUT and ERR written with printf %b; STATUS 0-255, or "KILL" for a death by
# SIGKILL; kill-server ends the stand-in's wine server first) and counts its
# runs in $work/runs.
cat >"$work/fake-wine" <<'EOF'
#!/bin/sh
dir=$(dirname "$0")
runs=$(($(cat "$dir/runs" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$dir/runs"
line=$(sed -n "${runs}p" "$dir/plan")
out=$(printf '%s\n' "$line" | cut -d'|' -f1)
err=$(printf '%s\n' "$line" | cut -d'|' -f2)
status=$(printf '%s\n' "$line" | cut -d'|' -f3)
action=$(printf '%s\n' "$line" | cut -d'|' -f4)
if [ "$action" = kill-server ]; then
  # As wine, which notices only once the server has gone: its end, or its
  # remains waiting to be reaped.
  server=$(cat "$dir/server.pid")
  kill -KILL "$server"
  while [ -e "/proc/$server" ] && [ "$(sed 's/.*) //' "/proc/$server/stat" 2>/dev/null | cut -c1)" != Z ]; do
    sleep 0.01
  done
fi
[ -z "$out" ] || printf '%b' "$out"
[ -z "$err" ] || printf '%b' "$err" >&2
[ "$status" = KILL ] && kill -KILL $$
exit "$status"
EOF
chmod +x "$work/fake-wine"

# One case: the plan, then how the script runs (file: standard output into a
# regular file; pipe: through a pipe; hold: --hold-output into a pipe).
# Leaves the status in $status, the output in $work/out, standard error in
# $work/err and the log in $work/log.
case_run() {
  name=$1
  mode=$2
  printf '%s\n' "$3" >"$work/plan"
  rm -f "$work/runs" "$work/log" "$work/out" "$work/err"
  status=0
  case $mode in
    file) "$retry" --log "$work/log" "$work/fake-wine" PROGRAM.EXE ARG >"$work/out" 2>"$work/err" || status=$? ;;
    pipe)
      { "$retry" --log "$work/log" "$work/fake-wine" PROGRAM.EXE 2>"$work/err" || echo "$?" >"$work/status"; } | cat >"$work/out"
      status=$(cat "$work/status" 2>/dev/null || echo 0)
      rm -f "$work/status"
      ;;
    hold)
      { "$retry" --hold-output --log "$work/log" "$work/fake-wine" PROGRAM.EXE 2>"$work/err" ||
        echo "$?" >"$work/status"; } | cat >"$work/out"
      status=$(cat "$work/status" 2>/dev/null || echo 0)
      rm -f "$work/status"
      ;;
  esac
  runs=$(cat "$work/runs" 2>/dev/null || echo 0)
}
expect() {
  # expect RUNS STATUS OUTPUT ERRORS RETRIES-LOGGED
  [ "$runs" = "$1" ] || problem "$name: $runs runs of wine, not $1"
  [ "$status" = "$2" ] || problem "$name: status $status, not $2"
  [ "$(cat "$work/out")" = "$3" ] || problem "$name: standard output '$(cat "$work/out")', not '$3'"
  [ "$(cat "$work/err")" = "$4" ] || problem "$name: standard error '$(cat "$work/err")', not '$4'"
  logged=$(cat "$work/log" 2>/dev/null | wc -l)
  [ "$logged" = "$5" ] || problem "$name: $logged retries logged, not $5"
}

case_run "the server lost, then a good run" file \
  'half a screen|wine client error:0: recvmsg: Connection reset by peer\n|1
whole screen|brindlewheat: a note\n|5'
expect 2 5 "whole screen" "brindlewheat: a note" 1
grep -q 'wine client error:0: recvmsg: Connection reset by peer' "$work/log" ||
  problem "the log does not name wine's message: $(cat "$work/log")"
grep -q 'PROGRAM.EXE ARG' "$work/log" || problem "the log does not name the program run: $(cat "$work/log")"
grep -q 'status 5' "$work/log" || problem "the log does not give the second run's status: $(cat "$work/log")"

case_run "nothing at all and status 1, then a good run" file \
  '||1
screen||0'
expect 2 0 "screen" "" 1

case_run "wine's start fails, then a good run" file \
  '|wine: a wine server seems to be running, but I cannot connect to it.\n|1
screen||0'
expect 2 0 "screen" "" 1

case_run "wine's fault twice: the second run stands" file \
  '|wine client error:0: recvmsg: Connection reset by peer\n|1
second|wine client error:0: write: Bad file descriptor\n|1
third||0'
expect 2 1 "second" "wine client error:0: write: Bad file descriptor" 1
grep -q 'again wine' "$work/log" || problem "the log does not say that the second run failed too: $(cat "$work/log")"

case_run "a failure of the test's own: no retry" file \
  'screen|brindlewheat: "MISSING.LST" was not found\n|53
screen||0'
expect 1 53 "screen" 'brindlewheat: "MISSING.LST" was not found' 0

case_run "status 1 after some output: the program's own" file \
  'screen||1
other||0'
expect 1 1 "screen" "" 0

case_run "status 1 with a line of the program's: the program's own" file \
  '|brindlewheat: internal error\n|1
screen||0'
expect 1 1 "" "brindlewheat: internal error" 0

case_run "the program crashed under wine: the program's own" file \
  '|wine: Unhandled page fault on read access to 0000000000000000 at address 0000000140001234\n|1
screen||0'
expect 1 1 "" "wine: Unhandled page fault on read access to 0000000000000000 at address 0000000140001234" 0

case_run "a message of wine's after the program's lines" file \
  'screen|brindlewheat: a note\nwine client error:0: read: Connection reset by peer\n|1
screen|brindlewheat: a note\n|0'
expect 2 0 "screen" "brindlewheat: a note" 1

# Through a pipe, what the first run wrote cannot be taken back and nothing on
# it cannot be seen: only wine's message counts.
case_run "through a pipe: nothing and status 1 is not seen as wine's" pipe \
  '||1
screen||0'
expect 1 1 "" "" 0
case_run "through a pipe: wine's message still counts" pipe \
  '|wine client error:0: recvmsg: Connection reset by peer\n|1
screen||0'
expect 2 0 "screen" "" 1

# Held output: what the first run wrote is dropped, and nothing is seen.
case_run "held: the first run's output is dropped" hold \
  'half|wine client error:0: recvmsg: Connection reset by peer\n|1
whole||0'
expect 2 0 "whole" "" 1
case_run "held: nothing and status 1" hold \
  '||1
whole||0'
expect 2 0 "whole" "" 1

# The end of wine by a signal is passed on as it was (the shell that sees it
# may say so on standard error).
case_run "killed: the same end" file 'screen||KILL'
[ "$runs" = 1 ] || problem "$name: $runs runs of wine, not 1"
[ "$status" = 137 ] || problem "$name: status $status, not 137"
[ "$(cat "$work/out")" = screen ] || problem "$name: standard output '$(cat "$work/out")', not 'screen'"

# The prefix's server gone during a run: wine may end the program silently with
# status 0. A stand-in for the server: a process named wineserver working in
# the folder wine names after the prefix's device and inode.
prefix="$work/prefix"
mkdir -p "$prefix"
folder="$work/wine-tmp/$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))"
mkdir -p "$folder"
cp "$(command -v sleep)" "$work/wineserver"
start_server() {
  (cd "$folder" && exec "$work/wineserver" 600) &
  server=$!
  echo "$server" >"$work/server.pid"
  # It is the server once it runs under its name in its folder: the subshell
  # may not have got there yet on a loaded machine.
  tries=0
  until [ "$(cat "/proc/$server/comm" 2>/dev/null)" = wineserver ] &&
    [ "$(basename "$(readlink "/proc/$server/cwd")")" = "$(basename "$folder")" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 1000 ]; then
      problem "the stand-in for the wine server did not start"
      break
    fi
    sleep 0.01
  done
}
start_server
export WINEPREFIX="$prefix"
case_run "the server gone, the lines for people lost, then a good run" file \
  'screen||0|kill-server
screen|brindlewheat: a note\n|0'
expect 2 0 "screen" "brindlewheat: a note" 1
grep -q "server ended" "$work/log" 2>/dev/null || problem "the log does not say that the server ended: $(cat "$work/log")"
start_server
case_run "the server there throughout: no retry" file \
  'screen||0
other||0'
expect 1 0 "screen" "" 0
kill "$(cat "$work/server.pid")"
wait "$(cat "$work/server.pid")" 2>/dev/null || true
case_run "no server when the run began: no retry" file \
  'screen||0|
other||0'
expect 1 0 "screen" "" 0
unset WINEPREFIX

# Without a log, the retry is reported on standard error, after the run's own
# lines.
printf '%s\n' '|wine client error:0: recvmsg: Connection reset by peer\n|1' 'screen|brindlewheat: a note\n|0' >"$work/plan"
rm -f "$work/runs"
status=0
env -u BRINDLEWHEAT_WINE_RETRY_LOG "$retry" "$work/fake-wine" PROGRAM.EXE >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || problem "without a log: status $status"
[ "$(sed -n 1p "$work/err")" = "brindlewheat: a note" ] || problem "without a log: the run's own line is not first: $(cat "$work/err")"
sed -n 2p "$work/err" | grep -q '^wine-retry: .*wine client error' ||
  problem "without a log: no report of the retry on standard error: $(cat "$work/err")"

[ "$fail" -eq 0 ] && echo "ok: tools/wine-retry runs again only on wine's own faults, once"
exit "$fail"
