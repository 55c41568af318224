#!/usr/bin/env bash
# The real program, end to end: command lines, a real `node --inspect`, the
# real five-second discovery deadline, exact standard output, standard error
# and exit status.
#   cli_test.sh <program> [runner...]     (runner: tools/wine_run for the .exe)
set -uo pipefail
program=$1; shift
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)
windows=false; [[ $program == *.exe ]] && windows=true
failures=0
unset TARNIX_ERROR_BACKTRACE TARNIX_BACKTRACE TARNIX_INSPECTOR_FRONTEND
# Without a display the Linux window cannot open: a run without --print-url
# ends in the window's error report instead of waiting to be closed.
$windows || unset DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

free_port() { node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"; }

# run <name> [VAR=value...] -- args...: sets out, err, status, elapsed.
run() {
    local name=$1; shift
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    local dir; dir=$(mktemp -d)
    local start; start=$(date +%s%N)
    env "${envs[@]}" "${runner[@]}" "$program" "$@" >"$dir/out" 2>"$dir/err" </dev/null
    status=$?
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    out=$(cat "$dir/out"; echo x); out=${out%x}
    err=$(cat "$dir/err"; echo x); err=${err%x}
    rm -rf "$dir"
    current=$name
}

fail() { echo "FAIL [$current]: $*"; failures=$((failures + 1)); }
expect_status() { [ "$status" = "$1" ] || fail "exit status $status, expected $1 (stderr: $err)"; }
expect_out() { [ "$out" = "$1" ] || fail "stdout:"$'\n'"$out"$'\n'"expected:"$'\n'"$1"; }
expect_err() { [ "$err" = "$1" ] || fail "stderr:"$'\n'"$err"$'\n'"expected:"$'\n'"$1"; }
# expect_err_like <prefix> [<suffix>]: fixed texts around anything.
expect_err_like() { [[ $err == "$1"*"${2:-}" ]] || fail "stderr:"$'\n'"$err"$'\n'"expected:"$'\n'"$1...${2:-}"; }

usage='usage: tarnix_inspector [--print-url] <inspector-http-addr e.g. 127.0.0.1:9229>'

# A real inspector.
port=$(free_port)
node --inspect=127.0.0.1:$port -e 'setInterval(() => {}, 1000)' 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/json" >/dev/null && break; sleep 0.1; done
ws_url=$(curl -s "http://127.0.0.1:$port/json" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s)[0].webSocketDebuggerUrl))')
ws_target=${ws_url#ws://}
addr=127.0.0.1:$port
lines="tarnix_inspector: ws target  = $ws_target
tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=$ws_target&experiments=true&v8only=true
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)
"
[[ $ws_target == 127.0.0.1:$port/* ]] || { echo "FAIL: node inspector did not start ($ws_url)"; exit 1; }

# fake <reply> [extra x bytes]: a fake inspector answering with <reply> (printf %b form).
fake() {
    local reply_b64; reply_b64=$(printf '%b' "$1" | base64 -w0)
    local port_file; port_file=$(mktemp)
    node "$here/fake_inspector.js" "$reply_b64" "${2:-0}" >"$port_file" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.05; done
    fake_addr=127.0.0.1:$(cat "$port_file"); rm -f "$port_file"
}

# The slow cases wait out the real deadline; run them beside the others.
refused_port=$(free_port)
slow_dir=$(mktemp -d)
(
    run "refused" -- --print-url 127.0.0.1:$refused_port
    printf '%s' "$status" >"$slow_dir/refused.status"; printf '%s' "$out" >"$slow_dir/refused.out"
    printf '%s' "$err" >"$slow_dir/refused.err"; printf '%s' "$elapsed" >"$slow_dir/refused.elapsed"
) &
slow1=$!
(
    run "-p as address" -- -p $addr
    printf '%s' "$status" >"$slow_dir/p.status"; printf '%s' "$out" >"$slow_dir/p.out"
    printf '%s' "$err" >"$slow_dir/p.err"; printf '%s' "$elapsed" >"$slow_dir/p.elapsed"
) &
slow2=$!
# A head that never ends, megabytes long: every attempt reads it to the close.
fake 'HTTP/1.0 200 OK\r\n' $((8 << 20))
huge_addr=$fake_addr
(
    run "huge head" -- --print-url $huge_addr
    printf '%s' "$status" >"$slow_dir/huge.status"; printf '%s' "$out" >"$slow_dir/huge.out"
    printf '%s' "$err" >"$slow_dir/huge.err"; printf '%s' "$elapsed" >"$slow_dir/huge.elapsed"
) &
slow3=$!
# Three targets, as an engine with workers lists them; --target picks one.
targets='[{"id":"m1","title":"main.js","url":"file:///app/main.js","webSocketDebuggerUrl":"ws://h:1/m1"},
{"id":"w1","title":"worker: resize","url":"file:///app/resize.js","webSocketDebuggerUrl":"ws://h:1/w1"},
{"id":"u1","title":"worker: upload","url":"file:///app/upload.js","webSocketDebuggerUrl":"ws://h:1/u1"}]'
fake "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n$targets"
targets_addr=$fake_addr
(
    run "--target without a match" -- --print-url --target=Upload $targets_addr
    printf '%s' "$status" >"$slow_dir/nomatch.status"; printf '%s' "$out" >"$slow_dir/nomatch.out"
    printf '%s' "$err" >"$slow_dir/nomatch.err"; printf '%s' "$elapsed" >"$slow_dir/nomatch.elapsed"
) &
slow4=$!

for args in "" "--print-url" "--print-url --verbose --"; do
    run "usage: [$args]" -- $args
    expect_status 1; expect_out ""; expect_err "Error: $usage"$'\n'
done

for args in "--print-url $addr" "$addr --print-url" "--verbose --PRINT-URL --print-url=1 $addr --print-url extra" \
    "--print-url --follow $addr" "--follow --print-url --target=$ws_target $addr"; do
    run "print mode: [$args]" -- $args
    expect_status 0; expect_out "$lines"; expect_err ""
done

run "override" "TARNIX_INSPECTOR_FRONTEND=http://127.0.0.1:8000/inspector.html?ws={ws}&panel={ws}" -- --print-url $addr
expect_status 0; expect_err ""
expect_out "tarnix_inspector: ws target  = $ws_target
tarnix_inspector: devtools   = http://127.0.0.1:8000/inspector.html?ws=$ws_target&panel=$ws_target
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)
"

run "--Print-Url is not the flag" -- --Print-Url $addr
expect_out "$lines"
if [ "$status" = 1 ] && $windows; then
    # The window is shown, then the web view fails: this Wine prefix has no
    # WebView2 runtime, so the cause is the missing runtime's, as Microsoft's
    # loader reports it (file not found).
    webview_error='^Error: failed to create webview \(is the WebView2 runtime installed\?\)'$'\n\n''Caused by:'$'\n'
    webview_error+='    WebView2 error: Error \{ code: HRESULT\(0x80070002\), message: "([^"\\]|\\.)+" \}'$'\n''$'
    [[ $err =~ $webview_error ]] || fail "stderr:"$'\n'"$err"$'\n'"expected the web view failure report"
elif [ "$status" = 1 ]; then
    expect_err_like "Error: failed to create inspector window"$'\n\n'"Caused by:"$'\n'
else
    fail "without the flag the window must open or fail with its report (status $status)"
fi

run "backtrace on" TARNIX_ERROR_BACKTRACE=1 --
expect_status 1; expect_err_like "Error: $usage"$'\n\n'"Stack backtrace:"$'\n''   0: ' $'\n'
run "backtrace: empty value is on" -u TARNIX_ERROR_BACKTRACE TARNIX_BACKTRACE= --
expect_status 1; expect_err_like "Error: $usage"$'\n\n'"Stack backtrace:"$'\n' $'\n'
run "backtrace: error setting 0 wins" TARNIX_ERROR_BACKTRACE=0 TARNIX_BACKTRACE=1 --
expect_status 1; expect_err "Error: $usage"$'\n'
run "backtrace: general setting 0" -u TARNIX_ERROR_BACKTRACE TARNIX_BACKTRACE=0 --
expect_status 1; expect_err "Error: $usage"$'\n'

# target_lines <ws target>: the three lines for it.
target_lines() {
    printf '%s\n' "tarnix_inspector: ws target  = $1" \
        "tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=$1&experiments=true&v8only=true" \
        "tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)"
}
for pick in "--target=worker h:1/w1" "--target=upload.js h:1/u1" "--target=u1 h:1/u1" "--target=main h:1/m1" \
    "--target=h:1/w h:1/w1"; do
    run "target: ${pick% *}" -- --print-url ${pick% *} $targets_addr
    expect_status 0; expect_err ""; expect_out "$(target_lines "${pick#* }")"$'\n'
done
# The target asked for appears while the engine starts: taken before the deadline.
late_file=$(mktemp)
printf 'HTTP/1.0 200 OK\r\n\r\n[{"id":"m1","webSocketDebuggerUrl":"ws://h:1/m1"}]' >"$late_file"
node "$here/fake_inspector.js" "@$late_file" >"$late_file.port" &
pids+=($!)
for _ in $(seq 100); do [ -s "$late_file.port" ] && break; sleep 0.05; done
(sleep 1.5; printf 'HTTP/1.0 200 OK\r\n\r\n[{"id":"m1","webSocketDebuggerUrl":"ws://h:1/m1"},{"id":"w2","webSocketDebuggerUrl":"ws://h:1/w2"}]' >"$late_file") &
run "target listed later" -- --print-url --target=w2 127.0.0.1:$(cat "$late_file.port")
expect_status 0; expect_err ""; expect_out "$(target_lines h:1/w2)"$'\n'
(( elapsed >= 1000 )) || fail "answered after $elapsed ms, before the target was listed"
rm -f "$late_file" "$late_file.port"

# Replies a real inspector never sends.
fake 'HTTP/1.0 200 OK\r\n\r\n'
run "empty body" -- --print-url $fake_addr
expect_status 1; expect_out ""
expect_err "Error: failed to read inspector targets from http://$fake_addr/json

Caused by:
    0: inspector /json was not valid JSON
    1: EOF while parsing a value at line 1 column 0
"
fake 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[\n  {"id": "1"}\n]\n'
run "no target, body quoted with its line breaks" -- --print-url $fake_addr
expect_status 1
expect_err "Error: failed to read inspector targets from http://$fake_addr/json

Caused by:
    no webSocketDebuggerUrl in inspector /json: [
      {\"id\": \"1\"}
    ]
    
"
fake 'HTTP/1.1 200 OK\r\n\r\n[{"webSocketDebuggerUrl":"wss://h:1/\\u00fcn\xc3\xaf\xe2\x80\x94"}]'
run "non-ASCII target passes unchanged" -- --print-url $fake_addr
expect_status 0
expect_out "tarnix_inspector: ws target  = h:1/ünï—
tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=h:1/ünï—&experiments=true&v8only=true
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)
"

# A hostile inspector's control characters are shown, never obeyed: the
# address lines stay one line each, the quoted reply keeps only its line breaks.
fake 'HTTP/1.1 200 OK\r\n\r\n[{"webSocketDebuggerUrl":"ws://h:1/\\u001b]0;TITLE\\u0007\\u001b[31mred\\nx\\u009b2J\\u007f"}]'
run "control characters in the target" -- --print-url $fake_addr
expect_status 0
expect_out 'tarnix_inspector: ws target  = h:1/\u001b]0;TITLE\u0007\u001b[31mred\u000ax\u009b2J\u007f
tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=h:1/\u001b]0;TITLE\u0007\u001b[31mred\u000ax\u009b2J\u007f&experiments=true&v8only=true
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)
'
[ "$(printf '%s' "$out" | grep devtools)" = 'tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=h:1/\u001b]0;TITLE\u0007\u001b[31mred\u000ax\u009b2J\u007f&experiments=true&v8only=true' ] ||
    fail "grep devtools cut the address: $out"
fake 'HTTP/1.1 200 OK\r\n\r\n[\r\n\t{"id": "\\u001b"}\r]\n'
run "control characters in the quoted body" -- --print-url $fake_addr
expect_status 1
expect_err "Error: failed to read inspector targets from http://$fake_addr/json

Caused by:
    no webSocketDebuggerUrl in inspector /json: ["$'\r'"
    "$'\t'"{\"id\": \"\\u001b\"}\\u000d]
    
"
fake 'HTTP/1.0 500 \x1b]0;TITLE\x07\x1b[31mred\xc2\x9b\r\n\r\n'
run "control characters in the status line" -- --print-url $fake_addr
expect_status 1
expect_err "Error: failed to read inspector targets from http://$fake_addr/json

Caused by:
    inspector returned non-200: HTTP/1.0 500 \\u001b]0;TITLE\\u0007\\u001b[31mred\\u009b
"

if ! $windows; then
    run "argument not Unicode" -- --print-url $'\xff'
    expect_status 1; expect_out ""
    expect_err_like "Error: command-line argument 2 is not valid Unicode: " $'\n'
fi

# No usable standard error: still status 1.
"${runner[@]}" "$program" >/dev/null 2>&-
status=$?; current="no standard error"; expect_status 1

# A pipe whose reader has gone (a fifo opened by both ends, then the reading
# end closed): every write fails, and no signal may end the program.
gone_dir=$(mktemp -d); mkfifo "$gone_dir/pipe"
exec {gone_r}<>"$gone_dir/pipe"; exec {gone_w}>"$gone_dir/pipe"; exec {gone_r}<&-
"${runner[@]}" "$program" >/dev/null 2>&$gone_w
status=$?; current="standard error a pipe without reader"; expect_status 1
err=$("${runner[@]}" "$program" --print-url $addr 2>&1 >&$gone_w)
status=$?; current="print mode, standard output a pipe without reader"; expect_status 0; expect_err ""
exec {gone_w}>&-; rm -rf "$gone_dir"

if ! $windows; then
    # The process keeps the executable's name (its first 15 bytes, as the
    # kernel keeps it) while it runs, here while it retries a refused port.
    "$program" --print-url 127.0.0.1:$(free_port) >/dev/null 2>&1 &
    running=$!; pids+=($running); current="process name"
    for _ in $(seq 100); do [ "$(readlink /proc/$running/exe)" = "$(readlink -f "$program")" ] && break; sleep 0.02; done
    names=""
    for _ in $(seq 20); do names+="$(cat /proc/$running/comm 2>/dev/null) "; sleep 0.05; done
    kill $running 2>/dev/null
    expected_name=$(basename "$program" | cut -c1-15)
    [ "$names" = "$(for _ in $(seq 20); do printf '%s ' "$expected_name"; done)" ] || fail "process names seen: $names"
fi

wait $slow1 $slow2 $slow3 $slow4
load_slow() {
    status=$(cat "$slow_dir/$1.status")
    out=$(cat "$slow_dir/$1.out"; echo x); out=${out%x}
    err=$(cat "$slow_dir/$1.err"; echo x); err=${err%x}
}
current="refused"
load_slow refused
expect_status 1; expect_out ""
if $windows; then refused='(os error 10061)'; else refused='Connection refused (os error 111)'; fi
expect_err_like "Error: failed to read inspector targets from http://127.0.0.1:$refused_port/json

Caused by:
    0: connect to inspector at 127.0.0.1:$refused_port
    1: " "$refused
"
(( $(cat "$slow_dir/refused.elapsed") >= 5000 )) || fail "reported after $(cat "$slow_dir/refused.elapsed") ms, before the 5 s deadline"
current="-p as address"
load_slow p
expect_status 1; expect_out ""
expect_err "Error: failed to read inspector targets from http://-p/json

Caused by:
    0: connect to inspector at -p
    1: invalid socket address
"
(( $(cat "$slow_dir/p.elapsed") >= 5000 )) || fail "reported after $(cat "$slow_dir/p.elapsed") ms, before the 5 s deadline"
current="huge head"
load_slow huge
expect_status 1; expect_out ""
expect_err "Error: failed to read inspector targets from http://$huge_addr/json

Caused by:
    malformed HTTP response from inspector
"
current="--target without a match"
load_slow nomatch
expect_status 1; expect_out ""
expect_err "Error: failed to read inspector targets from http://$targets_addr/json

Caused by:
    no target matching \"Upload\" in inspector /json: $(sed 's/^/    /; 1s/^    //' <<<"$targets")
"
(( $(cat "$slow_dir/nomatch.elapsed") >= 5000 )) || fail "reported after $(cat "$slow_dir/nomatch.elapsed") ms, before the 5 s deadline"
rm -rf "$slow_dir"

if [ $failures -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "all command-line cases passed"
