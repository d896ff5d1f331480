#!/usr/bin/env bash
# End to end in a real window: signs in through the dialog, opens "Rateio de Despesas/Receitas"
# with Ctrl+R, types the due dates, chooses companies 01 and 03 in the lookup with the keyboard,
# exports the PDF through the file dialog and reads the PDF's text.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh"

make_database
start_display
start_host
main=$(sign_in)

open_screen_to_lookup
focus "$lookup"
press Down space Down Down space # marks 01, then 03
press Return
window_gone "^Empresa$"

type_date 77 69 01012024 # depDtVenIni
type_date 77 94 31122024 # depDtVenFim
press Tab

click_screen 194 203 # btnPdf
save=$(window_named "Exportar o relatório para PDF")
focus "$save"
press ctrl+a
type_text "$work/rateio.pdf"
press Return

read_pdf "$work/rateio.pdf"

expect() {
    grep -qF -- "$1" <<<"$text" || fail "the PDF lacks \"$1\""
}
expect "Rateio de Despesas/Receitas por Centro de Custo"
expect "Vencimento de: 01/01/2024"
expect "até: 31/12/2024"
expect "Empresas: 01, 03"
grep -qE '^03 +[0-9]{6}/[0-9]' <<<"$text" || fail "the PDF has no title of company 03"
if grep -qE '^(02|04|05) +[0-9]{6}/[0-9]' <<<"$text"; then
    fail "the PDF lists a company that was not chosen"
fi
if grep -vE '^ *$' <<<"$text" | grep -E '^[0-9]{2} +[0-9]{6}/' |
    awk '{ print $3 }' | grep -vE '/2024$' >/dev/null; then
    fail "the PDF lists a title due outside 2024"
fi
echo "PASS: PDF exported through the window ($(wc -c <"$work/rateio.pdf") bytes)"
