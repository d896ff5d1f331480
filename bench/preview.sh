#!/usr/bin/env bash
# The preview benchmark, on SQLite samples of 10,000, 100,000 and 1,000,000 apportionment rows
# (ksv-sampledata --rows N --seed 1), "Rateio de Despesas/Receitas por Centro de Custo" with the
# whole sample as its filter. For each size, best and median of KSV_BENCH_REPEATS runs (3):
#   - floor: the query's own time to its first row (ksv-report-bench --mode first-row: the run's
#     thread, statement prepared and bound, the ORDER BY's sort, the first row);
#   - the preview (--mode preview, offscreen): Visualizar to the first page shown, to the last page
#     made, the peak resident memory during the preview and the resident memory after it closed
#     against before it opened, with its private part (RssAnon: not the libraries' code and the
#     fonts' files that the process's first window brings in);
#   - the PDF export's peak resident memory (--mode pdf under /usr/bin/time -v) and time, and the
#     first pass that learns "de Y" (--mode layout: rows kept and laid out, then read again).
#
#   bench/preview.sh    KSV_BUILD_DIR (default build), KSV_BENCH_ROWS ("10000 100000 1000000"),
#                       KSV_BENCH_REPEATS (3)
# Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
sizes=${KSV_BENCH_ROWS:-"10000 100000 1000000"}
repeats=${KSV_BENCH_REPEATS:-3}
command -v /usr/bin/time >/dev/null || { echo "Missing /usr/bin/time (Debian package time)" >&2; exit 1; }
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
bench=$build/bin/ksv-report-bench
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }
# Best and median of the numbers on standard input.
best_median() { sort -n | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%d / %d", v[1], m}'; }

printf '| rows | first row (floor) ms | first page ms | last page ms | pages | preview peak MiB | PDF peak MiB | before MiB | after close MiB | private before KiB | private after close KiB | PDF ms | layout pass ms | reread ms |\n'
printf '|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for rows in $sizes; do
    db=$work/sample-$rows.sqlite
    "$build/bin/ksv-sampledata" --rows "$rows" --seed 1 --sqlite "$db" >/dev/null
    : >"$work/floor" >"$work/first" >"$work/last" >"$work/ppeak" >"$work/before" >"$work/after" \
        >"$work/abefore" >"$work/aafter" \
        >"$work/pdf" >"$work/pdfpeak" >"$work/layout" >"$work/reread"
    pages=0
    for _ in $(seq "$repeats"); do
        "$bench" --database "$db" --report 0 --mode first-row | field first_row_ms >>"$work/floor"
        line=$("$bench" --database "$db" --report 0 --mode preview)
        echo "$line" | field first_page_ms >>"$work/first"
        echo "$line" | field last_page_ms >>"$work/last"
        echo $(($(echo "$line" | field rss_peak_kib) / 1024)) >>"$work/ppeak"
        echo $(($(echo "$line" | field rss_before_kib) / 1024)) >>"$work/before"
        echo $(($(echo "$line" | field rss_after_close_kib) / 1024)) >>"$work/after"
        echo "$line" | field anon_before_kib >>"$work/abefore"
        echo "$line" | field anon_after_close_kib >>"$work/aafter"
        pages=$(echo "$line" | field pages)
        /usr/bin/time -v "$bench" --database "$db" --report 0 --mode pdf --out "$work/out.pdf" \
            >"$work/pdf.out" 2>"$work/pdf.time"
        field ms <"$work/pdf.out" >>"$work/pdf"
        echo $(($(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/pdf.time") / 1024)) >>"$work/pdfpeak"
        line=$("$bench" --database "$db" --report 0 --mode layout)
        echo "$line" | field ms >>"$work/layout"
        echo "$line" | field reread_ms >>"$work/reread"
    done
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$rows" \
        "$(best_median <"$work/floor")" "$(best_median <"$work/first")" \
        "$(best_median <"$work/last")" "$pages" "$(best_median <"$work/ppeak")" \
        "$(best_median <"$work/pdfpeak")" "$(best_median <"$work/before")" \
        "$(best_median <"$work/after")" "$(best_median <"$work/abefore")" \
        "$(best_median <"$work/aafter")" "$(best_median <"$work/pdf")" \
        "$(best_median <"$work/layout")" "$(best_median <"$work/reread")"
done
