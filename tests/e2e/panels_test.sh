#!/usr/bin/env bash
# The Console, Memory and Performance panels in the real window, by keyboard
# and mouse (run under xvfb-run), through the spy between the front-end and a
# real `node --inspect`: each case checks the CDP messages that prove it and
# what the page then shows. Throughout, no uncaught error or unhandled
# rejection may reach the page except the ones Chromium shows too with the same
# files (page_lib.sh). A failing case keeps a screenshot.
#   panels_test.sh <program> <x11_window helper> <page probe library> <screenshot folder> [X server log]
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

start_node -e 'globalThis.settings = { verbose: true, version: 3 };
let count = 0;
setInterval(() => { if (count < 3) console.log("tick", ++count); }, 500);'
start_spy

tab() { click_on "where('.tabbed-pane-header-tab-title', '$1')"; }
shows() { [ "$(ask "$1")" = true ]; }
# The Console's prompt is the one editor the Console panel shows.
prompt() { click_on "where('.cm-line')"; }

open_window "Console: node's console.log lines shown" $(probe_env "$probe_library") "XDG_DATA_HOME=$work/data" "XDG_CACHE_HOME=$work/cache"
attached 1
wait_for 30 shows "texts('.console-message-text').includes('tick 2')" ||
    fail "no 'tick 2' line in the Console: $(ask "texts('.console-message-text').slice(0, 5)")"

current="Console: an expression evaluated"
expression='({answer: 42, list: [1, 2]})'
prompt && xdotool type --delay 30 "$expression" && xdotool key Return
wait_for 15 spy evaluated "$expression" Object || fail "no evaluate of $expression answered with an Object"

current="Console: an object from node expanded"
wait_for 15 click_on "where('.console-user-command-result .console-object-preview')"
wait_for 15 spy expanded "$expression" || fail "expanding the result sent no Runtime.getProperties for it"
wait_for 10 shows "all('li .name').some((e) => e.textContent.trim() === 'list')" ||
    fail "the expanded object shows no 'list' property"

current="Console: completion while typing"
prompt && xdotool type --delay 60 'settings.ver'
wait_for 15 spy completion settings || fail "typing sent no completion request for 'settings'"
xdotool key ctrl+a BackSpace

current="Memory: heap snapshot"
tab Memory && wait_for 15 click_on "where('button', 'Take snapshot')"
wait_for 15 spy sent HeapProfiler.takeHeapSnapshot || fail "no HeapProfiler.takeHeapSnapshot"
wait_for 60 shows "all('.data-grid td').some((e) => visible(e) && e.textContent.startsWith('(closure)'))" ||
    fail "the snapshot's summary shows no (closure) row"

current="Performance: CPU profile recorded and shown"
tab Performance && sleep 1
before=$(spy count Profiler.start)
xdotool key ctrl+e
wait_for 15 more_than Profiler.start "$before" || fail "Ctrl+E sent no Profiler.start"
sleep 2  # the recording's length, not a check
xdotool key ctrl+e
wait_for 15 spy sent Profiler.stop || fail "Ctrl+E again sent no Profiler.stop"
wait_for 30 shows "Boolean(find('*', 'Scripting'))" || fail "the recording's summary shows no Scripting time"
close_window

current="no uncaught error in the front-end"
unexpected=$(page_errors)
[ -z "$unexpected" ] || fail "the page reported:"$'\n'"$unexpected"

finish "Console, Memory and Performance by keyboard and mouse: all passed" "$xvfb_log"
