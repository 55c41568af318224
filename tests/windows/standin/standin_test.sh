#!/usr/bin/env bash
# The real program under Wine with the stand-in WebView2 runtime installed the
# way the Evergreen installer installs the real one (a folder named by its
# version, the "EBWebView" value in the registry), found by the program's own
# runtime search with no WebView2Loader.dll beside it. A real `node --inspect`
# is the inspector. The stand-in records every call; this script reads the
# record and the program's output and exit status.
#   standin_test.sh <program.exe> <EmbeddedBrowserWebView.dll> <planted WebView2Loader.dll> <assets folder>
set -uo pipefail
unset TARNIX_INSPECTOR_FRONTEND TARNIX_ERROR_BACKTRACE TARNIX_BACKTRACE
program=$1 standin=$2 planted=$3 assets=$4
repo=$(cd "$(dirname "$0")/../../.." && pwd)
failures=0
current=""
fail() { echo "FAIL [$current]: $*"; failures=$((failures + 1)); }

# A prefix of its own: the other Windows tests need one without a runtime.
export TARNIX_WINEPREFIX="$(dirname "$program")/wineprefix-standin"
. "$repo/tools/wine_env"
tarnix_boot_prefix
wineserver -p </dev/null >/dev/null 2>&1
scratch=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wineserver -k </dev/null >/dev/null 2>&1
    rm -rf "$scratch"
}
trap cleanup EXIT

windows_path() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); printf 'Z:%s' "${p//\//\\}"; }

runtime_root="$WINEPREFIX/drive_c/Program Files (x86)/Microsoft/EdgeWebView/Application"
client_state='HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
client_state_user='HKCU\SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
# install <version> [key]: the stand-in in its versioned folder, recorded under the key.
install() {
    local version=$1 key=${2:-$client_state}
    "$tarnix_wine" reg delete "$client_state" /f </dev/null >/dev/null 2>&1
    "$tarnix_wine" reg delete "$client_state_user" /f </dev/null >/dev/null 2>&1
    mkdir -p "$runtime_root/$version/EBWebView/x64"
    cp "$standin" "$runtime_root/$version/EBWebView/x64/EmbeddedBrowserWebView.dll"
    "$tarnix_wine" reg add "$key" /v EBWebView /d "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\$version" /f \
        </dev/null >/dev/null 2>&1 || fail "reg add failed"
}

# A real inspector.
port=$(node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})")
node --inspect=127.0.0.1:$port -e 'setInterval(() => {}, 1000)' 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/json" >/dev/null && break; sleep 0.1; done
ws_url=$(curl -s "http://127.0.0.1:$port/json" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s)[0].webSocketDebuggerUrl))')
ws_target=${ws_url#ws://}
start_address="http://devtools.localhost/js_app.html?ws=$ws_target&experiments=true&v8only=true"
lines="tarnix_inspector: ws target  = $ws_target
tarnix_inspector: devtools   = $start_address
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)
"

# run <name> <script> [program] [cwd]: sets status, out, err, log (the stand-in's record).
run() {
    current=$1
    local run_program=${3:-$program} cwd=${4:-$scratch}
    rm -f "$scratch/log" "$scratch/out" "$scratch/err"
    (cd "$cwd" && TARNIX_STANDIN_LOG=$(windows_path "$scratch/log") TARNIX_STANDIN_SCRIPT=$2 \
        TARNIX_STANDIN_ASSETS=$(windows_path "$assets") WINEPATH=$(windows_path "$(dirname "$planted")") \
        timeout 60 "$tarnix_wine" "$run_program" "127.0.0.1:$port" >"$scratch/out" 2>"$scratch/err" </dev/null)
    status=$?
    out=$(cat "$scratch/out"; echo x); out=${out%x}
    err=$(cat "$scratch/err"; echo x); err=${err%x}
    log=$(cat "$scratch/log" 2>/dev/null)
    [ "$status" != 124 ] || fail "the program did not end within 60 s"
}

expect_status() { [ "$status" = "$1" ] || fail "exit status $status, expected $1 (stderr: $err)"; }
expect_out() { [ "$out" = "$lines" ] || fail "stdout: $out"; }
expect_err() { [ "$err" = "$1" ] || fail "stderr:"$'\n'"$err"$'\n'"expected:"$'\n'"$1"; }
expect_line() { grep -qxF -- "$1" <<<"$log" || fail "no line: $1"; }
expect_no_line() { ! grep -qxF -- "$1" <<<"$log" || fail "unexpected line: $1"; }
expect_count() { local n; n=$(grep -cxF -- "$2" <<<"$log"); [ "$n" = "$1" ] || fail "$n times, expected $1: $2"; }
expect_no_failed_check() {
    local failed; failed=$(grep -F 'check FAILED' <<<"$log")
    [ -z "$failed" ] || fail "$failed"
}
# The calls, without the checks, up to and including the line `last`, with the
# language and the host's handle made comparable.
calls_until() {
    grep -v '^check ' <<<"$log" | sed -e '/^options.Language 0x00000000 "[A-Za-z]\{2,3\}\(-[A-Za-z0-9]\{1,8\}\)*"$/s/"[^"]*"$/<language>/' \
        -e 's/, named -\{0,1\}[0-9][0-9]*$/, named <handle>/' | sed -n "1,/^$(sed 's/[][\/.*^$]/\\&/g' <<<"$1")\$/p"
}
expect_calls() {
    local got; got=$(calls_until "$1")
    [ "$got" = "$2" ] || fail "calls:"$'\n'"$got"$'\n'"expected:"$'\n'"$2"$'\n'"diff:"$'\n'"$(diff <(echo "$2") <(echo "$got"))"
}
# Lines (fixed texts) that appear in this order.
expect_order() {
    local at=0 line n
    for line in "$@"; do
        n=$(grep -nxF -- "$line" <<<"$log" | awk -F: -v at="$at" '$1 > at {print $1; exit}')
        if [ -z "$n" ]; then fail "not in order: $line"; return; fi
        at=$n
    done
}
# The report of a web view failure, with the system's own text for the result.
webview_report() {
    printf 'Error: failed to create webview (is the WebView2 runtime installed?)\n\nCaused by:\n    WebView2 error: Error { code: HRESULT(%s), message: "%s" }\n' "$1" "$2"
}
system_text_of() { sed -n "s/^failing .* with $1 system text: //p" <<<"$log" | head -1; }

creation='CreateWebViewEnvironmentWithOptionsInternal check_running_instance=1 runtime_type=0 user_data_folder=""
options.AdditionalBrowserArguments 0x00000000 "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required"
options.Language 0x00000000 <language>
options.TargetCompatibleBrowserVersion 0x00000000 "86.0.616.0"
options.AllowSingleSignOnUsingOSPrimaryAccount 0x00000000 0
environment completion 0x00000000'
controller_new='environment.CreateCoreWebView2ControllerOptions
controller_options.put_IsInPrivateModeEnabled 0
environment.CreateCoreWebView2ControllerWithOptions
host window: child of "tarnix — script inspector", 800x600, named <handle>
controller completion 0x00000000'
settings_base='controller.get_CoreWebView2
webview.get_Settings
settings.put_IsStatusBarEnabled 0
settings.put_AreDefaultContextMenusEnabled 1
settings.put_IsZoomControlEnabled 0
settings.put_AreDevToolsEnabled 0
settings.put_IsScriptEnabled 1'
settings_versioned='settings.put_IsGeneralAutofillEnabled 1
settings.put_IsPinchZoomEnabled 0
settings.put_IsSwipeNavigationEnabled 0
settings.put_IsNonClientRegionSupportEnabled 1'
shown="webview.Navigate \"$start_address\"
controller.put_IsVisible 1
controller.MoveFocus 0
controller.put_Bounds 0 0 800 600"

install 120.0.2210.91

# ---- the whole road, the close request sent from another thread (End task):
# the planted loader lies in the current folder and on the search path, and
# must not be used.
cp "$planted" "$scratch/WebView2Loader.dll"
run "whole road" close=sent "$program" "$scratch"
expect_status 0; expect_out; expect_err ""
expect_no_failed_check
expect_calls "controller.put_Bounds 0 0 800 600" "$creation
$controller_new
$settings_base
$settings_versioned
webview.add_WindowCloseRequested
webview.add_NewWindowRequested
webview.add_DownloadStarting
webview.AddWebResourceRequestedFilterWithRequestSourceKinds \"http://devtools.*\" 0 4294967295
webview.add_WebResourceRequested
$shown"
expect_line "check ok: the language is the user's UI language $(sed -n 's/^options.Language 0x00000000 //p' <<<"$log")"
for event in "environment completion" "controller completion" WindowCloseRequested NewWindowRequested DownloadStarting \
    WebResourceRequested; do
    expect_line "check ok: the $event handler answers QueryInterface for its interface"
done
expect_no_line "WebView2Loader.dll CreateCoreWebView2EnvironmentWithOptions null \"\""
# The front-end through the scheme.
expect_line "request $start_address"
expect_order "request $start_address" "args.GetDeferral" "args.put_Response" "deferral.Complete"
expect_line "check ok: the start address is answered with js_app.html "
asset_count=$(find "$assets" -type f | wc -l)
expect_line "assets served equal to their files: $asset_count of $asset_count"
(( asset_count > 100 )) || fail "only $asset_count asset files"
expect_line "check ok: a miss is answered 404 Not Found: 404 \"Not Found\" \"content-type: text/plain; charset=utf-8"
expect_line "check ok: the filter does not pass http://example.com/js_app.html"
expect_line "check ok: a request outside the scheme gets no answer"
# The page's events.
expect_order "raise NewWindowRequested" "new_window_args.put_Handled 1" \
    "check ok: the program keeps no reference to the new_window_args"
expect_order "raise DownloadStarting" "download_args.get_ResultFilePath" \
    'download_args.put_ResultFilePath "C:\users\tester\Downloads\report été.txt"' "download_args.put_Handled 1" \
    "check ok: the program keeps no reference to the download_args"
# Part of the window: resized, minimised and restored, moved, focused.
client=$(sed -n 's/^window client \([0-9]*x[0-9]*\), host client .*/\1/p' <<<"$log" | head -1)
[ -n "$client" ] && [ "$client" != 800x600 ] || fail "the window was not resized ($client)"
expect_order "resize the window" "controller.put_Bounds 0 0 ${client/x/ }" \
    "window client $client, host client $client" "minimise the window"
between=$(sed -n '/^minimise the window$/,/^restore the window$/p' <<<"$log" | grep -c '^controller.put_Bounds')
[ "$between" = 0 ] || fail "bounds set while minimised"
expect_order "restore the window" "controller.put_Bounds 0 0 ${client/x/ }" "move the window" \
    "controller.NotifyParentWindowPositionChanged" "focus the window" "controller.MoveFocus 0"
expect_order "raise WindowCloseRequested" "check ok: the page closing itself destroys the host window" \
    "check ok: the top-level window stays" "close request sent from another thread"

# ---- an overriding address of the scheme is navigated in its http form and
# served the same way.
override_address="http://devtools.localhost/js_app.html?ws=$ws_target&panel=sources"
TARNIX_INSPECTOR_FRONTEND='devtools://localhost/js_app.html?ws={ws}&panel=sources' run "devtools:// override" close=posted
expect_status 0; expect_err ""
expect_no_failed_check
expect_line "webview.Navigate \"$override_address\""
expect_line "request $override_address"
expect_line "check ok: the start address is answered with js_app.html "
expect_line "assets served equal to their files: $asset_count of $asset_count"

# ---- the close request posted, no page: the same end.
run "close posted" close=posted,no_page
expect_status 0; expect_out; expect_err ""
expect_no_failed_check
expect_line "close request posted"

# ---- an old runtime: no Environment10, _4, _22, Settings4-9.
run "old runtime" old,close=posted
expect_status 0; expect_out; expect_err ""
expect_no_failed_check
expect_calls "controller.put_Bounds 0 0 800 600" "$creation
environment.CreateCoreWebView2Controller
host window: child of \"tarnix — script inspector\", 800x600, named <handle>
controller completion 0x00000000
$settings_base
webview.add_WindowCloseRequested
webview.add_NewWindowRequested
webview.AddWebResourceRequestedFilter \"http://devtools.*\" 0
webview.add_WebResourceRequested
$shown"
expect_line "assets served equal to their files: $asset_count of $asset_count"
expect_no_line "raise DownloadStarting"

# ---- a failure at each step: the exact report, exit 1, every reference the
# stand-in handed out released again.
for step in environment_call environment_completion controller_completion settings navigate bounds; do
    run "failure: $step" "fail=$step:80004005"
    expect_status 1; expect_out
    text=$(system_text_of 0x80004005)
    [ -n "$text" ] || fail "the stand-in did not fail $step"
    expect_err "$(webview_report 0x80004005 "$text")"$'\n'
    expect_line "outstanding references 0"
    expect_no_failed_check
done
run "failure: environment_call" "fail=environment_call:80004005"
expect_count 2 'CreateWebViewEnvironmentWithOptionsInternal check_running_instance=1 runtime_type=0 user_data_folder=""'
run "environment call fails once" "fail=environment_call:80004001*1,close=posted,no_page"
expect_status 0; expect_err ""
expect_count 2 'CreateWebViewEnvironmentWithOptionsInternal check_running_instance=1 runtime_type=0 user_data_folder=""'

# ---- the runtime search: the user's own install, a runtime too old, none.
install 120.0.2210.91 "$client_state_user"
run "runtime of the user" close=posted,no_page
expect_status 0; expect_err ""
no_runtime_report() {
    [[ $err =~ ^'Error: failed to create webview (is the WebView2 runtime installed?)'$'\n\n''Caused by:'$'\n''    WebView2 error: Error { code: HRESULT(0x80070002), message: "'[^\"]+'" }'$'\n'$ ]] ||
        fail "stderr:"$'\n'"$err"$'\n'"expected the missing runtime's report"
}
install 80.0.100.0
run "runtime too old" close=posted,no_page
expect_status 1; no_runtime_report
[ -z "$log" ] || fail "the old runtime was called: $log"
"$tarnix_wine" reg delete "$client_state" /f </dev/null >/dev/null 2>&1
run "no runtime" close=posted,no_page
expect_status 1; no_runtime_report

# ---- Microsoft's loader, when it lies beside the program, is used instead.
mkdir -p "$scratch/app"
cp "$program" "$scratch/app/"
cp "$planted" "$scratch/app/WebView2Loader.dll"
run "loader beside the program" close=posted,no_page "$scratch/app/$(basename "$program")"
expect_status 1
expect_line 'WebView2Loader.dll CreateCoreWebView2EnvironmentWithOptions null ""'
[[ $err == *'HRESULT(0x80004001)'* ]] || fail "stderr: $err"

# ---- --follow: the debuggee restarts on the same port, and the window's
# thread navigates the web view to the new target; then a close while a poll
# waits on a peer that never answers.
install 120.0.2210.91
wait_for() { local tenths=$(($1 * 10)); shift; for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done; return 1; }
logged() { grep -qxF -- "$1" "$scratch/log" 2>/dev/null; }
# start_debuggee <port>: a real node; sets node_pid and ws_target.
start_debuggee() {
    node --inspect=127.0.0.1:$1 -e 'setInterval(() => {}, 1000)' 2>/dev/null &
    node_pid=$!
    pids+=($node_pid)
    wait_for 10 curl -sf "http://127.0.0.1:$1/json" -o "$scratch/json" || fail "node did not start"
    ws_target=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1]))[0].webSocketDebuggerUrl.slice(5))' "$scratch/json")
}
address_of() { printf 'http://devtools.localhost/js_app.html?ws=%s&experiments=true&v8only=true' "$1"; }
# start_following <name> <address>: the program with --follow in the background; sets follow_pid.
start_following() {
    current=$1
    rm -f "$scratch/log" "$scratch/out" "$scratch/err" "$scratch/close" "$scratch/status"
    (cd "$scratch" && TARNIX_STANDIN_LOG=$(windows_path "$scratch/log") \
        TARNIX_STANDIN_SCRIPT="follow=$(windows_path "$scratch/close")" TARNIX_STANDIN_ASSETS=$(windows_path "$assets") \
        timeout 120 "$tarnix_wine" "$program" --follow "$2" >"$scratch/out" 2>"$scratch/err" </dev/null
        echo $? >"$scratch/status") &
    follow_pid=$!
}
# close_following: the close request, then the end with status 0.
close_following() {
    touch "$scratch/close"
    wait_for 30 test -s "$scratch/status" || fail "still running 30 s after the close request"
    wait "$follow_pid"
    status=$(cat "$scratch/status" 2>/dev/null)
    err=$(cat "$scratch/err")
    log=$(cat "$scratch/log" 2>/dev/null)
    expect_status 0; expect_err ""
    expect_no_failed_check
}

follow_port=$(node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})")
start_debuggee "$follow_port"
first_target=$ws_target
start_following "follow: a restart" "127.0.0.1:$follow_port"
wait_for 90 logged "webview.Navigate \"$(address_of "$first_target")\"" || fail "no first Navigate"
kill "$node_pid"; wait "$node_pid" 2>/dev/null
start_debuggee "$follow_port"
second_target=$ws_target
[ "$second_target" != "$first_target" ] || fail "node kept its target"
wait_for 30 logged "webview.Navigate \"$(address_of "$second_target")\"" || fail "no Navigate to the new target"
close_following
expect_count 2 "check ok: Navigate is called on the window's thread"
expected_out="tarnix_inspector: ws target  = $first_target
tarnix_inspector: devtools   = $(address_of "$first_target")
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)
tarnix_inspector: ws target  = $second_target
tarnix_inspector: devtools   = $(address_of "$second_target")"
[ "$(cat "$scratch/out")" = "$expected_out" ] || fail "stdout:"$'\n'"$(cat "$scratch/out")"

spy_log=$scratch/spy.log
node "$repo/tests/e2e/inspector_spy.js" "127.0.0.1:$follow_port" "$spy_log" "$scratch/mode" >"$scratch/spy.port" &
pids+=($!)
wait_for 10 test -s "$scratch/spy.port" || fail "the spy did not start"
start_following "follow: close while a poll waits on a silent peer" "127.0.0.1:$(cat "$scratch/spy.port")"
wait_for 90 grep -qs '^webview.Navigate ' "$scratch/log" || fail "no first Navigate"
echo silent >"$scratch/mode"
wait_for 10 grep -qsF '"http":"silent"' "$spy_log" || fail "no poll reached the silent peer"
close_following
expect_count 1 "check ok: Navigate is called on the window's thread"

if [ $failures -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "all stand-in runtime cases passed"
