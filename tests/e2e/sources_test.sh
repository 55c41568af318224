#!/usr/bin/env bash
# The Sources panel in the real window, by keyboard and mouse (run under
# xvfb-run): a spy stands between the front-end and a real `node --inspect`
# running a small script; the file is opened with Ctrl+P, breakpoints are set
# and removed with clicks, Ctrl+B and the gutter's context menu, node pauses on
# them and is stepped with F10, F11 and Shift+F11; each step shows in the
# spy's log as the CDP messages that prove it. The breakpoints outlive a
# restart of the program. Throughout, no uncaught error or unhandled rejection
# may reach the page except the ones listed below (Chromium shows them too,
# with the same files). A failing case keeps a screenshot.
#   sources_test.sh <program> <x11_window helper> <page probe library> <screenshot folder> [X server log]
set -uo pipefail
program=$1
x11_window=$2
probe_library=$3
screenshots=$4
xvfb_log=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_lib.sh"
source "$here/page_lib.sh"
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed"; exit 1; }
rm -rf "$screenshots"

# Lines are numbered from 1 on screen and from 0 in CDP.
cat >"$work/app.js" <<'SCRIPT'
let total = 0;
function tick(n) {
    const doubled = n * 2;
    total += doubled;
    return describe(total);
}
function describe(value) {
    const text = `total ${value}`;
    return text.length;
}
setInterval(() => { tick(1); }, 300);
SCRIPT
start_node "$work/app.js"
start_spy
# The front-end keeps its breakpoints in the web view's storage: a fresh one for this run.
storage=("XDG_DATA_HOME=$work/data" "XDG_CACHE_HOME=$work/cache")

line_number() { echo "where('.cm-lineNumbers .cm-gutterElement', '$1')"; }
line_text() { echo "where('.cm-line', '$1')"; }
gutter_shows() { [ "$(ask "texts('.cm-lineNumbers .cm-gutterElement').includes('11')")" = true ]; }
shown_line() { [ "$(ask "texts('.cm-executionLine')")" = "[\"$1\"]" ]; }
# key_until <key> <command...>: presses the key, again only if the first press was not taken.
key_until() {
    local key=$1; shift
    for _ in 1 2; do
        xdotool key "$key"
        wait_for 8 "$@" && return 0
    done
    return 1
}
# menu_item <line> <item>: the item of the line number's context menu.
menu_item() {
    click_on "$(line_number "$1")" 3 && wait_for 10 click_on "where('.soft-context-menu-item', '$2')"
}

open_window "Sources: open a file at a line by Ctrl+P" $(probe_env "$probe_library") "${storage[@]}"
attached 1
xdotool key ctrl+p
sleep 1  # the quick-open box takes the keys once it shows
xdotool type --delay 30 'app.js:4'
xdotool key Return
wait_for 30 gutter_shows || fail "the editor shows no line numbers for app.js"

current="Sources: breakpoint by a click into the line and Ctrl+B"
click_on "$(line_text 'total += doubled;')" && xdotool key ctrl+b
wait_for 15 spy breakpoint 3 || fail "no Debugger.setBreakpointByUrl at line 4"

current="Sources: node pauses on the breakpoint"
if wait_for 15 spy hit 3; then
    wait_for 10 shown_line 'total += doubled;' || fail "the editor does not show line 4 as the paused line: $(ask "texts('.cm-executionLine')")"
    current="Sources: step over, into, out"
    steps=(F10 Debugger.stepOver tick 4 F11 Debugger.stepInto describe 7 shift+F11 Debugger.stepOut tick 4)
    for ((i = 0; i < ${#steps[@]}; i += 4)); do
        before=$(spy count "${steps[i + 1]}")
        key_until "${steps[i]}" more_than "${steps[i + 1]}" "$before" || { fail "${steps[i]} sent no ${steps[i + 1]}"; break; }
        wait_for 10 spy at "${steps[i + 2]}" "${steps[i + 3]}" ||
            fail "after ${steps[i]}: not paused in ${steps[i + 2]} at line $((steps[i + 3] + 1))"
    done
else
    fail "no Debugger.paused with the line 4 breakpoint in hitBreakpoints (stepping not tried)"
fi

current="Sources: remove a breakpoint by clicking its line number"
click_on "$(line_number 4)"
wait_for 15 spy sent Debugger.removeBreakpoint || fail "no Debugger.removeBreakpoint"
before=$(spy count Debugger.resume)
key_until F8 more_than Debugger.resume "$before" || fail "F8 sent no Debugger.resume"

current="Sources: breakpoint by clicking a line number"
click_on "$(line_number 9)"
wait_for 15 spy breakpoint 8 || fail "no Debugger.setBreakpointByUrl at line 9"
wait_for 15 spy hit 8 || fail "no Debugger.paused with the line 9 breakpoint in hitBreakpoints"
wait_for 10 shown_line 'return text.length;' || fail "the editor does not show line 9 as the paused line"
removed=$(spy count Debugger.removeBreakpoint)
click_on "$(line_number 9)"
wait_for 15 more_than Debugger.removeBreakpoint "$removed" || fail "the second click sent no Debugger.removeBreakpoint"
before=$(spy count Debugger.resume)
key_until F8 more_than Debugger.resume "$before" || fail "F8 sent no Debugger.resume"

current="Sources: conditional breakpoint from the gutter's context menu"
menu_item 8 'Add conditional breakpoint…' || fail "no 'Add conditional breakpoint…' in line 8's context menu"
sleep 1  # the condition editor opens under the line
# True once only, so that node pauses once and no pause gets in the way later.
condition='value > 20 && !globalThis.seen && (globalThis.seen = true)'
xdotool type --delay 20 "$condition"
xdotool key Return
wait_for 15 spy breakpoint 7 "$condition" || fail "no Debugger.setBreakpointByUrl at line 8 with the condition"
wait_for 15 spy hit 7 || fail "node did not pause on the conditional breakpoint"
before=$(spy count Debugger.resume)
key_until F8 more_than Debugger.resume "$before" || fail "F8 sent no Debugger.resume"

current="Sources: logpoint from the gutter's context menu"
menu_item 9 'Add logpoint…' || fail "no 'Add logpoint…' in line 9's context menu"
sleep 1
xdotool type --delay 30 "'logged', text"
xdotool key Return
wait_for 15 spy breakpoint 8 "console.log('logged', text)" || fail "no Debugger.setBreakpointByUrl at line 9 logging"
wait_for 15 spy logged '^logged$' || fail "node's log from the logpoint did not reach the front-end"

current="Sources: Ctrl+F in the file"
click_on "$(line_text 'let total = 0;')"
xdotool key ctrl+f
sleep 1
xdotool type --delay 30 'describe'
wait_for 10 test "$(ask "texts('.search-results-matches')")" = '["1 of 2"]' ||
    fail "the search shows $(ask "texts('.search-results-matches')"), expected 1 of 2"
xdotool key Escape
close_window

# Started again, the program's front-end sets the same breakpoints on attach.
current="Sources: breakpoints survive a restart"
mv "$spy_log" "$work/spy_first.log"
open_window "Sources: breakpoints survive a restart" $(probe_env "$probe_library") "${storage[@]}"
attached 2
wait_for 30 spy breakpoint 7 "$condition" || fail "the conditional breakpoint was not set again"
wait_for 15 spy breakpoint 8 "console.log('logged', text)" || fail "the logpoint was not set again"
spy breakpoint 3 && fail "the removed breakpoint at line 4 came back"
close_window

current="Sources: no uncaught error in the front-end"
unexpected=$(page_errors)
[ -z "$unexpected" ] || fail "the page reported:"$'\n'"$unexpected"

finish "Sources by keyboard and mouse: all passed" "$xvfb_log"
