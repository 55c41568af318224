#!/usr/bin/env bash
# The real program under Wine with the stand-in WebView2 runtime installed the
# way the Evergreen installer installs the real one (a folder named by its
# version, the "EBWebView" value in the registry), found by the program's own
# loader step with no WebView2Loader.dll beside it. A real `node --inspect`
# is the inspector. The stand-in records every call; this script reads the
# record and the program's output and exit status.
#   standin_test.sh <program.exe> <EmbeddedBrowserWebView.dll> <planted WebView2Loader.dll> <assets folder>
#                   [<Microsoft's WebView2Loader.dll>]
# With the fifth argument the same scenarios run with Microsoft's loader
# beside the program, and each is run a second time through our own loader
# step: the two records, exit statuses and standard errors must agree, apart
# from the differences listed in `compare_with_own_loader`.
set -uo pipefail
unset TARNIX_INSPECTOR_FRONTEND TARNIX_ERROR_BACKTRACE TARNIX_BACKTRACE
for variable in BROWSER_EXECUTABLE_FOLDER USER_DATA_FOLDER ADDITIONAL_BROWSER_ARGUMENTS RELEASE_CHANNEL_PREFERENCE \
    CHANNEL_SEARCH_KIND RELEASE_CHANNELS; do
    unset "WEBVIEW2_$variable"
done
program=$1 standin=$2 planted=$3 assets=$4 microsoft=${5:-}
repo=$(cd "$(dirname "$0")/../../.." && pwd)
if [ -n "$microsoft" ] && [ ! -f "$microsoft" ]; then
    echo "skipped: Microsoft's WebView2Loader.dll is not at $microsoft (a test peer kept outside the repository)"
    exit 77
fi
failures=0
current=""
fail() { echo "FAIL [$current]: $*"; failures=$((failures + 1)); }

# A prefix of its own: the other Windows tests need one without a runtime.
export TARNIX_WINEPREFIX="$(dirname "$program")/wineprefix-standin${microsoft:+-microsoft}"
. "$repo/tools/wine_env"
# A crash ends the program at once instead of waiting in Wine's debugger.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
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

# The program in a folder of its own; with Microsoft's loader beside it in
# the second run, and a copy without it for the comparison.
exe=$(basename "$program")
app=$scratch/app own=$scratch/own
mkdir -p "$app" "$own"
cp "$program" "$app/"
cp "$program" "$own/"
[ -z "$microsoft" ] || cp "$microsoft" "$app/WebView2Loader.dll"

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

# run_program <script> <program> <cwd>: sets status, out, err, log (the stand-in's record).
run_program() {
    rm -f "$scratch/log" "$scratch/out" "$scratch/err"
    (cd "$3" && TARNIX_STANDIN_LOG=$(windows_path "$scratch/log") TARNIX_STANDIN_SCRIPT=$1 \
        TARNIX_STANDIN_ASSETS=$(windows_path "$assets") WINEPATH=$(windows_path "$(dirname "$planted")") \
        timeout 60 "$tarnix_wine" "$2" "127.0.0.1:$port" >"$scratch/out" 2>"$scratch/err" </dev/null)
    status=$?
    out=$(cat "$scratch/out"; echo x); out=${out%x}
    err=$(cat "$scratch/err"; echo x); err=${err%x}
    log=$(cat "$scratch/log" 2>/dev/null)
    [ "$status" != 124 ] || fail "the program did not end within 60 s"
}

# What may differ between two runs of one scenario: the host window's handle
# and the program's folder.
comparable() {
    sed -e 's/, named -\{0,1\}[0-9][0-9]*$/, named <handle>/' \
        -e "s|$(sed 's/[\\|.]/\\&/g' <<<"$(windows_path "$app")")|<program folder>|" \
        -e "s|$(sed 's/[\\|.]/\\&/g' <<<"$(windows_path "$own")")|<program folder>|"
}

# The scenario once more through our own loader step; the records must agree.
# Known differences, each with its reason: none so far. (The record leaves out
# what the program cannot see: Microsoft's loader hands the runtime a
# completion handler of its own that passes the result on.)
compare_with_own_loader() {
    local ms_status=$status ms_out=$out ms_err=$err ms_log=$log
    run_program "$1" "$own/$exe" "$2"
    if [ "$status" != "$ms_status" ] || [ "$err" != "$ms_err" ]; then
        fail "our own loader step: exit status $status, stderr $err; Microsoft's loader: $ms_status, $ms_err"
    fi
    local ours theirs
    ours=$(comparable <<<"$log") theirs=$(comparable <<<"$ms_log")
    [ "$ours" = "$theirs" ] ||
        fail "the records differ (< Microsoft's loader, > our own loader step):"$'\n'"$(diff <(echo "$theirs") <(echo "$ours"))"
    status=$ms_status out=$ms_out err=$ms_err log=$ms_log
}

# run <name> <script> [cwd]: the program in its folder; sets status, out, err, log.
run() {
    current=$1
    run_program "$2" "$app/$exe" "${3:-$scratch}"
    [ -z "$microsoft" ] || compare_with_own_loader "$2" "${3:-$scratch}"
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

evergreen_client='C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91\EBWebView\x64\EmbeddedBrowserWebView.dll'
environment_call='CreateWebViewEnvironmentWithOptionsInternal check_running_instance=1 runtime_type=0 user_data_folder=""'
arguments='options.AdditionalBrowserArguments 0x00000000 "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required"'
creation="$environment_call
runtime client $evergreen_client
$arguments
options.Language 0x00000000 <language>
options.TargetCompatibleBrowserVersion 0x00000000 \"86.0.616.0\"
options.AllowSingleSignOnUsingOSPrimaryAccount 0x00000000 0
environment completion 0x00000000"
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
run "whole road" close=sent "$scratch"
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
# stand-in handed out released again. A failed environment call or
# completion is tried once more, as Microsoft's loader does.
for step in environment_call environment_completion controller_completion settings navigate bounds; do
    run "failure: $step" "fail=$step:80004005"
    expect_status 1; expect_out
    text=$(system_text_of 0x80004005)
    [ -n "$text" ] || fail "the stand-in did not fail $step"
    expect_err "$(webview_report 0x80004005 "$text")"$'\n'
    expect_line "outstanding references 0"
    expect_no_failed_check
    case $step in environment_*) expect_count 2 "$environment_call" ;; *) expect_count 1 "$environment_call" ;; esac
done

# ---- the environment tried again. The options are read again on each call:
# freed after the first, they would crash the program or read as garbage.
options_read="$arguments
options.TargetCompatibleBrowserVersion 0x00000000 \"86.0.616.0\"
options.AllowSingleSignOnUsingOSPrimaryAccount 0x00000000 0"
retry_table=(
    # name | script | calls | calls that read the options | exit status | the failure reported
    "call fails once|fail=environment_call:80004001*1|2|1|0|"
    "completion fails once|fail=environment_completion:80004005*1|2|2|0|"
    "completion fails, then the call|fail=environment_completion:80004005@1,fail=environment_call:80004001@2|2|1|1|0x80004001"
    "call fails, then the completion twice|fail=environment_call:80004001@1,fail=environment_completion:80004005|3|2|1|0x80004005"
    "completion fails twice|fail=environment_completion:8007139F|2|2|1|0x8007139F"
)
for row in "${retry_table[@]}"; do
    IFS='|' read -r name script calls reads end reported <<<"$row"
    run "retry: $name" "$script,close=posted,no_page"
    expect_status "$end"
    expect_count "$calls" "$environment_call"
    while IFS= read -r line; do expect_count "$reads" "$line"; done <<<"$options_read"
    expect_no_failed_check
    if [ "$end" = 0 ]; then
        expect_err ""; expect_line "environment completion 0x00000000"
    else
        expect_err "$(webview_report "$reported" "$(system_text_of "$reported")")"$'\n'
        expect_line "outstanding references 0"
    fi
done

# ---- the runtime search and the loader's documented overrides. Each row
# installs its runtimes and overrides afresh; expected: the runtime client
# the loader step loads with its runtime type and user data folder, or none.
beta='{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}' dev='{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}'
canary='{65C35B14-6C1D-4122-AC46-7148CC9D6497}' stable='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
policies='Software\Policies\Microsoft\Edge\WebView2'
reg_quiet() { "$tarnix_wine" reg "$@" </dev/null >/dev/null 2>&1; }
client_state_of() {  # <HKLM|HKCU> <channel id>
    if [ "$1" = HKLM ]; then echo "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\$2"
    else echo "HKCU\\SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\$2"; fi
}
clear_search() {
    local root id name
    for root in HKLM HKCU; do
        for id in "$stable" "$beta" "$dev" "$canary"; do reg_quiet delete "$(client_state_of $root "$id")" /f; done
        for name in BrowserExecutableFolder UserDataFolder ReleaseChannelPreference ChannelSearchKind ReleaseChannels \
            AdditionalBrowserArguments; do
            reg_quiet delete "$root\\$policies\\$name" /f
        done
    done
}
drive_c=$WINEPREFIX/drive_c
# A runtime's folder (a Windows path under C:) with the stand-in as its client.
place() { local unix=$drive_c/${1#C:\\}; unix=${unix//\\//}; mkdir -p "$unix/EBWebView/x64"; cp "$standin" "$unix/EBWebView/x64/EmbeddedBrowserWebView.dll"; }
# record <root> <channel id> <folder>
record_runtime() { reg_quiet add "$(client_state_of "$1" "$2")" /v EBWebView /d "$3" /f || fail "reg add failed"; }
stable_folder='C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91'
beta_folder='C:\Program Files (x86)\Microsoft\EdgeWebView\Beta\121.0.2277.4'
dev_folder='C:\Program Files (x86)\Microsoft\EdgeWebView\Dev\122.0.2345.1'
place "$stable_folder"; place "$beta_folder"; place "$dev_folder"; place 'C:\fixed'
mkdir -p "$drive_c/halfway/121.0.0.0" "$app/fixed/EBWebView/x64" "$own/fixed/EBWebView/x64"
cp "$standin" "$app/fixed/EBWebView/x64/EmbeddedBrowserWebView.dll"
cp "$standin" "$own/fixed/EBWebView/x64/EmbeddedBrowserWebView.dll"
client_of() { [ "$1" = none ] && echo none || echo "$1\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"; }
stable_and_beta() { record_runtime HKLM "$stable" "$stable_folder"; record_runtime HKLM "$beta" "$beta_folder"; }
policy() { reg_quiet add "$1\\$policies\\$2" /v "$3" "${@:5}" /d "$4" /f || fail "reg add failed"; }
search_table=(
    # name | set-up (shell) | variables (name=value, separated by ;) | the client's folder or none | runtime type | user data folder
    "the user's own install|record_runtime HKCU \$stable \"\$stable_folder\"||$stable_folder|0|"
    "the machine's folder missing, the user's good|record_runtime HKLM \$stable 'C:\\nowhere\\121.0.0.0'; record_runtime HKCU \$stable \"\$stable_folder\"||$stable_folder|0|"
    "the machine's client missing, the user's good|record_runtime HKLM \$stable 'C:\\halfway\\121.0.0.0'; record_runtime HKCU \$stable \"\$stable_folder\"||$stable_folder|0|"
    "both broken|record_runtime HKLM \$stable 'C:\\halfway\\121.0.0.0'; record_runtime HKCU \$stable 'C:\\nowhere\\121.0.0.0'||none||"
    "a runtime too old|record_runtime HKLM \$stable 'C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\80.0.100.0'; place 'C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\80.0.100.0'||none||"
    "no runtime|||none||"
    "a fixed-version folder from the variable|stable_and_beta|WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=C:\\fixed|C:\\fixed|1|"
    "a fixed-version folder from the variable, relative|stable_and_beta|WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=fixed|<program folder>\\fixed|1|"
    "a fixed-version folder that is missing|stable_and_beta|WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=C:\\nowhere|none||"
    "a fixed-version folder by policy for every program|stable_and_beta; policy HKLM BrowserExecutableFolder '*' 'C:\\fixed'||C:\\fixed|1|"
    "the variable before the policy|stable_and_beta; policy HKLM BrowserExecutableFolder '*' 'C:\\fixed'|WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=$beta_folder|$beta_folder|1|"
    "the user data folder from the variable|stable_and_beta|WEBVIEW2_USER_DATA_FOLDER=C:\\profile|$stable_folder|0|C:\\profile"
    "the user data folder by policy for this program|stable_and_beta; policy HKCU UserDataFolder \"\$exe\" 'C:\\policy profile'||$stable_folder|0|C:\\policy profile"
    "no user data folder by policy for every program|stable_and_beta; policy HKCU UserDataFolder '*' 'C:\\policy profile'||$stable_folder|0|"
    "channels: the most stable first|stable_and_beta||$stable_folder|0|"
    "channels: the stable of the user before the beta of the machine|record_runtime HKCU \$stable \"\$stable_folder\"; record_runtime HKLM \$beta \"\$beta_folder\"||$stable_folder|0|"
    "channels: only a beta|record_runtime HKLM \$beta \"\$beta_folder\"||$beta_folder|0|"
    "channels: preference 1, the least stable first|stable_and_beta; record_runtime HKCU \$dev \"\$dev_folder\"|WEBVIEW2_RELEASE_CHANNEL_PREFERENCE=1|$dev_folder|0|"
    "channels: search kind 1|stable_and_beta|WEBVIEW2_CHANNEL_SEARCH_KIND=1|$beta_folder|0|"
    "channels: search kind 0 before preference 1|stable_and_beta|WEBVIEW2_CHANNEL_SEARCH_KIND=0;WEBVIEW2_RELEASE_CHANNEL_PREFERENCE=1|$stable_folder|0|"
    "channels: only beta|stable_and_beta|WEBVIEW2_RELEASE_CHANNELS=1|$beta_folder|0|"
    "channels: only dev, not installed|stable_and_beta|WEBVIEW2_RELEASE_CHANNELS=2|none||"
    "channels: a number that is no channel counts as stable|stable_and_beta|WEBVIEW2_RELEASE_CHANNELS=5,1|$stable_folder|0|"
    "channels: preference by policy for this program|stable_and_beta; policy HKCU ReleaseChannelPreference \"\$exe\" 1 /t REG_DWORD||$beta_folder|0|"
    "channels: search kind by policy for every program|stable_and_beta; policy HKCU ChannelSearchKind '*' 1||$beta_folder|0|"
    "channels: release channels by policy|stable_and_beta; policy HKLM ReleaseChannels \"\$exe\" 1||$beta_folder|0|"
    "browser arguments from the variable: for the runtime, not the loader|stable_and_beta|WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=--lang=fr|$stable_folder|0|"
    "browser arguments by policy: for the runtime, not the loader|stable_and_beta; policy HKCU AdditionalBrowserArguments \"\$exe\" --lang=fr||$stable_folder|0|"
)
no_runtime_report() {
    [[ $err =~ ^'Error: failed to create webview (is the WebView2 runtime installed?)'$'\n\n''Caused by:'$'\n''    WebView2 error: Error { code: HRESULT(0x80070002), message: "'[^\"]+'" }'$'\n'$ ]] ||
        fail "stderr:"$'\n'"$err"$'\n'"expected the missing runtime's report"
}
for row in "${search_table[@]}"; do
    IFS='|' read -r name setup variables folder type profile <<<"$row"
    clear_search
    eval "$setup"
    IFS=';' read -ra assignments <<<"$variables"
    env_args=()
    for assignment in "${assignments[@]}"; do [ -n "$assignment" ] && env_args+=("$assignment"); done
    current="search: $name"
    # The variables for this run only.
    for assignment in "${env_args[@]}"; do export "${assignment?}"; done
    run "search: $name" close=posted,no_page
    for assignment in "${env_args[@]}"; do unset "${assignment%%=*}"; done
    if [ "$folder" = none ]; then
        expect_status 1; no_runtime_report
        [ -z "$log" ] || fail "a runtime was called: $log"
        continue
    fi
    expect_status 0; expect_err ""
    expect_no_failed_check
    got_client=$(comparable <<<"$log" | sed -n 's/^runtime client //p')
    [ "$got_client" = "$(client_of "$folder")" ] || fail "runtime client $got_client, expected $(client_of "$folder")"
    expect_line "CreateWebViewEnvironmentWithOptionsInternal check_running_instance=1 runtime_type=$type user_data_folder=\"$profile\""
    expect_line "$arguments"
done
clear_search

# ---- a WebView2Loader.dll beside the program is used instead of our own
# loader step. Only without Microsoft's: this one is the tests' own.
if [ -z "$microsoft" ]; then
    record_runtime HKLM "$stable" "$stable_folder"
    cp "$planted" "$app/WebView2Loader.dll"
    run "loader beside the program" close=posted,no_page
    expect_status 1
    expect_line 'WebView2Loader.dll CreateCoreWebView2EnvironmentWithOptions null ""'
    [[ $err == *'HRESULT(0x80004001)'* ]] || fail "stderr: $err"
    rm "$app/WebView2Loader.dll"
fi

# ---- --follow: the debuggee restarts on the same port, and the window's
# thread navigates the web view to the new target; then a close while a poll
# waits on a peer that never answers. With Microsoft's loader too, but held to
# the same assertions rather than compared line by line: it runs in the
# background and its record depends on when node restarts.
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
        timeout 120 "$tarnix_wine" "$app/$exe" --follow "$2" >"$scratch/out" 2>"$scratch/err" </dev/null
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
echo "all stand-in runtime cases passed${microsoft:+ (with Microsoft's loader, records equal to our own loader step's)}"
