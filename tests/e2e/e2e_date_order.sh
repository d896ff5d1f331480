#!/usr/bin/env bash
# End to end in a real window: an end date before the start date, "Visualizar" pressed, and the
# screen's date message shown (read from the log of messages ksv-host keeps with KSV_MESSAGE_LOG).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh"

make_database
start_display
start_host
main=$(sign_in)

open_screen_to_lookup
focus "$lookup"
press Escape
window_gone "^Empresa$"
click_screen 318 69 # rbtTodasEmp

type_date 77 69 31122024 # depDtVenIni
type_date 77 94 01012024 # depDtVenFim
press Tab
[[ ! -s "$work/messages.log" ]] || fail "a message came before the run"

click_screen 83 203 # btnVisualizar
message_shown "Data de vencimento inicial deve ser menor que a data de vencimento final."
# No preview opens.
sleep 0.5
if xdotool search --onlyvisible --name "^Visualizar: " >/dev/null 2>&1; then
    fail "the report ran in spite of the dates"
fi
echo "PASS: the date message was shown"
