# Shared by the window tests (sourced): a work folder, a real `node --inspect`,
# and the real program's window opened, awaited and closed as a user would.
# The sourcing script sets `program`, `x11_window` and `current` (the case name
# for failures) and ends with `finish <summary>`.
title='tarnix — script inspector'
failures=0
current="set-up"
unset TARNIX_ERROR_BACKTRACE TARNIX_BACKTRACE TARNIX_INSPECTOR_FRONTEND
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A failure keeps a screenshot of the screen, named after its case, where the
# test sets `screenshots` (a folder).
fail() {
    echo "FAIL [$current]: $*"
    failures=$((failures + 1))
    if [ -n "${screenshots:-}" ]; then
        mkdir -p "$screenshots"
        local name; name=$(printf '%s' "$current" | tr -c 'A-Za-z0-9_-' '_')
        import -window root "$screenshots/$name.png" 2>/dev/null && echo "  screenshot: $screenshots/$name.png"
    fi
}
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X server (run under xvfb-run)"; exit 1; }

free_port() { node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"; }

# wait_for <seconds> <command...>: polls every 0.1 s until the command succeeds.
wait_for() {
    local tenths=$(($1 * 10)); shift
    for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
    return 1
}

gone() { ! kill -0 "$1" 2>/dev/null; }

# start_node <node arguments...>: a real inspector on a free port; sets node_pid,
# addr (host:port) and ws_target (the first target's WebSocket address without ws://).
start_node() {
    local port; port=$(free_port)
    node --inspect=127.0.0.1:$port "$@" >/dev/null 2>"$work/node.err" &
    node_pid=$!
    pids+=($node_pid)
    wait_for 10 curl -sf "http://127.0.0.1:$port/json" -o "$work/json" || { echo "FAIL: node inspector did not start"; exit 1; }
    local ws_url
    ws_url=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1]))[0].webSocketDebuggerUrl)' "$work/json")
    ws_target=${ws_url#ws://}
    addr=127.0.0.1:$port
}
# start_spy: puts inspector_spy.js between the front-end and the node that
# start_node started: addr becomes the spy's, spy_log its log, and
# `spy <question...>` asks spy_log.js about it.
start_spy() {
    local e2e; e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    spy_log=$work/spy.log
    node "$e2e/inspector_spy.js" "$addr" "$spy_log" >"$work/spy.port" &
    pids+=($!)
    wait_for 10 test -s "$work/spy.port" || { echo "FAIL: the spy did not start"; exit 1; }
    addr=127.0.0.1:$(cat "$work/spy.port")
}
spy() { node "$(dirname "${BASH_SOURCE[0]}")/spy_log.js" "$spy_log" "$@"; }
# more_than <method> <n>: the front-end has sent more than <n> requests for <method>.
more_than() { [ "$(spy count "$1")" -gt "$2" ]; }
attached_count() { grep -c '^Debugger attached\.' "$work/node.err"; }
attached_at_least() { [ "$(attached_count)" -ge "$1" ]; }

# The three lines print mode and the window both start with, for ws_target.
console_lines() {
    printf '%s\n' "tarnix_inspector: ws target  = $ws_target" \
        "tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=$ws_target&experiments=true&v8only=true" \
        "tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)"
}

# open_window <name> [VAR=value...]: starts "$program" "${program_options[@]}" "$addr"; sets prog, window.
program_options=()
open_window() {
    current=$1; shift
    env "$@" "$program" "${program_options[@]}" "$addr" >"$work/out" 2>"$work/err" </dev/null &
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
    wait_for 30 attached_at_least "$1" || { fail "the front-end did not attach to the inspector within 30 s (node: $(cat "$work/node.err"))"; return 1; }
}

# web_process <pid>: prints the pid of the WebKitWebProcess under <pid>, if any.
web_process() {
    local child
    for child in $(pgrep -P "$1"); do
        if [ "$(cat /proc/$child/comm 2>/dev/null)" = WebKitWebProces ]; then echo "$child"; return 0; fi
        web_process "$child" && return 0
    done
    return 1
}
# confined <pid>: whether the web process under <pid> runs in bubblewrap's
# sandbox: started by bwrap, in process and network namespaces of its own.
confined() {
    local web; web=$(web_process "$1") || return 1
    local parent; parent=$(ps -o ppid= -p "$web" | tr -d ' ')
    [ "$(cat /proc/$parent/comm 2>/dev/null)" = bwrap ] &&
        [ "$(readlink /proc/$web/ns/pid)" != "$(readlink /proc/$1/ns/pid)" ] &&
        [ "$(readlink /proc/$web/ns/net)" != "$(readlink /proc/$1/ns/net)" ]
}

# close_window [stderr pattern]: the close request, twice at once (the second
# changes nothing); then the process must end with status 0, nothing on stderr
# (or what matches the pattern), and take its web processes with it.
close_window() {
    local expected_err=${1:-}
    if [ -z "$window" ]; then kill "$prog" 2>/dev/null; wait "$prog" 2>/dev/null; return; fi
    local children; children=$(pgrep -P "$prog" | tr '\n' ' ')
    "$x11_window" close "$window" 2
    if wait_for 10 gone "$prog"; then
        wait "$prog"; local status=$?
        [ "$status" = 0 ] || fail "exit status $status after closing, expected 0"
    else
        fail "still running 10 s after the close request"; kill "$prog"
    fi
    if [ -z "$expected_err" ]; then
        [ ! -s "$work/err" ] || fail "stderr after closing:"$'\n'"$(cat "$work/err")"
    else
        [[ "$(cat "$work/err")" == $expected_err ]] || fail "stderr after closing:"$'\n'"$(cat "$work/err")"
    fi
    for child in $children; do
        wait_for 10 gone "$child" || fail "web process $child ($(ps -o comm= -p "$child")) outlived the program"
    done
}

# finish <summary> [X server log]: the test's end and status.
finish() {
    if [ $failures -ne 0 ]; then
        [ -n "${2:-}" ] && [ -s "$2" ] && { echo "X server log:"; cat "$2"; }
        echo "$failures failure(s)"; exit 1
    fi
    echo "$1"
}
