# The breakpoint row of the window tests (tests/e2e/sources_test.sh) in the
# real window, once for the embedded front-end and once for each build in
# FRONTENDS shown through TARNIX_INSPECTOR_FRONTEND (served over loopback):
# app.js opened by Ctrl+P, a click into line 4 and Ctrl+B must reach node as
# Debugger.setBreakpointByUrl and node must pause there. One line a build:
# PASS, or FAIL with the first step that failed. Run under xvfb-run by
# bench/breakpoint; screenshots of failures in $SCREENSHOTS.
#   bash bench/breakpoint.sh <program> <x11_window helper> <page probe library>
set -uo pipefail
program=$1
x11_window=$2
probe_library=$3
screenshots=${SCREENSHOTS:-}
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/window_lib.sh"
source "$repo/tests/e2e/page_lib.sh"

# The tests' own fixture, so that both run the same script.
sed -n "/<<'SCRIPT'$/,/^SCRIPT$/p" "$repo/tests/e2e/sources_test.sh" | sed '1d;$d' >"$work/app.js"
[ -s "$work/app.js" ] || { echo "FAIL: the fixture script was not found in sources_test.sh"; exit 1; }

# serve <folder>: a loopback server for the folder (bench/peers.js's); sets port.
serve() {
    rm -f "$work/port"
    node -e 'require(process.argv[1]).serveFolder(process.argv[2]).then((s) => console.log(s.address().port))' \
        "$repo/bench/peers.js" "$1" >"$work/port" &
    pids+=($!)
    wait_for 10 test -s "$work/port" && port=$(cat "$work/port")
}

gutter_shows() { [ "$(ask "texts('.cm-lineNumbers .cm-gutterElement').includes('11')")" = true ]; }
# Until the front-end attaches: Return now and then, for builds that greet a
# browser that is not Chrome with an alert.
attach_dismissing() {
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
        wait_for 5 attached_at_least 1 && return 0
        [ -n "$window" ] && xdotool windowfocus --sync "$window" key Return
    done
    return 1
}

# row <label> [VAR=value...]: the row for one front-end; prints its line.
row() {
    local label=$1; shift
    local before=$failures
    rm -f "$work/spy.port" "$work/spy.log"
    start_node "$work/app.js"
    start_spy
    local spy_pid=${pids[-1]}
    rm -f "$work/page_errors.log"
    open_window "$label" $(probe_env "$probe_library") "XDG_DATA_HOME=$work/data-$label" "XDG_CACHE_HOME=$work/cache-$label" "$@"
    local step=ok
    if ! attach_dismissing; then step="the front-end did not attach within 60 s"
    else
        sleep 2
        xdotool key ctrl+p
        sleep 1
        xdotool type --delay 30 'app.js:4'
        xdotool key Return
        if ! wait_for 30 gutter_shows; then step="Ctrl+P app.js:4 showed no editor with line numbers"
        elif ! { click_on "where('.cm-line', 'total += doubled;')" && xdotool key ctrl+b && wait_for 15 spy breakpoint 3; }; then
            step="a click into line 4 and Ctrl+B sent no Debugger.setBreakpointByUrl at line 4"
        elif ! wait_for 15 spy hit 3; then step="node did not pause on the line 4 breakpoint"
        fi
    fi
    [ "$step" = ok ] || fail "$step"
    local errors; errors=$(page_errors | head -1 | node -pe 'JSON.parse(require("fs").readFileSync(0, "utf8")).message' 2>/dev/null)
    if [ $failures -eq "$before" ]; then echo "PASS  $label: breakpoint set by click and Ctrl+B, node paused"; else echo "FAIL  $label: $step"; fi
    [ -z "$errors" ] || echo "      first uncaught error in the page: $errors"
    [ -n "$window" ] && "$x11_window" close "$window" 2
    wait_for 10 gone "$prog" || kill "$prog" 2>/dev/null
    kill "$node_pid" "$spy_pid" 2>/dev/null
    wait "$prog" 2>/dev/null
}

row embedded
IFS=, read -r -a builds <<<"${FRONTENDS:-}"
for build in "${builds[@]}"; do
    label=${build%%=*}
    where=${build#*=}
    serve "$(dirname "$where")" || { echo "FAIL  $label: no loopback server"; continue; }
    row "$label" "TARNIX_INSPECTOR_FRONTEND=http://127.0.0.1:$port/$(basename "$where")?ws={ws}&experiments=true&v8only=true"
done
exit 0
