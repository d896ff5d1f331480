#!/usr/bin/env bash
# The export benchmark: the first report of KSV714 ("por Centro de Custo", a detail row per
# apportionment row) written to CSV and to XLSX through the reporting kit, with the whole sample
# as its filter: time (best and median of KSV_BENCH_REPEATS runs) and peak memory (maximum
# resident set, /usr/bin/time -v) of each, at each size, and the files' sizes.
#
#   bench/export.sh     KSV_BUILD_DIR (default build), KSV_BENCH_ROWS ("10000 1000000"),
#                       KSV_BENCH_REPEATS (3), KSV_BENCH_REPORT (0)
#
# The data (ksv-sampledata --seed 1) and the files go to a temporary folder, removed at the end.
# Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
sizes=${KSV_BENCH_ROWS:-"10000 1000000"}
repeats=${KSV_BENCH_REPEATS:-3}
report=${KSV_BENCH_REPORT:-0}

command -v /usr/bin/time >/dev/null || { echo "Missing /usr/bin/time (Debian package time)" >&2; exit 1; }
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }
best_median() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.10g %.10g\n", v[1], m }'
}

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
printf '%-9s %-5s %9s %12s %12s %9s %10s\n' rows kind rows_out best_ms median_ms peak_MiB file_MiB
for size in $sizes; do
    database=$work/sample-$size.sqlite
    "$build/bin/ksv-sampledata" --rows "$size" --seed 1 --sqlite "$database" >/dev/null
    for kind in csv xlsx; do
        out=$work/export.$kind
        peak=0
        times=()
        for ((i = 0; i < repeats; i++)); do
            rm -f -- "$out"
            /usr/bin/time -v -o "$work/time.log" "$build/bin/ksv-report-bench" \
                --database "$database" --report "$report" --mode "$kind" --out "$out" \
                >"$work/out.txt"
            times+=("$(field ms <"$work/out.txt")")
            kib=$(awk -F: '/Maximum resident set size/ { print $2 + 0 }' "$work/time.log")
            ((kib > peak)) && peak=$kib
        done
        read -r best median < <(printf '%s\n' "${times[@]}" | best_median)
        awk -v size="$size" -v kind="$kind" -v rows="$(field rows <"$work/out.txt")" \
            -v best="$best" -v median="$median" -v kib="$peak" -v bytes="$(stat -c %s "$out")" \
            'BEGIN { printf "%-9s %-5s %9s %12s %12s %9.0f %10.1f\n", size, kind, rows, best,
                     median, kib / 1024, bytes / 1048576 }'
    done
done
