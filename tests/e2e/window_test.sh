#!/usr/bin/env bash
# The real window end to end on an X server (run under xvfb-run): a real
# `node --inspect`, the real program without --print-url, the front-end
# attaching to the inspector, the window closed the way a window manager asks,
# and the ways the window cannot open.
#   window_test.sh <program> <x11_window helper> <screenshot.png> [X server log]
set -uo pipefail
program=$1
x11_window=$2
screenshot=$3
xvfb_log=${4:-}
title='tarnix — script inspector'
failures=0
unset TARNIX_ERROR_BACKTRACE TARNIX_BACKTRACE TARNIX_INSPECTOR_FRONTEND
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL [$current]: $*"; failures=$((failures + 1)); }
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X server (run under xvfb-run)"; exit 1; }

free_port() { node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"; }

# wait_for <seconds> <command...>: polls every 0.1 s until the command succeeds.
wait_for() {
    local tenths=$(($1 * 10)); shift
    for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
    return 1
}

attached_count() { grep -c '^Debugger attached\.' "$work/node.err"; }
attached_at_least() { [ "$(attached_count)" -ge "$1" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# A real inspector on a small script.
port=$(free_port)
node --inspect=127.0.0.1:$port -e 'setInterval(() => {}, 1000)' >/dev/null 2>"$work/node.err" &
pids+=($!)
wait_for 10 curl -sf "http://127.0.0.1:$port/json" -o "$work/json" || { echo "FAIL: node inspector did not start"; exit 1; }
ws_url=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1]))[0].webSocketDebuggerUrl)' "$work/json")
ws_target=${ws_url#ws://}
addr=127.0.0.1:$port

# open_window <name> [VAR=value...]: starts the program; sets prog, window.
open_window() {
    current=$1; shift
    env "$@" "$program" "$addr" >"$work/out" 2>"$work/err" </dev/null &
    prog=$!
    pids+=($prog)
    window=""
    wait_for 20 window_or_end
    if [ -z "$window" ]; then
        if gone "$prog"; then
            fail "the program ended before its window showed; stderr:"$'\n'"$(cat "$work/err")"
        else
            fail "no mapped window titled '$title'"
        fi
    fi
}
find_window() { window=$("$x11_window" find "$title"); }
window_or_end() { find_window || gone "$prog"; }
# attached <count>: waits until node has seen <count> attachments in all; fails at once when no window showed.
attached() {
    [ -n "$window" ] || return 1
    wait_for 30 attached_at_least "$1" || fail "the front-end did not attach to the inspector within 30 s (node: $(cat "$work/node.err"))"
}

# close_window: the close request, twice at once (the second changes nothing);
# then the process must end with status 0, nothing on stderr, and take its web
# processes with it.
close_window() {
    if [ -z "$window" ]; then kill "$prog" 2>/dev/null; wait "$prog" 2>/dev/null; return; fi
    local children; children=$(pgrep -P "$prog" | tr '\n' ' ')
    "$x11_window" close "$window" 2
    if wait_for 10 gone "$prog"; then
        wait "$prog"; local status=$?
        [ "$status" = 0 ] || fail "exit status $status after closing, expected 0"
    else
        fail "still running 10 s after the close request"; kill "$prog"
    fi
    [ ! -s "$work/err" ] || fail "stderr after closing:"$'\n'"$(cat "$work/err")"
    for child in $children; do
        wait_for 10 gone "$child" || fail "web process $child ($(ps -o comm= -p "$child")) outlived the program"
    done
}

lines="tarnix_inspector: ws target  = $ws_target
tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=$ws_target&experiments=true&v8only=true
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)"

# The default front-end from the embedded files: it loads its modules under the
# devtools scheme and opens the WebSocket to the inspector.
open_window "default front-end"
[ "$(cat "$work/out")" = "$lines" ] || fail "stdout:"$'\n'"$(cat "$work/out")"$'\n'"expected:"$'\n'"$lines"
if [ -n "$window" ]; then
    size=$("$x11_window" size "$window")
    [ "$size" = 800x600 ] || fail "window size $size, expected 800x600"
    wait_for 5 "$x11_window" focused "$window" || fail "the window does not have the keyboard focus"
fi
if attached 1; then
    sleep 1  # let the first panel paint
    import -window "$window" "$screenshot" || fail "no screenshot"
fi
close_window

# An overriding address in the scheme's own form is served the same way.
open_window "devtools:// override" "TARNIX_INSPECTOR_FRONTEND=devtools://localhost/js_app.html?ws={ws}&v8only=true"
attached 2
close_window

# Closed while the front-end is still loading: the same clean end, the pending
# page requests abandoned.
open_window "closed while loading"
close_window

# A page that closes itself takes only the web view with it: the window stays
# until its own close request.
open_window "page closes itself" 'TARNIX_INSPECTOR_FRONTEND=data:text/html,<title>{ws}</title><script>setTimeout(() => window.close(), 300)</script>'
sleep 2
kill -0 "$prog" 2>/dev/null || fail "the program ended when the page closed itself"
[ -n "$window" ] && "$x11_window" find "$title" >/dev/null || fail "the window went with the page"
close_window

# run <name> [VAR=value...] -- args...: a run that ends by itself.
run() {
    current=$1; shift
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    env "${envs[@]}" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    out=$(cat "$work/out"); err=$(cat "$work/err"; echo x); err=${err%x}
}
expect_window_error() {
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    [ "$out" = "$lines" ] || fail "stdout:"$'\n'"$out"
    [ "$err" = "$1" ] || fail "stderr:"$'\n'"$err"$'\n'"expected:"$'\n'"$1"
}

run "no DISPLAY" -u DISPLAY -u WAYLAND_DISPLAY -- "$program" "$addr"
expect_window_error "Error: failed to create inspector window

Caused by:
    cannot open display: DISPLAY is not set
"

run "no X server at DISPLAY" -u WAYLAND_DISPLAY DISPLAY=:9876 -- "$program" "$addr"
expect_window_error "Error: failed to create inspector window

Caused by:
    cannot open display :9876
"

mkdir "$work/alone"; cp "$program" "$work/alone/"
run "window module missing" -- "$work/alone/$(basename "$program")" "$addr"
expect_window_error "Error: failed to create inspector window

Caused by:
    $work/alone/tarnix_window_gtk.so: cannot open shared object file: No such file or directory
"

# Print mode never loads GTK: not linked, and not opened at run time.
current="print mode loads no GTK"
linked=$(ldd "$program" | grep -Ei 'gtk|gdk|webkit|glib' || true)
[ -z "$linked" ] || fail "linked: $linked"
loaded=$(LD_DEBUG=files "$program" --print-url "$addr" 2>&1 >/dev/null | grep -Eo 'file=[^ ]+' | sort -u)
[ "$loaded" = "file=libc.so.6" ] || fail "print mode loaded:"$'\n'"$loaded"

if [ $failures -ne 0 ]; then
    [ -s "$xvfb_log" ] && { echo "X server log:"; cat "$xvfb_log"; }
    echo "$failures failure(s)"; exit 1
fi
echo "window end to end: all passed (screenshot: $screenshot)"
