#!/usr/bin/env bash
# The headless run: ksv-host on Qt's offscreen platform performs docs/road.txt (signed in from
# the environment) with its PDF sent to a folder of the test's own; the PDF's text is read. A
# script naming a component the screen lacks, and one with an unknown action, end the host with 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
command -v pdftotext >/dev/null || { echo "e2e: missing pdftotext, skipped" >&2; exit 77; }

# shellcheck source=../../support/sample-host.sh
source "$root/support/sample-host.sh"
sample_host_scratch
make_sample_host "$work" 2000

run_script() {
    env -u DISPLAY QT_QPA_PLATFORM=offscreen KSV_OPERATOR=ANA KSV_PASSWORD=$password \
        timeout 90 "$KSV_BIN/ksv-host" --config "$work/ksv-host.ini" --branch 0001 \
        --script "$1" >"$work/host.out" 2>&1
}

sed "s|/tmp/ksv-rateio.pdf|$work/rateio.pdf|g" "$root/docs/road.txt" >"$work/road.txt"
run_script "$work/road.txt" || fail "the road ended with $?"
grep -qF "PDF: $work/rateio.pdf" "$work/host.out" || fail "the road did not say where the PDF went"
text=$(pdftotext -layout "$work/rateio.pdf" -) || fail "no readable PDF"
for expected in "Rateio de Despesas/Receitas por Centro de Custo" "Vencimento de: 01/01/2024" \
    "até: 31/12/2024" "Empresas: 01, 03"; do
    grep -qF -- "$expected" <<<"$text" || fail "the PDF lacks \"$expected\""
done
grep -qE '^01 +[0-9]{6}/[0-9]' <<<"$text" || fail "the PDF has no title of company 01"

# The rows and the grand totals against a direct query of the same filter on the same database.
rows_pdf=$(grep -cE '^ *(01|03) +[0-9]{6}/[0-9]' <<<"$text" || true)
cross_check() {
    sqlite3 "$work/sample.sqlite" "SELECT $1 FROM RATEIO R JOIN TITULO T ON T.IDTITULO = R.IDTITULO
        WHERE T.CDEMPRESA IN ('01', '03') AND T.DTVENC BETWEEN '2024-01-01' AND '2024-12-31'"
}
rows_sql=$(cross_check "COUNT(*)")
[[ "$rows_pdf" == "$rows_sql" ]] || fail "the PDF has $rows_pdf rows, the database $rows_sql"
pt_br() { # cents to 1.234,56
    awk -v c="$1" 'BEGIN { s = sprintf("%d", c / 100); f = sprintf("%02d", c % 100); g = "";
        while (length(s) > 3) { g = "." substr(s, length(s) - 2) g; s = substr(s, 1, length(s) - 3) }
        print s g "," f }'
}
expenses=$(pt_br "$(cross_check "SUM(CASE WHEN T.TPTITULO = 'D' THEN CAST(ROUND(R.VLRATEIO * 100) AS INTEGER) ELSE 0 END)")")
revenues=$(pt_br "$(cross_check "SUM(CASE WHEN T.TPTITULO = 'R' THEN CAST(ROUND(R.VLRATEIO * 100) AS INTEGER) ELSE 0 END)")")
grep -E "Total geral" <<<"$text" | grep -qF "$expenses" || fail "the grand total lacks the expenses $expenses"
grep -E "Total geral" <<<"$text" | grep -qF "$revenues" || fail "the grand total lacks the revenues $revenues"

printf 'open PKG_KSV71400\nclick frmRatDespesa.btnNaoExiste\n' >"$work/missing.txt"
rc=0
run_script "$work/missing.txt" || rc=$?
[[ $rc == 1 ]] || fail "a missing component ended the host with $rc, not 1"
grep -qF 'linha 2 (click)' "$work/host.out" || fail "the missing component's line was not told"

printf 'open PKG_KSV71400\njump frmRatDespesa.btnPdf\n' >"$work/unknown.txt"
rc=0
run_script "$work/unknown.txt" || rc=$?
[[ $rc == 1 ]] || fail "an unknown action ended the host with $rc, not 1"
grep -qF 'desconhecida "jump"' "$work/host.out" || fail "the unknown action was not told"
echo "PASS: the road ran headless"
