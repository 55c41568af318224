#!/usr/bin/env bash
# --follow in the real window (run under xvfb-run): a real `node --inspect` on
# a script file is killed and started again on the same port, behind the spy
# of the debugging test (which stays on its port, as a restarted script's
# inspector does). Each new target gets the two address lines on stdout and
# the front-end's Debugger.enable on its own WebSocket, from the same page
# (re-attached in place, its disconnect notice taken down); a breakpoint set
# by keyboard in the first run is hit in the second; the window is never
# closed. Then the inspector away for 10 s, a /json that answers garbage
# while the script restarts, and a peer that accepts and never answers, with
# the close request arriving during that poll.
#   follow_test.sh <program> <x11_window helper> <page probe library> [X server log]
set -uo pipefail
program=$1
x11_window=$2
probe_library=$3
xvfb_log=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_lib.sh"
source "$here/page_lib.sh"
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed"; exit 1; }

# The debuggee: line 4 runs only once SECOND_RUN is set (a restarted script
# the user changed); a breakpoint there is set in the first run.
cat >"$work/app.js" <<'SCRIPT'
console.log(process.env.SECOND_RUN ? 'second run' : 'first run');
setInterval(function tick() {
    if (process.env.SECOND_RUN) {
        const answer = 6 * 7;
    }
}, 300);
SCRIPT
node_port=$(free_port)
# start_debuggee [VAR=value...]: node on node_port; sets node_pid and target (its id).
start_debuggee() {
    env "$@" node --inspect=127.0.0.1:$node_port "$work/app.js" >/dev/null 2>>"$work/node.err" &
    node_pid=$!
    pids+=($node_pid)
    wait_for 10 curl -sf "http://127.0.0.1:$node_port/json" -o "$work/json" || { fail "node did not start"; return 1; }
    target=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1]))[0].id)' "$work/json")
}
stop_debuggee() { kill "$node_pid"; wait_for 10 gone "$node_pid" || fail "node did not end"; }

spy_log=$work/spy.log
mode=$work/mode
start_debuggee
node "$here/inspector_spy.js" "127.0.0.1:$node_port" "$spy_log" "$mode" >"$work/spy.port" &
pids+=($!)
wait_for 10 test -s "$work/spy.port" || { echo "FAIL: the spy did not start"; exit 1; }
addr=127.0.0.1:$(cat "$work/spy.port")
spy() { node "$here/spy_log.js" "$spy_log" "$@"; }

# The lines for a target, as the spy publishes it.
lines_of() {
    printf '%s\n' "tarnix_inspector: ws target  = $addr/$1" \
        "tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=$addr/$1&experiments=true&v8only=true"
}
printed() { grep -qxF -f <(lines_of "$1") "$work/out" && [ "$(grep -cxF -f <(lines_of "$1") "$work/out")" -ge 2 ]; }
enabled() { spy sent_to "$1" Debugger.enable; }
same_window() {
    [ -n "$window" ] && [ "$("$x11_window" find "$title")" = "$window" ] || fail "the window is not the one first opened"
    gone "$prog" && fail "the program ended"
}

program_options=(--follow)
# The front-end keeps its breakpoints in the web view's storage: a fresh one for this run.
open_window "first target" $(probe_env "$probe_library") "XDG_DATA_HOME=$work/data" "XDG_CACHE_HOME=$work/cache"
first=$target
wait_for 60 enabled "$first" || fail "no Debugger.enable on the first target"
[ "$(head -n 2 "$work/out")" = "$(lines_of "$first")" ] || fail "stdout: $(cat "$work/out")"

current="breakpoint by keyboard in the first run"
gutter_shows() { [ "$(ask "texts('.cm-lineNumbers .cm-gutterElement').includes('5')")" = true ]; }
xdotool key ctrl+p
sleep 1  # the quick-open box takes the keys once it shows
xdotool type --delay 30 'app.js:4'
xdotool key Return
wait_for 30 gutter_shows || fail "the editor shows no line numbers for app.js"
click_on "where('.cm-line', 'const answer = 6 * 7;')" && xdotool key ctrl+b
wait_for 15 spy breakpoint 3 || fail "no Debugger.setBreakpointByUrl at line 4"

current="restart: a new target on the same port"
# The page re-attaches in place: what lives only in it (here a mark of ours,
# for the user the console and the open files) outlasts the restart.
ask "(window.followMark = 'first page', true)" >/dev/null
stop_debuggee
start_debuggee SECOND_RUN=1
second=$target
[ "$second" != "$first" ] || fail "node kept its target id"
wait_for 60 enabled "$second" || fail "no Debugger.enable on the new target"
[ "$(ask window.followMark)" = '"first page"' ] || fail "the front-end was loaded afresh for the new target"
[ "$(ask "location.search.includes('/$second&')")" = true ] || fail "the page's address is not the new target's: $(ask location.href)"
notice_shown() { [ "$(ask "texts('.reason').length")" != 0 ]; }
notice_shown && fail "the disconnect notice stayed after the re-attach"
gutter_shows || fail "app.js is no longer open after the restart"
xdotool key Escape  # the console drawer: the new run's output reaches the same page
wait_for 15 eval '[ "$(ask "texts('"'"'.console-message-text'"'"').includes('"'"'second run'"'"')")" = true ]' ||
    fail "the console does not show the new run's line: $(ask "texts('.console-message-text')")"
wait_for 30 spy paused_on "$second" tick || fail "the restarted script did not pause in the window"
spy hit 3 || fail "the pause is not on the breakpoint of the first run"
printed "$second" || fail "stdout has no lines for the new target:"$'\n'"$(cat "$work/out")"
same_window

current="inspector away for 10 s"
stop_debuggee
before=$(cat "$work/out")
wait_for 10 notice_shown || fail "no disconnect notice while the inspector is away"
sleep 10  # the time away, not a wait for something
[ "$(cat "$work/out")" = "$before" ] || fail "printed while the inspector was away:"$'\n'"$(cat "$work/out")"
same_window
start_debuggee
third=$target
wait_for 60 enabled "$third" || fail "no Debugger.enable after the inspector came back"
wait_for 10 eval '! notice_shown' || fail "the disconnect notice stayed after the inspector came back"
printed "$third" || fail "stdout has no lines for the target after the time away"
same_window

current="garbage /json while the script restarts"
echo garbage >"$mode"
wait_for 10 spy http garbage || fail "the program asked for /json no more"
stop_debuggee
start_debuggee
fourth=$target
before=$(cat "$work/out")
# Polls keep seeing garbage: nothing printed, nothing navigated.
count=$(grep -c '"http":"garbage"' "$spy_log")
wait_for 10 eval '[ "$(grep -c "\"http\":\"garbage\"" "$spy_log")" -ge $((count + 4)) ]' || fail "polls stopped during garbage"
[ "$(cat "$work/out")" = "$before" ] || fail "printed while /json answered garbage"
enabled "$fourth" && fail "attached while /json answered garbage"
same_window
: >"$mode"
wait_for 60 enabled "$fourth" || fail "no Debugger.enable once /json answered again"
printed "$fourth" || fail "stdout has no lines for the target after the garbage"

current="close while a poll waits on a silent peer"
echo silent >"$mode"
wait_for 10 spy http silent || fail "no poll reached the silent peer"
same_window
close_window

# --target with --follow against a fake inspector with three targets: the
# chosen one gone (nothing printed, also when another target changes) and
# back under a new id (followed).
list=$work/list
# publish <ids...>: main, resize and upload workers under these ids ("-" leaves one out).
publish() {
    local names=(main resize upload) body="" i
    for i in 0 1 2; do
        local id=${*:i+1:1}
        [ "$id" = - ] && continue
        body+="${body:+,}{\"id\":\"$id\",\"title\":\"worker: ${names[i]}\",\"url\":\"file:///app/${names[i]}.js\",\"webSocketDebuggerUrl\":\"ws://127.0.0.1:$fake_port/$id\"}"
    done
    printf 'HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n[%s]' "$body" >"$list.new"
    mv "$list.new" "$list"
}
node "$here/../cli/fake_inspector.js" "@$list" >"$work/fake.port" &
pids+=($!)
wait_for 10 test -s "$work/fake.port" || fail "the fake inspector did not start"
fake_port=$(cat "$work/fake.port")
publish m1 r1 u1
addr=127.0.0.1:$fake_port
program_options=(--follow --target=upload)
# Through a front-end override that cannot re-attach in place (a page of its
# own, no DevTools): the new target's address is loaded instead.
open_window "--target with --follow" $(probe_env "$probe_library") 'TARNIX_INSPECTOR_FRONTEND=data:text/html,<title>{ws}</title>'
target_lines() {
    printf '%s\n' "tarnix_inspector: ws target  = $addr/$1" \
        "tarnix_inspector: devtools   = data:text/html,<title>$addr/$1</title>"
}
wait_for 10 grep -qF "ws target" "$work/out"
[ "$(head -n 2 "$work/out")" = "$(target_lines u1)" ] || fail "stdout: $(cat "$work/out")"
publish m2 r1 -
sleep 2  # several polls without the target asked for
[ "$(grep -c 'ws target' "$work/out")" = 1 ] || fail "printed while the target was gone:"$'\n'"$(cat "$work/out")"
publish m2 r1 u2
wait_for 10 grep -qxF "$(target_lines u2 | head -n 1)" "$work/out" || fail "the target back under a new id was not followed"
[ "$(tail -n 2 "$work/out")" = "$(target_lines u2)" ] || fail "stdout:"$'\n'"$(cat "$work/out")"
wait_for 10 eval '[ "$(ask "document.title.endsWith('"'"'/u2'"'"')")" = true ]' || fail "the override page was not loaded for the new target: $(ask document.title)"
same_window
close_window

finish "follow: all passed ($(grep -c 'ws target' "$work/out") targets printed)" "$xvfb_log"
