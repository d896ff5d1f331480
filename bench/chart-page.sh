#!/usr/bin/env bash
# Writes docs/chart.png: the chart page of "Resumo de Despesas/Receitas por Empresa" for 2024,
# every company, on the sample data that ./run makes (10,000 apportionment rows, seed 1), as the
# PDF export paints it (pdftoppm reads the PDF's last page back).
#
#   bench/chart-page.sh [OUTPUT.png]        KSV_BUILD_DIR (default build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
output=${1:-$root/docs/chart.png}

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target ksv-sampledata ksv-report-bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
"$build/bin/ksv-sampledata" --rows 10000 --seed 1 --sqlite "$work/sample.sqlite" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/ksv-report-bench" --database "$work/sample.sqlite" \
    --report 2 --mode pdf --from 2024-01-01 --to 2024-12-31 --out "$work/resumo.pdf" >/dev/null
pages=$(pdfinfo "$work/resumo.pdf" | awk '/^Pages:/ {print $2}')
pdftoppm -f "$pages" -l "$pages" -r 90 -png -singlefile "$work/resumo.pdf" "$work/chart"
mv -- "$work/chart.png" "$output"
echo "$output: page $pages of $pages"
