#!/usr/bin/env bash
# Debugging in the real window, by keyboard (run under xvfb-run): a spy stands
# between the front-end and a real `node --inspect` (its /json points the
# front-end at itself); keys typed with xdotool evaluate in the Console, pause
# in the debugger and resume with F8, and each step shows in the spy's log.
# Every devtools request of the run is answered 200. Node ending leaves the
# window open and quiet until its close request.
#   debugging_test.sh <program> <x11_window helper> <scheme reply log library> [X server log]
set -uo pipefail
program=$1
x11_window=$2
reply_log_library=$3
xvfb_log=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_lib.sh"
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed"; exit 1; }

start_node -e 'setInterval(() => {}, 1000)'
start_spy

open_window "debugging by keyboard" LD_PRELOAD="$reply_log_library" TARNIX_TEST_SCHEME_LOG="$work/replies.log"
attached 1

# The Console's prompt takes keys once the front-end has set it up: a probe key
# until the front-end asks about what was typed (1, 11, ...), then the
# expression in its place.
console_ready() {
    local deadline=$((SECONDS + 60))
    while [ $SECONDS -lt $deadline ]; do
        xdotool key 1
        wait_for 3 spy typed '^1+$' && return 0
    done
    return 1
}
current="Console"
if [ -n "$window" ] && console_ready; then
    xdotool key ctrl+a
    xdotool type --delay 30 '40 + 2 * 1000'
    xdotool key Return
    wait_for 30 spy evaluated '40 + 2 * 1000' 2040 ||
        fail "no evaluate of '40 + 2 * 1000' answered 2040 passed the spy"

    current="debugger"
    xdotool type --delay 30 'setTimeout(function pauseHere() { const answer = 6 * 7; debugger; }, 300)'
    xdotool key Return
    if wait_for 30 spy paused pauseHere answer 42; then
        # F8 is the front-end's own shortcut; pressed again only if the first was not taken.
        for _ in 1 2 3; do
            xdotool key F8
            wait_for 10 spy sent Debugger.resume && break
        done
        spy sent Debugger.resume || fail "F8 sent no Debugger.resume"
    else
        fail "Debugger.paused in pauseHere with answer = 42 did not reach the front-end"
    fi
else
    fail "the Console prompt took no keys within 60 s"
fi

# Node ends: the front-end shows its disconnect notice, the program stays and
# says nothing; the close request still ends it cleanly. The notice takes the
# focus with its "Reconnect DevTools" button first in line: Tab, Return
# reloads the front-end, which only that button does, so a second start
# address asked for shows the notice was there.
current="inspector ended"
kill "$node_pid"
wait_for 10 spy closed || fail "the WebSocket did not close when node ended"
sleep 2  # the window must still be there some time after
gone "$prog" && fail "the program ended with the inspector"
[ -n "$window" ] && "$x11_window" find "$title" >/dev/null || fail "the window went with the inspector"
starts() { grep -c '^200 devtools://localhost/js_app.html?' "$work/replies.log"; }
before=$(starts)
first_start_replies=$(wc -l <"$work/replies.log")
started_again() { [ "$(starts)" -gt "$before" ]; }
xdotool key Tab
xdotool key Return
wait_for 15 started_again ||
    fail "no disconnect notice: Tab, Return on its Reconnect button did not reload the front-end"
close_window

current="devtools replies"
first=$(head -n 1 "$work/replies.log" 2>/dev/null)
[[ "$first" == "200 devtools://localhost/js_app.html?"* ]] || fail "first reply: '$first'"
others=$(grep -v '^200 ' "$work/replies.log")
[ -z "$others" ] || fail "requests not answered 200:"$'\n'"$others"
# Until the reload, the page asks for each of its files once, as it does in
# Chromium: the web view keeps a file the page let go of for a moment.
again=$(head -n "$first_start_replies" "$work/replies.log" | sort | uniq -d)
[ -z "$again" ] || fail "files asked for more than once before the reload:"$'\n'"$again"

finish "debugging by keyboard: all passed ($(wc -l <"$work/replies.log") devtools requests answered 200)" "$xvfb_log"
