#!/usr/bin/env bash
# Find in the preview, on the SQLite sample of KSV_BENCH_ROWS apportionment rows (1,000,000;
# ksv-sampledata --rows N --seed 1), "Rateio de Despesas/Receitas por Centro de Custo" with the
# whole sample as its filter, once the run is whole. For each text, KSV_BENCH_ROUNDS paired
# rounds (9) from a page in the middle (ksv-report-bench --mode find):
#   - find: the text typed key by key into the find bar (Ctrl+F), from the last key to the first
#     occurrence shown highlighted;
#   - floor: that page drawn without find, coming from another page;
#   - the medians of both and of the pairs' ratios, the finds' least and most and the first
#     round's own (the pages' text index may still be behind right after the run), the time
#     until every page is counted and the longest the window's event loop went without a turn
#     meanwhile.
#
#   bench/find.sh    KSV_BUILD_DIR (default build), KSV_BENCH_ROWS (1000000), KSV_BENCH_ROUNDS (9)
# Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
rows=${KSV_BENCH_ROWS:-1000000}
rounds=${KSV_BENCH_ROUNDS:-9}
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
db=$work/sample-$rows.sqlite
"$build/bin/ksv-sampledata" --rows "$rows" --seed 1 --sqlite "$db" >/dev/null

# From the middle page: a text on every page ("energia eletrica", typed without its accent), one
# only on the last page, 12,500 pages on ("total geral"), and one on no page ("São João ☃", which
# Windows-1252 cannot hold), whose count is the whole scan.
"$build/bin/ksv-report-bench" --database "$db" --report 0 --mode find --rounds "$rounds" \
    --find "energia eletrica" --find "total geral" --find "São João ☃" \
    2> >(grep -v "propagateSizeHints" >&2)
