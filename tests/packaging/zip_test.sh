#!/usr/bin/env bash
# The Windows zip as `./x package` makes it (tools/package windows): exactly
# the .exe, the licence and the notices; the .exe, unpacked, runs print mode
# under Wine against a real `node --inspect`; its version resource carries the
# project's version, name and copyright.
#   zip_test.sh <repository> <project version> <wine runner>
set -uo pipefail
root=$1 version=$2 runner=$3
failures=0
current=
fail() { echo "FAIL [$current]: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
node_pid=
trap '[ -n "$node_pid" ] && kill "$node_pid" 2>/dev/null; rm -rf "$work"' EXIT

current="package"
zip=$("$root/tools/package" windows) || { echo "FAIL: tools/package windows"; exit 1; }
[ "$(basename "$zip")" = "tarnix_inspector-$version-windows-x64.zip" ] || fail "file name: $zip"

current="entries"
entries=$(unzip -Z1 "$zip" | sort)
expected="LICENSE
THIRD-PARTY-NOTICES.txt
tarnix_inspector.exe"
[ "$entries" = "$expected" ] || fail "entries:"$'\n'"$entries"
unzip -q "$zip" -d "$work/unpacked" || fail "unzip failed"
cmp -s "$work/unpacked/LICENSE" "$root/LICENSE" || fail "LICENSE is not the repository's"
grep -q "^tarnix_inspector $version: third-party notices" "$work/unpacked/THIRD-PARTY-NOTICES.txt" ||
    fail "notices: $(head -1 "$work/unpacked/THIRD-PARTY-NOTICES.txt")"

current="print mode under Wine"
port=$(node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})")
node --inspect=127.0.0.1:$port -e 'setInterval(() => {}, 1000)' 2>/dev/null &
node_pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/json" >/dev/null && break; sleep 0.1; done
ws_url=$(curl -s "http://127.0.0.1:$port/json" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s)[0].webSocketDebuggerUrl))')
ws_target=${ws_url#ws://}
out=$(unset TARNIX_INSPECTOR_FRONTEND; "$runner" "$work/unpacked/tarnix_inspector.exe" --print-url "127.0.0.1:$port" 2>"$work/err")
status=$?
[ "$status" = 0 ] || fail "exit status $status; stderr: $(cat "$work/err")"
lines="tarnix_inspector: ws target  = $ws_target
tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=$ws_target&experiments=true&v8only=true
tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)"
[ "$out" = "$lines" ] || fail "stdout:"$'\n'"$out"

current="version resource"
if wrestool -x --raw --type=16 "$work/unpacked/tarnix_inspector.exe" >"$work/version.bin" 2>"$work/err" && [ -s "$work/version.bin" ]; then
    # The fixed part (VS_FIXEDFILEINFO, after its signature 0xFEEF04BD) gives
    # the file and product versions as numbers; the string table as texts.
    node - "$work/version.bin" >"$work/version.txt" <<'JS'
const data = require('fs').readFileSync(process.argv[2]);
const at = data.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe]));
if (at < 0) { console.log('no VS_FIXEDFILEINFO'); process.exit(0); }
const word = (offset) => data.readUInt32LE(at + offset);
const four = (ms, ls) => [ms >>> 16, ms & 0xffff, ls >>> 16, ls & 0xffff].join('.');
console.log(`fixed FileVersion=${four(word(8), word(12))}`);
console.log(`fixed ProductVersion=${four(word(16), word(20))}`);
const text = data.toString('utf16le');
for (const key of ['ProductName', 'FileDescription', 'FileVersion', 'ProductVersion', 'LegalCopyright']) {
    const start = text.indexOf(key + '\0');
    if (start < 0) continue;
    // The value follows the key's terminating zero, aligned to 32 bits.
    let value_start = start + key.length + 1;
    while (text[value_start] === '\0') value_start++;
    console.log(`${key}=${text.slice(value_start, text.indexOf('\0', value_start))}`);
}
JS
    for expected in "fixed FileVersion=$version.0" "fixed ProductVersion=$version.0" "ProductName=tarnix_inspector" \
                    "FileVersion=$version" "ProductVersion=$version" \
                    "LegalCopyright=Copyright (c) 2026 the tarnix_inspector developers; MIT licence"; do
        grep -qxF "$expected" "$work/version.txt" || fail "no '$expected' in:"$'\n'"$(cat "$work/version.txt")"
    done
    grep -q '^FileDescription=..' "$work/version.txt" || fail "no FileDescription"
else
    fail "no version resource: $(cat "$work/err")"
fi

current="manifest"
wrestool -x --raw --type=24 "$work/unpacked/tarnix_inspector.exe" >"$work/manifest.xml" 2>/dev/null
grep -q 'requestedExecutionLevel level="asInvoker"' "$work/manifest.xml" || fail "no manifest with asInvoker"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zip: all passed"
