#!/usr/bin/env bash
# ksv-host as a process, its script cancelling a preview: the screen opened, the widest dates,
# Visualizar of the report that reads without end, Escape once the preview tells rows read, then
# quit. The host ends with 0, says nothing,
# and the sanitizers, when built in, report nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shellcheck source=../../support/sample-host.sh
source "$root/support/sample-host.sh"
sample_host_scratch
use_endless_report
make_sample_host "$work" 100

cat >"$work/cancel.txt" <<'SCRIPT'
open PKG_KSV71400
click frmRatDespesa.depDtVenIni
key Home
type 01012000
click frmRatDespesa.depDtVenFim
key Home
type 31122030
key Tab
click frmRatDespesa.btnVisualizar
wait-window Visualizar: Leitura sem fim
wait-rows 1000
echo lendo
key Escape
quit
SCRIPT

status=0
env -u DISPLAY QT_QPA_PLATFORM=offscreen KSV_OPERATOR=ANA KSV_PASSWORD=$password \
    KSV_MESSAGE_LOG="$work/messages.log" \
    timeout 90 "$KSV_BIN/ksv-host" --config "$work/ksv-host.ini" --branch 0001 \
    --script "$work/cancel.txt" >"$work/host.out" 2>&1 || status=$?
[[ $status == 0 ]] || fail "ksv-host ended with $status"
grep -qx lendo "$work/host.out" || fail "the preview told no rows read before Escape"
if grep -qE "Sanitizer|runtime error" "$work/host.out"; then
    fail "the sanitizers reported"
fi
# Cancelled, not failed: the host showed no message.
[[ ! -s "$work/messages.log" ]] || fail "the host said: $(cat "$work/messages.log")"
echo "ksv-host cancelled a preview: exit 0"
