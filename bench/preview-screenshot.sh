#!/usr/bin/env bash
# Takes docs/preview.png: ksv-host under a private X server (Xvfb), the module PKG_KSV71400
# opened, the due dates 01/01/2024 to 31/01/2024 typed into the screen, "Visualizar" pressed, and
# the preview of "Rateio de Despesas/Receitas por Centro de Custo" filling the display, with its
# map of groups (F9) and a find (Ctrl+F) of the text KSV_SHOT_FIND (default "água"; empty for
# none).
#
#   bench/preview-screenshot.sh [OUTPUT.png]     KSV_BUILD_DIR (default build); needs Xvfb,
#                                                xdotool and ImageMagick's import
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
out=${1:-$root/docs/preview.png}
# shellcheck source=../support/xserver.sh
source "$root/support/xserver.sh"
width=1280
height=800

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "Missing $tool" >&2; exit 1; }
done
cmake --build "$build" >/dev/null

# A sample database of its own, as ./run makes it, with a password chosen at random for this
# picture only, so the host signs in without a person.
work=$(mktemp -d)
"$build/bin/ksv-sampledata" --rows 10000 --seed 1 --sqlite "$work/sample.sqlite" >/dev/null
cat >"$work/ksv-host.ini" <<INI
[database]
path=$work/sample.sqlite
[reports]
directory=$build/reports
INI
chmod 600 "$work/ksv-host.ini"
password=$(head -c 18 /dev/urandom | base64)
KSV_NEW_PASSWORD=$password "$build/bin/ksv-host" --config "$work/ksv-host.ini" \
    --set-password ANA >/dev/null

host=
cleanup() {
    [[ -n "$host" ]] && kill "$host" 2>/dev/null || true
    xserver_stop
    rm -rf -- "$work"
}
trap cleanup EXIT
xserver_start "$work" "${width}x${height}x24"

# Waits for a window whose name matches $1 and prints its id.
window_named() {
    local id
    for _ in $(seq 1 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "No window \"$1\"" >&2
    return 1
}

KSV_OPERATOR=ANA KSV_PASSWORD=$password "$build/bin/ksv-host" --config "$work/ksv-host.ini" \
    --branch 0001 --open PKG_KSV71400 >/dev/null 2>&1 &
host=$!
frame=$(window_named "Gestão Empresarial")
# The frame opens in the middle of the screen; the clicks below count from its top-left corner
# at the screen's.
xdotool windowmove "$frame" 0 0
sleep 1

# The controls where the screen's definition puts them, in the frame's first child window.
type_date() {
    xdotool mousemove "$1" "$2" click 1
    sleep 0.2
    xdotool key Home
    xdotool type --delay 60 "$3"
    sleep 0.2
}
type_date 300 337 01012024
type_date 300 362 31012024
xdotool key Tab
sleep 0.3
xdotool mousemove 334 471 click 1

# The preview opens as a window of the frame, fitted to the page's width; its first page shows
# while the run goes on.
xdotool windowmove "$frame" 0 0 windowsize "$frame" "$width" "$height"
sleep 3
sought=${KSV_SHOT_FIND-água}
if [[ -n "$sought" ]]; then
    xdotool key F9
    sleep 0.5
    xdotool key ctrl+f
    sleep 0.5
    xdotool type --delay 80 "$sought"
    sleep 1.5
fi
import -window root "$out"
echo "$out"
