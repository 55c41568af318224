#!/usr/bin/env bash
# The program as a user installs it (run under xvfb-run): `cmake --install`
# into a prefix, and the Debian package from cpack unpacked into a root of its
# own with dpkg-deb; each run through a symlink in PATH, in print mode and with
# its window attached to a real `node --inspect`.
#   package_test.sh <build folder> <x11_window helper> [X server log]
set -uo pipefail
build=$1
x11_window=$2
xvfb_log=${3:-}
source "$(dirname "$0")/window_lib.sh"

start_node -e 'setInterval(() => {}, 1000)'
installed_files="bin/tarnix_inspector
lib/tarnix_inspector/tarnix_window_gtk.so"

# run_installed <name> <executable>: print mode, then the window, through a symlink in PATH.
run_installed() {
    current=$1
    mkdir -p "$work/path-$1"
    ln -sf "$2" "$work/path-$1/tarnix_inspector"
    local out status
    out=$(PATH="$work/path-$1:$PATH" tarnix_inspector --print-url "$addr" 2>"$work/err"); status=$?
    [ "$status" = 0 ] || fail "print mode: exit status $status; stderr: $(cat "$work/err")"
    [ "$out" = "$(console_lines)" ] || fail "print mode stdout:"$'\n'"$out"
    program="$work/path-$1/tarnix_inspector"
    local before; before=$(attached_count)
    open_window "$1: window"
    attached $((before + 1))
    close_window
}

current="cmake --install"
if cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
    files=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort)
    [ "$files" = "$installed_files" ] || fail "installed files:"$'\n'"$files"
    run_installed "prefix" "$work/prefix/bin/tarnix_inspector"
else
    fail "$(cat "$work/install.log")"
fi

current="debian package"
if cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    deb=$(ls "$work"/package/*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    [ "$depends" = "libgtk-3-0, libwebkit2gtk-4.1-0" ] || fail "Depends: $depends"
    [ "$(dpkg-deb -f "$deb" Package)" = tarnix-inspector ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)
    [ "$files" = "$installed_files" ] || fail "packaged files:"$'\n'"$files"
    dpkg-deb -x "$deb" "$work/root"
    run_installed "package" "$work/root/usr/bin/tarnix_inspector"
else
    fail "$(cat "$work/cpack.log")"
fi

finish "installed program: all passed" "$xvfb_log"
