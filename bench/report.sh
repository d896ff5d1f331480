#!/usr/bin/env bash
# The report benchmark. For each report of KSV714, with the whole sample as its filter:
#   - the query phase through the reporting kit (rows read and dropped), on SQLite against the
#     sqlite3 shell and on Firebird against isql-fb, each floor running the same SQL with the same
#     values and timing the statement itself (best and median of KSV_BENCH_REPEATS runs each, and
#     the kit's time over the floor's);
#   - the peak memory (maximum resident set, /usr/bin/time -v) of every kit run, and how much
#     more the largest size takes than the smallest.
#
#   bench/report.sh     KSV_BUILD_DIR (default build), KSV_BENCH_ROWS ("10000 1000000"),
#                       KSV_BENCH_FB_ROWS (default KSV_BENCH_ROWS; "none" skips Firebird),
#                       KSV_BENCH_REPEATS (5)
#
# The PDF export against its floor is bench/pdf.sh.
#
# Firebird runs on a private server on 127.0.0.1 (tools/firebird/start-server.sh) in the
# temporary folder, with a password made for it. Nothing here runs under ctest. The data goes to
# a temporary folder, removed at the end unless KSV_BENCH_KEEP=1.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
sizes=${KSV_BENCH_ROWS:-"10000 1000000"}
fb_sizes=${KSV_BENCH_FB_ROWS:-$sizes}
repeats=${KSV_BENCH_REPEATS:-5}
[[ "$fb_sizes" == none ]] && fb_sizes=

for tool in sqlite3 /usr/bin/time taskset; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool (Debian packages sqlite3, time, util-linux)" >&2
        exit 1
    }
done
if [[ -n "$fb_sizes" ]] && ! command -v isql-fb >/dev/null; then
    echo "Missing isql-fb (Debian package firebird3.0-utils); KSV_BENCH_FB_ROWS=none skips it" >&2
    exit 1
fi
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
generator=$build/bin/ksv-sampledata
bench=$build/bin/ksv-report-bench
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
fb_run=$work/firebird
cleanup() {
    if [[ -d "$fb_run" ]]; then
        "$root/tools/firebird/stop-server.sh" "$fb_run" || true
    fi
    [[ "${KSV_BENCH_KEEP:-0}" == 1 ]] || rm -rf -- "$work"
}
trap cleanup EXIT

now_ms() { date +%s%3N; }

# The value of key $1 in a line of key=value pairs on standard input.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }

# Runs the command under /usr/bin/time -v, its output to $work/out.txt; keeps the largest
# maximum resident set so far, in KiB, in $work/peak.
measured() {
    local log=$work/time.log
    /usr/bin/time -v -o "$log" "$@" >"$work/out.txt" 2>"$work/err.txt" || {
        cat "$work/err.txt" >&2
        return 1
    }
    local kib
    kib=$(awk -F: '/Maximum resident set size/ { print $2 + 0 }' "$log")
    [[ ! -s "$work/peak" || "$kib" -gt "$(<"$work/peak")" ]] && echo "$kib" >"$work/peak"
    return 0
}

# "best median" of the numbers on standard input, one per line: the best is the smallest, or with
# -r (a rate) the largest.
best_median() {
    sort -g ${1:+"$1"} | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.10g %.10g\n", v[1], m }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

# The kit's query phase, $repeats times: "best median" in ms, less the opening of the run's own
# connection (timed apart, into $work/opening); rows and title from the last run.
kit_query() {
    local i ms opening
    : >"$work/peak"
    : >"$work/opening"
    for ((i = 0; i < repeats; i++)); do
        measured "$bench" "$@" --mode query
        ms=$(field ms <"$work/out.txt")
        opening=$(field open_ms <"$work/out.txt")
        echo "$opening" >>"$work/opening"
        echo $((ms - opening))
    done | best_median
}

# The floor, $repeats times: "best median" in ms of the statement as the program times it.
sqlite3_floor() {
    local i
    for ((i = 0; i < repeats; i++)); do
        sqlite3 -batch "$1" <"$2" | awk '/^Run Time: real/ { printf "%d\n", $4 * 1000 + 0.5 }'
    done | best_median
}
isql_floor() {
    local i
    for ((i = 0; i < repeats; i++)); do
        isql-fb -q -ch UTF8 -i "$2" "$1" 2>&1 | awk -F'= ' '/^Elapsed time/ { printf "%d\n", $2 * 1000 + 0.5 }'
    done | best_median
}

declare -A peak_query
header() {
    printf '\n%s\n' "$1"
    printf '%-10s %-48s %13s %13s %11s %8s %9s %8s\n' rows report "kit best/med" "$2 best/med" \
        "ratio b/m" "rows" "peak MiB" "open ms"
}
# One line of the query table: rows, dialect key, kit and floor "best median".
query_line() {
    local rows=$1 key=$2 kit=$3 floor=$4
    local title count peak
    title=$(sed -n 's/^report="\([^"]*\)".*/\1/p' "$work/out.txt")
    count=$(field rows <"$work/out.txt")
    peak=$(mib "$(<"$work/peak")")
    [[ -z "${peak_query[$key$rows]:-}" || "$peak" -gt "${peak_query[$key$rows]}" ]] &&
        peak_query[$key$rows]=$peak
    read -r kb km <<<"$kit"
    read -r fb fm <<<"$floor"
    printf '%-10s %-48s %13s %13s %11s %8s %9s %8s\n' "$rows" "$title" "$kb/$km" "$fb/$fm" \
        "$(ratio "$kb" "$fb")/$(ratio "$km" "$fm")" "$count" "$peak" \
        "$(best_median <"$work/opening" | cut -d' ' -f2)"
}

qt_version=$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null | cut -d+ -f1 || echo '?')
echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Qt $qt_version, SQLite $(sqlite3 --version | cut -d' ' -f1)$(
    [[ -n "$fb_sizes" ]] && isql-fb -z -q </dev/null 2>&1 | sed -n 's/^ISQL Version: \(.*\)/, Firebird \1/p' | head -n 1
), build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
echo "Query phase: best and median of $repeats runs, in ms; ratio = kit / floor (best/median)."
echo "The kit's time leaves out the opening of its own connection (median in the last column), as"
echo "the floors' timers leave out theirs; peak memory is the largest of the kit's runs."

declare -A generated
header "SQLite: the kit against sqlite3 -batch (.timer on, output to /dev/null)" sqlite3
for rows in $sizes; do
    file=$work/bench-$rows.sqlite
    start=$(now_ms)
    "$generator" --rows "$rows" --seed 1 --sqlite "$file" >/dev/null
    generated[$rows]="$(($(now_ms) - start)) ms, $(du -m "$file" | cut -f1) MiB file"
    for report in 0 1 2; do
        script=$work/report-$report.sql
        "$bench" --database "$file" --report "$report" --mode floor 2>/dev/null >"$script"
        sqlite3 -batch "$file" <"$script" >/dev/null # warms the page cache for both
        kit=$(kit_query --database "$file" --report "$report")
        floor=$(sqlite3_floor "$file" "$script")
        query_line "$rows" sqlite "$kit" "$floor"
    done
done

if [[ -n "$fb_sizes" ]]; then
    header "Firebird: the kit against isql-fb -ch UTF8 (SET STATS, output to /dev/null), private server on 127.0.0.1" isql-fb
    for rows in $fb_sizes; do
        # A fresh database with the schema on the running server (started by the first call).
        "$root/tools/firebird/start-server.sh" "$fb_run" >/dev/null
        host=$(sed -n 's/^host=//p' "$fb_run/connection")
        port=$(sed -n 's/^port=//p' "$fb_run/connection")
        database=$(sed -n 's/^database=//p' "$fb_run/connection")
        KSV_DB_PASSWORD=$(sed -n 's/^password=//p' "$fb_run/connection")
        export KSV_DB_PASSWORD ISC_USER=SYSDBA ISC_PASSWORD=$KSV_DB_PASSWORD
        start=$(now_ms)
        "$generator" --rows "$rows" --seed 1 --firebird "$host:$port$database" >/dev/null
        generated[fb$rows]="$(($(now_ms) - start)) ms"
        for report in 0 1 2; do
            script=$work/report-$report.isql
            "$bench" --firebird "$host:$port$database" --report "$report" --mode floor \
                2>/dev/null >"$script"
            isql-fb -q -ch UTF8 -i "$script" "$host/$port:$database" >/dev/null 2>&1 # warms
            kit=$(kit_query --firebird "$host:$port$database" --report "$report")
            floor=$(isql_floor "$host/$port:$database" "$script")
            query_line "$rows" firebird "$kit" "$floor"
        done
    done
    unset KSV_DB_PASSWORD ISC_PASSWORD
fi

echo
read -ra size_list <<<"$sizes"
smallest=${size_list[0]}
largest=${size_list[-1]}
for key in sqlite firebird; do
    [[ -n "${peak_query[$key$largest]:-}" && -n "${peak_query[$key$smallest]:-}" ]] || continue
    echo "Peak memory, query phase on $key: $smallest rows ${peak_query[$key$smallest]} MiB," \
        "$largest rows ${peak_query[$key$largest]} MiB:" \
        "$((peak_query[$key$largest] - peak_query[$key$smallest])) MiB more (budget 50)"
done
for rows in $sizes; do
    echo "Generation, SQLite, $rows rows: ${generated[$rows]}"
done
for rows in $fb_sizes; do
    echo "Generation, Firebird, $rows rows: ${generated[fb$rows]}"
done
