#!/usr/bin/env bash
# Runs a command on a desktop as an operator's: a private X server of the size given (Xvfb) with
# a window manager (openbox), which frames every window, places it, and maximises it to the
# screen's available area. The command gets DISPLAY and QT_QPA_PLATFORM=xcb; what it ends with is
# what this ends with. Fails, naming the Debian package, where Xvfb, openbox or xprop is missing
# (./test installs them from tools/packages.txt).
#
#   with-window-manager.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
for tool in Xvfb:xvfb openbox:openbox xprop:x11-utils; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "with-window-manager: missing ${tool%%:*} (Debian package ${tool##*:})" >&2; exit 1; }
done
size=$1
shift
# shellcheck source=../../support/xserver.sh
source "$root/support/xserver.sh"

work=$(mktemp -d)
manager=
cleanup() {
    [[ -n "$manager" ]] && kill "$manager" 2>/dev/null || true
    xserver_stop
    rm -rf -- "$work"
}
trap cleanup EXIT

xserver_start "$work" "${size}x24" || exit 1
openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
# The manager has taken the screen once it names its own window on the root window.
for ((tries = 0; tries < 200; tries++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$manager" 2>/dev/null || { echo "openbox ended:" >&2; cat "$work/openbox.log" >&2; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    { echo "openbox did not take the screen in 20 s" >&2; cat "$work/openbox.log" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
