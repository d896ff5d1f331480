#!/usr/bin/env bash
# ksv-host as a process, quitting while a report run is under way: docs/road.txt's PDF export, of
# the report that reads without end, with the script's `quit` given once the run's dialog tells
# rows read (the host closes its window, which waits for the run it cancels). The host ends with 0, no PDF and
# no part of one is left, and the sanitizers, when built in, report nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shellcheck source=../../support/sample-host.sh
source "$root/support/sample-host.sh"
sample_host_scratch
use_endless_report
make_sample_host "$work" 100

mkdir "$work/out"
# The road up to the PDF's file dialog, then quit once the run told rows read.
sed -e "s|/tmp/ksv-rateio.pdf|$work/out/rateio.pdf|g" -e 's|type 01012024|type 01012000|' \
    -e 's|type 31122024|type 31122099|' -e '/^wait-file/,$d' "$root/docs/road.txt" \
    >"$work/quit.txt"
printf 'wait-window Relatório\nwait-rows 1000\necho lendo\nquit\n' >>"$work/quit.txt"

status=0
env -u DISPLAY QT_QPA_PLATFORM=offscreen KSV_OPERATOR=ANA KSV_PASSWORD=$password \
    KSV_MESSAGE_LOG="$work/messages.log" \
    timeout 90 "$KSV_BIN/ksv-host" --config "$work/ksv-host.ini" --branch 0001 \
    --script "$work/quit.txt" >"$work/host.out" 2>&1 || status=$?
[[ $status == 0 ]] || fail "ksv-host ended with $status"
grep -qx lendo "$work/host.out" || fail "the run told no rows read before the quit"
if grep -qE "Sanitizer|runtime error" "$work/host.out"; then
    fail "the sanitizers reported"
fi
# Cancelled, not failed: the host showed no message.
[[ ! -s "$work/messages.log" ]] || fail "the host said: $(cat "$work/messages.log")"
leftover=$(ls -A "$work/out")
[[ -z "$leftover" ]] || fail "the export folder holds: $leftover"
echo "ksv-host quit during the run: exit 0, no file left"
