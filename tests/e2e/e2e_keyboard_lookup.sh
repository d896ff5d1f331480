#!/usr/bin/env bash
# The keyboard alone, in a real window, no mouse event: signs in through the dialog, opens
# "Rateio de Despesas/Receitas" with Ctrl+R (the first due date has the focus), types both dates,
# goes with Tab to "Empresa" and with Down to "Lista", opens the company lookup with F4, marks 01
# and 03, exports the PDF with Alt+P through the file dialog and reads the PDF's text.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh"

make_database
start_display
start_host
main=$(sign_in)

focus "$main"
press ctrl+r
sleep 2 # the screen stands inside the frame: no X window of its own to wait for
press Home
type_text 01012024 # depDtVenIni, which has the focus
press Tab Home
type_text 31122024 # depDtVenFim
press Tab Tab Tab # nedValorIni, nedValorFim, rbtTodasEmp
press Down        # rbtListaEmp, checked
press F4          # btnEmpresa's lookup
lookup=$(window_named "^Empresa$")
focus "$lookup"
press Down space Down Down space # marks 01, then 03
press Return
window_gone "^Empresa$"

focus "$main"
press alt+p # btnPdf
save=$(window_named "Exportar o relatório para PDF")
focus "$save"
press ctrl+a
type_text "$work/rateio.pdf"
press Return

read_pdf "$work/rateio.pdf"
for expected in "Vencimento de: 01/01/2024" "até: 31/12/2024" "Empresas: 01, 03"; do
    grep -qF -- "$expected" <<<"$text" || fail "the PDF lacks \"$expected\""
done
if grep -qE '^(02|04|05) +[0-9]{6}/[0-9]' <<<"$text"; then
    fail "the PDF lists a company that was not chosen"
fi
[[ ! -s "$work/messages.log" ]] || fail "messages were shown"
echo "PASS: a PDF of the companies chosen with the keyboard alone"
