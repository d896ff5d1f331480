#!/usr/bin/env bash
# Writes docs/sample-report.pdf: "Rateio de Despesas/Receitas por Centro de Custo" for January
# 2024, every company, on the sample data that ./run makes (10,000 apportionment rows, seed 1).
#
#   bench/sample-pdf.sh [OUTPUT.pdf]        KSV_BUILD_DIR (default build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
output=${1:-$root/docs/sample-report.pdf}

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target ksv-sampledata ksv-report-bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
"$build/bin/ksv-sampledata" --rows 10000 --seed 1 --sqlite "$work/sample.sqlite" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/ksv-report-bench" --database "$work/sample.sqlite" \
    --report 0 --mode pdf --from 2024-01-01 --to 2024-01-31 --out "$output"
echo "$output: $(du -k "$output" | cut -f1) kB"
