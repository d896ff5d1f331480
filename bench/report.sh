#!/usr/bin/env bash
# The report benchmark: generates the sample data at 10,000 and 1,000,000 apportionment rows and
# measures, for each report of KSV714 with the whole sample as its filter,
#   - the query phase through the reporting kit (rows read and dropped) against the sqlite3 shell
#     running the same SQL with the same bound values (best of three each, and their ratio),
#   - the PDF rendering of the first report, in pages per second,
#   - the peak memory (maximum resident set, /usr/bin/time -v) of the query and the PDF runs.
#
#   bench/report.sh                 KSV_BUILD_DIR (default build), KSV_BENCH_ROWS ("10000 1000000")
#
# Nothing here runs under ctest. The data goes to a temporary folder, removed at the end unless
# KSV_BENCH_KEEP=1.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
sizes=${KSV_BENCH_ROWS:-"10000 1000000"}
repeats=3

for tool in sqlite3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "Missing $tool (Debian packages sqlite3, time)" >&2; exit 1; }
done
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target ksv-sampledata ksv-report-bench >/dev/null
generator=$build/bin/ksv-sampledata
bench=$build/bin/ksv-report-bench
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
if [[ "${KSV_BENCH_KEEP:-0}" != 1 ]]; then
    trap 'rm -rf -- "$work"' EXIT
fi

now_ms() { date +%s%3N; }

# The value of key $1 in a line of key=value pairs on standard input.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }

# Maximum resident set of the command, in MiB, from /usr/bin/time -v; the command's output to $out.
peak_mib() {
    local log=$work/time.log
    /usr/bin/time -v -o "$log" "$@" >"$work/out.txt" 2>/dev/null
    awk -F: '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$log"
}

best_of() {
    local best= ms
    for _ in $(seq "$repeats"); do
        ms=$("$@")
        [[ -z "$best" || "$ms" -lt "$best" ]] && best=$ms
    done
    echo "$best"
}

kit_query_ms() { "$bench" --database "$1" --report "$2" --mode query 2>/dev/null | field ms; }

sqlite3_ms() {
    local start
    start=$(now_ms)
    sqlite3 -batch "$1" <"$2" >/dev/null
    echo $(($(now_ms) - start))
}

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)"
echo "sqlite3 $(sqlite3 --version | cut -d' ' -f1); best of $repeats runs"
echo
declare -A generated rendered
printf '%-10s %-48s %10s %10s %12s %7s %9s\n' rows report "kit ms" "sqlite3 ms" "kit/sqlite3" "rows" "peak MiB"
for rows in $sizes; do
    file=$work/bench-$rows.sqlite
    start=$(now_ms)
    gen_peak=$(peak_mib "$generator" --rows "$rows" --seed 1 --sqlite "$file")
    gen_ms=$(($(now_ms) - start))
    generated[$rows]="$gen_ms ms, peak $gen_peak MiB, $(du -m "$file" | cut -f1) MiB file"

    for report in 0 1 2; do
        script=$work/report-$report.sql
        "$bench" --database "$file" --report "$report" --mode sqlite3 2>/dev/null >"$script"
        sqlite3 -batch "$file" <"$script" >/dev/null # warms the page cache for both
        query_peak=$(peak_mib "$bench" --database "$file" --report "$report" --mode query)
        title=$(sed -n 's/^report="\([^"]*\)".*/\1/p' "$work/out.txt")
        count=$(field rows <"$work/out.txt")
        kit=$(best_of kit_query_ms "$file" "$report")
        shell=$(best_of sqlite3_ms "$file" "$script")
        ratio=$(awk -v a="$kit" -v b="$shell" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
        printf '%-10s %-48s %10s %10s %12s %7s %9s\n' "$rows" "$title" "$kit" "$shell" "$ratio" "$count" "$query_peak"
    done

    pdf=$work/report-$rows.pdf
    pdf_peak=$(peak_mib "$bench" --database "$file" --report 0 --mode pdf --out "$pdf")
    rendered[$rows]="$(field rows <"$work/out.txt") rows, $(field pages <"$work/out.txt") pages in $(field ms <"$work/out.txt") ms: $(field pages_per_s <"$work/out.txt") pages/s, peak $pdf_peak MiB, $(du -m "$pdf" | cut -f1) MiB PDF"
    rm -f -- "$pdf"
done
echo
for rows in $sizes; do
    echo "Generation, $rows rows: ${generated[$rows]}"
done
for rows in $sizes; do
    echo "PDF of the first report, $rows rows: ${rendered[$rows]}"
done
