#!/usr/bin/env bash
# The Debian package as `./x package` makes it (tools/package linux), checked
# by lintian as Debian's archive would: no error and no warning. Pedantic,
# informational and experimental tags are shown, not counted.
#   lintian_test.sh <repository>
set -uo pipefail
root=$1
deb=$("$root/tools/package" linux) || { echo "FAIL: tools/package linux"; exit 1; }
echo "lintian on $deb"
# lintian says on standard error that it runs as root (as CI does); that is all.
report=$(lintian --pedantic --info --display-experimental --tag-display-limit 0 "$deb" 2>/dev/null)
status=$?
[ -n "$report" ] && echo "$report"
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' <<<"$report"; then
    echo "FAIL: lintian reports errors or warnings (status $status)"
    exit 1
fi
echo "lintian: no error, no warning"
