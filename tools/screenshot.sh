#!/usr/bin/env bash
# Takes a picture of the real screen: starts ksv-host under a private X server (Xvfb), opens the
# module PKG_KSV71400 and saves what the display shows.
#   tools/screenshot.sh [OUTPUT.png]       (default: docs/screen.png; needs a built tree: ./run or ./test first)
#   tools/screenshot.sh --sign-in [OUTPUT.png]   the sign-in dialog instead (default: docs/sign-in.png)
#   tools/screenshot.sh --lookup [OUTPUT.png]    the company lookup, filtered and its rows marked
#                                                with Alt+M (default: docs/lookup.png)
#   tools/screenshot.sh --export-dialog [OUTPUT.png]   the PDF's file dialog, in Portuguese, reached
#                                                with the keyboard (default: docs/export-dialog.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KSV_BUILD_DIR:-$root/build}
mode=screen
case "${1:-}" in
--sign-in) mode=sign-in; shift ;;
--lookup) mode=lookup; shift ;;
--export-dialog) mode=export-dialog; shift ;;
esac
out=$(realpath -m "${1:-$root/docs/$mode.png}")
# shellcheck source=../support/xserver.sh
source "$root/support/xserver.sh"

# A private copy of the sample database with a password chosen at random for this picture only, so
# the host signs in without a person and the real sample keeps its own passwords.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -f "$build_dir/sample.sqlite" ]]; then
    cp "$build_dir/sample.sqlite" "$work/sample.sqlite"
else
    "$build_dir/bin/ksv-sampledata" --rows 10000 --seed 1 --sqlite "$work/sample.sqlite" >/dev/null
fi
cat >"$work/ksv-host.ini" <<INI
[database]
path=$work/sample.sqlite
[reports]
directory=$build_dir/reports
INI
chmod 600 "$work/ksv-host.ini"
password=$(head -c 18 /dev/urandom | base64)
KSV_NEW_PASSWORD=$password "$build_dir/bin/ksv-host" --config "$work/ksv-host.ini" \
    --set-password ANA >/dev/null

host=
cleanup() {
    [[ -n "$host" ]] && kill "$host" 2>/dev/null || true
    xserver_stop
    rm -rf "$work"
}
trap cleanup EXIT
xserver_start "$work" 1024x720x24 # the frame whole, its status bar too
# The file dialog opens in the current folder: the picture's own, not the developer's.
mkdir "$work/Relatórios"
cd "$work/Relatórios"
if [[ $mode == sign-in ]]; then
    "$build_dir/bin/ksv-host" --config "$work/ksv-host.ini" >/dev/null 2>&1 &
    host=$!
    for _ in $(seq 1 50); do
        xdotool search --name "KSV" >/dev/null 2>&1 && break
        sleep 0.2
    done
    sleep 1
    xdotool type --delay 50 ANA
    sleep 0.5
    import -window root "$out"
    convert "$out" -trim +repage "$out" # the dialog alone, without the empty display
    echo "$out"
    exit 0
fi
KSV_OPERATOR=ANA KSV_PASSWORD=$password "$build_dir/bin/ksv-host" --config "$work/ksv-host.ini" \
    --branch "${KSV_SCREENSHOT_BRANCH:-0001}" --open PKG_KSV71400 >/dev/null 2>&1 &
host=$!
# The screen is up once its window exists; give it a moment to paint.
for _ in $(seq 1 50); do
    xdotool search --name "Rateio de Despesas/Receitas" >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 1
if [[ $mode == lookup ]]; then
    # "Lista" of "Empresa", then its lookup button, where the screen's definition puts them.
    xdotool mousemove 569 360 click 1
    sleep 0.3
    xdotool mousemove 634 358 click 1
    lookup=
    for _ in $(seq 1 50); do
        lookup=$(xdotool search --onlyvisible --name "^Empresa$" 2>/dev/null | head -n 1) || true
        [[ -n "$lookup" ]] && break
        sleep 0.2
    done
    [[ -n "$lookup" ]] || { echo "The lookup did not open" >&2; exit 1; }
    sleep 0.5
    xdotool type --delay 80 "pa"
    sleep 0.3
    xdotool key alt+m
    sleep 0.5
    import -window "$lookup" "$out" # the dialog alone
    echo "$out"
    exit 0
fi
if [[ $mode == export-dialog ]]; then
    # The dates with the keys (the first one has the focus), then Alt+P for the PDF.
    main=$(xdotool search --onlyvisible --name "Gestão Empresarial" | head -n 1)
    xdotool windowfocus --sync "$main"
    sleep 0.3
    xdotool key Home
    xdotool type --delay 60 01012024
    xdotool key Tab Home
    xdotool type --delay 60 31122024
    xdotool key Tab alt+p
    dialog=
    for _ in $(seq 1 50); do
        dialog=$(xdotool search --onlyvisible --name "Exportar o relatório para PDF" 2>/dev/null |
            head -n 1) || true
        [[ -n "$dialog" ]] && break
        sleep 0.2
    done
    [[ -n "$dialog" ]] || { echo "The file dialog did not open" >&2; exit 1; }
    sleep 1
    import -window "$dialog" "$out" # the dialog alone
    echo "$out"
    exit 0
fi
import -window root "$out"
echo "$out"
