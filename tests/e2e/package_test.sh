#!/usr/bin/env bash
# The program as a user installs it (run under xvfb-run): `cmake --install`
# into a prefix, and the Debian package from cpack unpacked into a root of its
# own with dpkg-deb; each run through a symlink in PATH, in print mode and with
# its window attached to a real `node --inspect`, showing the program's icon.
#   package_test.sh <build folder> <x11_window helper> [X server log]
set -uo pipefail
build=$1
x11_window=$2
xvfb_log=${3:-}
source "$(dirname "$0")/window_lib.sh"

start_node -e 'setInterval(() => {}, 1000)'
installed_files=$(printf '%s\n' bin/tarnix_inspector lib/tarnix_inspector/tarnix_window_gtk.so \
    share/applications/tarnix_inspector.desktop share/doc/tarnix-inspector/THIRD-PARTY-NOTICES.txt \
    share/doc/tarnix-inspector/changelog.gz share/doc/tarnix-inspector/copyright \
    share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/tarnix_inspector.png \
    share/icons/hicolor/scalable/apps/tarnix_inspector.svg share/man/man1/tarnix_inspector.1.gz | sort)

# The window's icon as the window manager reads it: _NET_WM_ICON holds each
# size as "Icon (W x H):"; docks and switchers pick from 16 to 128 pixels.
check_icon() {
    local sizes
    sizes=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -d 'Icon() ' | sort -n | tr '\n' ' ')
    [ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 " ] || fail "_NET_WM_ICON sizes: '$sizes'"
    # Desktops match the window to tarnix_inspector.desktop by its class.
    xprop -id "$window" WM_CLASS | grep -q '"tarnix_inspector"' || fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
}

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
    check_icon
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
    # dpkg-shlibdeps: the C library, and the window module's GTK and WebKitGTK.
    for library in libc6 libgtk-3-0 libwebkit2gtk-4.1-0; do
        [[ ", $depends" == *", $library ("* ]] || fail "Depends lacks $library: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = tarnix-inspector ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)
    [ "$files" = "$installed_files" ] || fail "packaged files:"$'\n'"$files"
    dpkg-deb -x "$deb" "$work/root"
    run_installed "package" "$work/root/usr/bin/tarnix_inspector"
else
    fail "$(cat "$work/cpack.log")"
fi

finish "installed program: all passed" "$xvfb_log"
