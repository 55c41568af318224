#!/usr/bin/env bash
# The third-party notices: the build's THIRD-PARTY-NOTICES.txt names the
# front-end and every folder of its third_party/, each with a licence whose
# full text is present; and the generator refuses a front-end with a
# third_party/ folder that tools/notices.json does not list.
#   notices_test.sh <notices> <front-end dir> <generator> <fixtures dir>
set -uo pipefail
notices=$1 front_end=$2 generator=$3 fixtures=$4
failures=0
current=
fail() { echo "FAIL [$current]: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One entry: from its "N. name" line to the next rule.
entry_of() { awk -v files="$1" '/^[0-9]+\. /{block=""} {block=block $0 "\n"} index($0, files) == 1 {found=1} /^====/{if (found) {printf "%s", block; exit} block=""}' "$notices"; }

# full text [X] must be followed later by a "[X] ..." heading and a text.
check_texts() {
    local labels label
    labels=$(grep -o 'full text \[[A-Z]\]\( and \[[A-Z]\]\)*' <<<"$1" | grep -o '\[[A-Z]\]')
    [ -n "$labels" ] || { fail "no licence text named"; return; }
    for label in $labels; do
        local text
        text=$(awk -v heading="$label " 'index($0, heading) == 1 {on=1; next} on && /^-{78}$/ {if (seen) exit; next} on {seen=1; print}' "$notices")
        [ "$(wc -l <<<"$text")" -gt 5 ] || fail "licence text $label missing or short"
    done
}

current="front-end"
block=$(entry_of "   Files:     the front-end build")
[[ $block == *"Chrome DevTools front-end"* ]] || fail "no entry for the front-end build:"$'\n'"$(head -40 "$notices")"
[[ $block == *"Licence:   BSD-3-Clause"* ]] || fail "front-end licence:"$'\n'"$block"
check_texts "$block"
grep -q "The Chromium Authors" "$notices" || fail "no Chromium copyright line"

current="package it comes from"
block=$(entry_of "   Files:     the package the front-end build")
lock_package=$(sed -n 's/^package=//p' "$(dirname "$generator")/frontend.lock")
[[ $block == *"npm:       $lock_package@"* ]] || fail "no entry for $lock_package:"$'\n'"$block"
check_texts "$block"

for folder in "$front_end"/third_party/*/; do
    name=$(basename "$folder")
    current="third_party/$name"
    block=$(entry_of "   Files:     third_party/$name/")
    [ -n "$block" ] || fail "not named in the notices"
    [[ $block == *"Licence:   "* ]] || fail "no licence:"$'\n'"$block"
    check_texts "$block"
done

current="licence texts"
grep -q "Redistribution and use in source and binary forms" "$notices" || fail "no BSD text"
grep -q "Apache License" "$notices" && grep -q "Version 2.0, January 2004" "$notices" || fail "no Apache-2.0 text"
grep -q "Permission is hereby granted, free of charge" "$notices" || fail "no MIT text"
grep -q "Copyright (c) 2026 the tarnix_inspector developers" "$notices" || fail "no licence of the program itself"

# The fixture: a front-end with two third_party/ folders, and an npm package
# for the build and for one folder, made here and put in the cache under
# their pinned integrity, so the generator runs without the network.
make_package() {  # make_package <name> <licence id> <licence text>
    mkdir -p "$work/pkg-$1/package"
    printf '{"name": "%s", "version": "1.0.0", "license": "%s"}\n' "$1" "$2" >"$work/pkg-$1/package/package.json"
    printf '%s\n' "$3" >"$work/pkg-$1/package/LICENSE"
    tar -czf "$work/cache/$1-1.0.0.tgz" -C "$work/pkg-$1" package
    node -e 'process.stdout.write("sha512-" + require("crypto").createHash("sha512")
        .update(require("fs").readFileSync(process.argv[1])).digest("base64"))' "$work/cache/$1-1.0.0.tgz"
}
mkdir -p "$work/cache"
front_integrity=$(make_package fixture-front-end BSD-3-Clause "Copyright 2019 Fixture Authors. Redistribution and use in source and binary forms are permitted.")
listed_integrity=$(make_package listed MIT "Copyright (c) 2020 Listed Authors. Permission is hereby granted, free of charge.")
cat >"$work/components.json" <<JSON
{"components": [
  {"name": "Fixture front-end", "folder": ".", "npm": "fixture-front-end@1.0.0", "integrity": "$front_integrity",
   "license": "BSD-3-Clause", "texts": ["package"]},
  {"name": "chii", "folder": null, "npm": "frontend.lock", "license": "MIT", "texts": ["package"]},
  {"name": "Listed library", "folder": "third_party/listed", "npm": "listed@1.0.0", "integrity": "$listed_integrity",
   "license": "MIT", "texts": ["package"]}
]}
JSON
lock=$(dirname "$generator")/frontend.lock
lock_tarball=$(sed -n 's/^package=//p' "$lock")-$(sed -n 's/^version=//p' "$lock").tgz
cp -r "$fixtures/notices_front_end" "$work/front_end"
generate() {
    node "$generator" --front-end "$work/front_end" --components "$work/components.json" --frontend-lock "$lock" \
        --frontend-cache "$(dirname "$generator")/../.cache/frontend" --cache "$work/cache" \
        --license "$(dirname "$generator")/../LICENSE" --version 0.0.0 --output "$work/notices.txt" \
        --deb-copyright "$work/copyright" >"$work/out" 2>"$work/err"
    status=$?
}
before=$(ls "$work/cache")

current="unlisted folder refused"
generate
[ "$status" = 1 ] || fail "exit status $status, expected 1; stderr: $(cat "$work/err")"
grep -q "third_party/unlisted" "$work/err" || fail "stderr does not name the folder: $(cat "$work/err")"
grep -q "third_party/listed[^/]" "$work/err" && fail "stderr names the listed folder: $(cat "$work/err")"
[ ! -e "$work/notices.txt" ] || fail "notices written anyway"
[ "$(ls "$work/cache")" = "$before" ] || fail "packages fetched before the refusal: $(ls "$work/cache")"

current="every folder listed"
rm -r "$work/front_end/third_party/unlisted"
if [ -f "$(dirname "$generator")/../.cache/frontend/$lock_tarball" ]; then
    generate
    [ "$status" = 0 ] || fail "exit status $status; stderr: $(cat "$work/err")"
    notices=$work/notices.txt
    block=$(entry_of "   Files:     third_party/listed/")
    [[ $block == *"Copyright 2020 Listed Authors"* ]] || fail "copyright line of the folder's file missing:"$'\n'"$block"
    [[ $block == *"Licence:   MIT"* ]] || fail "licence:"$'\n'"$block"
    grep -q "Permission is hereby granted, free of charge." "$notices" || fail "the package's licence text is missing"
    grep -q "^Files: assets/third_party/listed/\*$" "$work/copyright" || fail "Debian copyright: $(cat "$work/copyright")"
else
    fail "the pinned front-end package is not in .cache/frontend (the build fetches it)"
fi

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "notices: all passed"
