#!/usr/bin/env bash
# The CSV export against its floor, as the operator waits for it: for each report of KSV714 with
# the whole sample as its filter, the whole export to a file (`ksv-report-bench --mode csv`: the
# run's thread and connection, the query, the group engine, the cells, the file written beside
# the target and put in its place) against `sqlite3 -csv` running the same query narrowed to the
# same cells (each group's code and name, then the columns; `--mode csv-floor`) into a file in
# the same folder. Each is timed from its start to its end (wall clock); kit and floor run in
# turn, A B A B, KSV_BENCH_REPEATS times each, at each size. The fixed costs of either program
# (its start, the report definitions, the connection) are cancelled by taking the median at the
# smallest size from the median at the largest: the ratio is that of the two differences. The
# whole table is made once per CPU set of KSV_BENCH_CPUS (`taskset -c`).
#
#   bench/csv.sh     KSV_BUILD_DIR (default build), KSV_BENCH_ROWS ("10000 1000000": the first
#                    the fixed-cost size, the last the measured one), KSV_BENCH_REPEATS (3),
#                    KSV_BENCH_REPORTS ("0 1 2"), KSV_BENCH_CPUS ("0-3 0,1"),
#                    KSV_BENCH_COMPARE_BUILD (another build folder, already built, whose
#                    ksv-report-bench joins every round after the kit: its net and ratio too)
#
# The kit's files at every size are summed (sha256) so that two builds can be shown to write the
# same bytes. The data (ksv-sampledata --seed 1) and the files go to a temporary folder, removed
# at the end. Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
read -ra sizes <<<"${KSV_BENCH_ROWS:-10000 1000000}"
repeats=${KSV_BENCH_REPEATS:-3}
read -ra reports <<<"${KSV_BENCH_REPORTS:-0 1 2}"
read -ra cpu_sets <<<"${KSV_BENCH_CPUS:-0-3 0,1}"
compare=${KSV_BENCH_COMPARE_BUILD:-}
programs=(kit floor)
[[ -z "$compare" ]] || programs=(kit compared floor)

for tool in sqlite3 taskset sha256sum; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool (Debian packages sqlite3, util-linux, coreutils)" >&2
        exit 1
    }
done
((${#sizes[@]} == 2)) || { echo "KSV_BENCH_ROWS takes two sizes" >&2; exit 2; }
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
bench=$build/bin/ksv-report-bench
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

now_ns() { date +%s%N; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# "min median max" of the numbers on standard input, one per line.
spread() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%d %d %d\n", v[1], m, v[NR] }'
}

# Runs the command under taskset -c $cpus; prints its wall time in ms.
timed() {
    local start
    start=$(now_ns)
    taskset -c "$cpus" "$@" >"$work/out.txt" 2>"$work/err.txt" || {
        cat "$work/err.txt" >&2
        return 1
    }
    echo $((($(now_ns) - start) / 1000000))
}

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "load $(load) at the start"
echo "Qt $(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null | cut -d+ -f1 || echo '?')," \
    "SQLite $(sqlite3 --version | cut -d' ' -f1)," \
    "build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
echo "Wall time of the whole program, ms (min/median/max of $repeats runs, kit and floor in turn);"
echo "net = median at ${sizes[1]} rows less median at ${sizes[0]} rows; ratio = kit net / floor net;"
echo "rounds: each round's kit / floor at ${sizes[1]} rows, both net of the ${sizes[0]}-row medians."

for size in "${sizes[@]}"; do
    "$build/bin/ksv-sampledata" --rows "$size" --seed 1 --sqlite "$work/sample-$size.sqlite" >/dev/null
done

sums=
declare -A net=()
for cpus in "${cpu_sets[@]}"; do
    printf '\ntaskset -c %s (load %s)\n' "$cpus" "$(load)"
    printf '%-48s %-12s %20s %20s %8s %8s %6s %16s\n' report program "${sizes[0]} rows" \
        "${sizes[1]} rows" net_ms "MiB out" ratio "rounds min/med/max"
    for report in "${reports[@]}"; do
        declare -A median=()
        declare -A shown=()
        declare -A bytes=()
        for size in "${sizes[@]}"; do
            database=$work/sample-$size.sqlite
            kit_csv=$work/kit.csv
            floor_csv=$work/floor.csv
            "$bench" --database "$database" --report "$report" --mode csv-floor \
                --out "$floor_csv" 2>/dev/null >"$work/floor.sql"
            sqlite3 -batch "$database" "SELECT count(*) FROM RATEIO" >/dev/null # warms the cache
            for program in "${programs[@]}"; do : >"$work/$program.ms"; done
            for ((i = 0; i < repeats; i++)); do
                rm -f -- "$kit_csv" "$floor_csv"
                timed "$bench" --database "$database" --report "$report" --mode csv \
                    --out "$kit_csv" >>"$work/kit.ms"
                title=$(sed -n 's/^report="\([^"]*\)".*/\1/p' "$work/out.txt")
                if [[ -n "$compare" ]]; then
                    timed "$compare/bin/ksv-report-bench" --database "$database" --report "$report" \
                        --mode csv --out "$work/compared.csv" >>"$work/compared.ms"
                    cmp -s "$kit_csv" "$work/compared.csv" ||
                        { echo "The compared build's file differs ($title, $size rows)" >&2; exit 1; }
                fi
                timed sqlite3 -csv -batch "$database" <"$work/floor.sql" >>"$work/floor.ms"
            done
            sums="$sums$size rows, $title: $(sha256sum "$kit_csv" | cut -c1-16)"$'\n'
            for program in "${programs[@]}"; do
                read -r low middle high < <(spread <"$work/$program.ms")
                median[$program$size]=$middle
                shown[$program$size]="$low/$middle/$high"
            done
            bytes[kit]=$(stat -c %s "$kit_csv")
            bytes[floor]=$(stat -c %s "$floor_csv")
        done
        bytes[compared]=${bytes[kit]}
        # Each round's own ratio at the larger size, net of the smaller size's medians.
        declare -A rounds=()
        for program in "${programs[@]}"; do
            [[ $program == floor ]] && continue
            rounds[$program]=$(paste -d' ' "$work/$program.ms" "$work/floor.ms" | awk \
                -v a="${median[$program${sizes[0]}]}" -v b="${median[floor${sizes[0]}]}" \
                '{ print ($2 - b > 0 ? ($1 - a) / ($2 - b) : 0) }' | sort -g |
                awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                       printf "%.2f/%.2f/%.2f", v[1], m, v[NR] }')
        done
        for program in "${programs[@]}"; do
            net[$program]=$((median[$program${sizes[1]}] - median[$program${sizes[0]}]))
        done
        for program in "${programs[@]}"; do
            label=$([[ $program == kit ]] && echo "$title" || echo "")
            case $program in
            kit) name=kit ;;
            compared) name=compared ;;
            *) name="sqlite3 -csv" ;;
            esac
            ratio=$([[ $program != floor ]] &&
                awk -v a="${net[$program]}" -v b="${net[floor]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }' ||
                echo "")
            printf '%-48s %-12s %20s %20s %8s %8.1f %6s %16s\n' "$label" "$name" \
                "${shown[$program${sizes[0]}]}" "${shown[$program${sizes[1]}]}" "${net[$program]}" \
                "$(awk -v b="${bytes[$program]}" 'BEGIN { print b / 1048576 }')" "$ratio" \
                "${rounds[$program]:-}"
        done
    done
done
printf '\nLoad at the end: %s\n' "$(load)"
echo "The kit's files (sha256, first 16 digits), each the same under every CPU set:"
sort -u <<<"$sums" | sed '/^$/d'
