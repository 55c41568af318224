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
source "$(dirname "$0")/window_lib.sh"

# A real inspector on a small script.
start_node -e 'setInterval(() => {}, 1000)'
lines=$(console_lines)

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
    confined "$prog" || fail "the web process runs outside its sandbox:"$'\n'"$(ps -ef --forest | grep -A3 "^\S* *$prog ")"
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

# A page that sets location.href to another origin stays where it is, without
# a word; a page of its own origin, and a reload, are let through.
current="navigation stays within the origin"
node "$(dirname "$0")/navigation_pages.js" "$work/pages.log" >"$work/pages.port" &
pids+=($!)
wait_for 10 test -s "$work/pages.port" || fail "the page server did not start"
open_window "navigation stays within the origin" "TARNIX_INSPECTOR_FRONTEND=http://127.0.0.1:$(cat "$work/pages.port")/start.html?ws={ws}"
wait_for 20 grep -qx /reloaded "$work/pages.log" ||
    fail "the page did not go on to /second.html and reload it; requests:"$'\n'"$(cat "$work/pages.log")"
grep -qx /away.html "$work/pages.log" && fail "the page left its origin for http://localhost:…/away.html"
[ "$(grep -cx /second.html "$work/pages.log")" = 2 ] || fail "/second.html was not loaded twice (once, then reloaded)"
close_window

# Where the sandbox cannot start (here: no namespace may be created, as where
# unprivileged user namespaces are restricted), the web view runs unconfined
# after one line of warning, and the window works as before.
current="sandbox cannot start"
if unshare --user --map-root-user true 2>/dev/null; then
    before=$(attached_count)
    program_in_place=$program
    program="$work/restricted"
    printf '#!/bin/sh\nexec unshare --user --map-root-user sh -c %s\n' \
        "'for f in /proc/sys/user/max_*_namespaces; do echo 0 > \$f; done; exec \"\$0\" \"\$@\"' \"$program_in_place\" \"\$@\"" >"$program"
    chmod +x "$program"
    open_window "sandbox cannot start"
    if attached $((before + 1)); then
        web=$(web_process "$prog") || fail "no web process"
        [ -z "${web:-}" ] || [ "$(readlink /proc/$web/ns/pid)" = "$(readlink /proc/$prog/ns/pid)" ] ||
            fail "the web process is in a pid namespace of its own"
    fi
    close_window "tarnix_inspector: warning: the web view runs without its sandbox: bwrap: *"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "stderr is not one line:"$'\n'"$(cat "$work/err")"
    program=$program_in_place
else
    echo "SKIP [$current]: this machine lets no process make a user namespace"
fi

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

# Neither beside the executable nor where it is installed: the report names
# the installed place.
mkdir "$work/alone"; cp "$program" "$work/alone/"
run "window module missing" -- "$work/alone/$(basename "$program")" "$addr"
expect_window_error "Error: failed to create inspector window

Caused by:
    $work/lib/tarnix_inspector/tarnix_window_gtk.so: cannot open shared object file: No such file or directory
"

# Print mode never loads GTK: not linked, and not opened at run time.
current="print mode loads no GTK"
linked=$(ldd "$program" | grep -Ei 'gtk|gdk|webkit|glib' || true)
[ -z "$linked" ] || fail "linked: $linked"
loaded=$(LD_DEBUG=files "$program" --print-url "$addr" 2>&1 >/dev/null | grep -Eo 'file=[^ ]+' | sort -u)
[ "$loaded" = "file=libc.so.6" ] || fail "print mode loaded:"$'\n'"$loaded"

finish "window end to end: all passed (screenshot: $screenshot)" "$xvfb_log"
