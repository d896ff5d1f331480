#!/usr/bin/env bash
# The PDF export against its floor, on the same query and the same rows. For each size, on a
# SQLite sample (ksv-sampledata --rows N --seed 1), "Rateio de Despesas/Receitas por Centro de
# Custo" with the whole sample as its filter:
#   - kit:   ksv-report-bench --mode pdf, the export as the screen runs it (its thread and
#            connection, the rows kept and laid out, then every page painted with "de Y");
#   - kit on one thread: the same with --paint-threads 1 (every page painted on the run's thread,
#            straight into the file, as before the pages were painted in parts);
#   - floor: ksv-report-bench --mode pdf-floor, QSqlQuery and QPainter::drawText on a QPdfWriter
#            painting the same texts on the same pages (bench/PdfFloor.cpp), told Y;
# run in rounds, kit, kit on one thread, floor, KSV_BENCH_REPEATS times, on each CPU set of
# KSV_BENCH_CPUS ("all" runs without taskset). Each run's wall time is the program's own timer
# around the work (query to file closed), peak memory its maximum resident set. The ratio is
# kit / floor of the medians, and the median of the rounds' own ratios (with their least and
# greatest); the same for the kit on one thread, and the two kits' file sizes. The page counts
# must agree, and the texts of the kit, the kit on one thread and the floor are compared on the
# first size of the list (pdftotext, less the time of printing; some minutes for 25,001 pages). "de Y" costs the kit its first pass: --mode layout against --mode query, once.
#
#   bench/pdf.sh     KSV_BUILD_DIR (build), KSV_BENCH_ROWS ("10000 1000000"),
#                    KSV_BENCH_REPEATS (3), KSV_BENCH_CPUS ("all 0,1")
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
sizes=${KSV_BENCH_ROWS:-"10000 1000000"}
repeats=${KSV_BENCH_REPEATS:-3}
cpu_sets=${KSV_BENCH_CPUS:-"all 0,1"}

for tool in /usr/bin/time taskset pdftotext; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool (Debian packages time, util-linux, poppler-utils)" >&2
        exit 1
    }
done
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
generator=$build/bin/ksv-sampledata
bench=$build/bin/ksv-report-bench
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap '[[ "${KSV_BENCH_KEEP:-0}" == 1 ]] || rm -rf -- "$work"' EXIT

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.10g\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
smallest() { sort -g | head -n 1; }
# "least/median/greatest" of the ratios in file $1, two decimals.
spread_of() {
    printf '%s/%s/%s' "$(smallest <"$1" | awk '{ printf "%.2f", $1 }')" \
        "$(median <"$1" | awk '{ printf "%.2f", $1 }')" "$(sort -g "$1" | tail -n 1 | awk '{ printf "%.2f", $1 }')"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Runs the benchmark on CPU set $1 with the rest of the arguments, its output in $work/out.txt;
# prints "ms peak_kib".
run() {
    local cpus=$1
    shift
    local pin=()
    [[ "$cpus" == all ]] || pin=(taskset -c "$cpus")
    /usr/bin/time -v -o "$work/time.log" "${pin[@]}" "$bench" "$@" >"$work/out.txt" \
        2>"$work/err.txt" || {
        cat "$work/err.txt" "$work/out.txt" >&2
        return 1
    }
    echo "$(field ms <"$work/out.txt") $(awk -F: '/Maximum resident set size/ { print $2 + 0 }' "$work/time.log")"
}

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "Qt $(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null | cut -d+ -f1 || echo '?')," \
    "build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt"), load $(load)"
printf '%-9s %-7s %6s %17s %17s %17s %10s %16s %16s %18s %9s %13s\n' rows cpus pages \
    "kit ms min/med" "1 thread min/med" "floor ms min/med" "ratio med" "rounds min/med/max" \
    "1 thread rounds" "MiB kit/1 thr/floor" "pages/s" "file kit/1 thr"

read -ra size_list <<<"$sizes"
for rows in "${size_list[@]}"; do
    file=$work/bench-$rows.sqlite
    "$generator" --rows "$rows" --seed 1 --sqlite "$file" >/dev/null
    common=(--database "$file" --report 0)
    # The page count the floor prints, and a first run of each to warm the page cache.
    "$bench" "${common[@]}" --mode pdf --out "$work/kit.pdf" >"$work/out.txt" 2>/dev/null
    pages=$(field pages <"$work/out.txt")
    outline=$(field outline_ms <"$work/out.txt")
    "$bench" "${common[@]}" --mode pdf --paint-threads 1 --out "$work/one.pdf" >/dev/null 2>&1
    "$bench" "${common[@]}" --mode pdf-floor --pages "$pages" --out "$work/floor.pdf" \
        >"$work/out.txt" 2>/dev/null || {
        echo "The floor made $(field pages <"$work/out.txt") pages, the kit $pages" >&2
        exit 1
    }
    if [[ "$rows" == "${size_list[0]}" ]]; then
        for other in one floor; do
            if ! cmp -s <(pdftotext -layout "$work/kit.pdf" - | grep -v 'Emitido em') \
                <(pdftotext -layout "$work/$other.pdf" - | grep -v 'Emitido em'); then
                echo "The kit's and the $other's texts differ at $rows rows" >&2
                exit 1
            fi
        done
    fi
    for cpus in $cpu_sets; do
        : >"$work/kit"
        : >"$work/one"
        : >"$work/floor"
        : >"$work/pairs"
        : >"$work/onepairs"
        for ((i = 0; i < repeats; i++)); do
            run "$cpus" "${common[@]}" --mode pdf --out "$work/kit.pdf" >>"$work/kit"
            [[ "$(field pages <"$work/out.txt")" == "$pages" ]] || {
                echo "The kit's page count changed" >&2
                exit 1
            }
            run "$cpus" "${common[@]}" --mode pdf --paint-threads 1 --out "$work/one.pdf" \
                >>"$work/one"
            run "$cpus" "${common[@]}" --mode pdf-floor --pages "$pages" \
                --out "$work/floor.pdf" >>"$work/floor"
            paste -d' ' <(tail -n 1 "$work/kit") <(tail -n 1 "$work/floor") |
                awk '{ printf "%.4f\n", $1 / $3 }' >>"$work/pairs"
            paste -d' ' <(tail -n 1 "$work/one") <(tail -n 1 "$work/floor") |
                awk '{ printf "%.4f\n", $1 / $3 }' >>"$work/onepairs"
        done
        kit_min=$(cut -d' ' -f1 "$work/kit" | smallest)
        kit_med=$(cut -d' ' -f1 "$work/kit" | median)
        floor_min=$(cut -d' ' -f1 "$work/floor" | smallest)
        floor_med=$(cut -d' ' -f1 "$work/floor" | median)
        one_min=$(cut -d' ' -f1 "$work/one" | smallest)
        one_med=$(cut -d' ' -f1 "$work/one" | median)
        kit_peak=$(cut -d' ' -f2 "$work/kit" | sort -g | tail -n 1)
        one_peak=$(cut -d' ' -f2 "$work/one" | sort -g | tail -n 1)
        floor_peak=$(cut -d' ' -f2 "$work/floor" | sort -g | tail -n 1)
        printf '%-9s %-7s %6s %17s %17s %17s %10s %16s %16s %18s %9s %13s\n' "$rows" "$cpus" \
            "$pages" "$kit_min/$kit_med" "$one_min/$one_med" "$floor_min/$floor_med" \
            "$(ratio "$kit_med" "$floor_med")" "$(spread_of "$work/pairs")" \
            "$(spread_of "$work/onepairs")" \
            "$(mib "$kit_peak")/$(mib "$one_peak")/$(mib "$floor_peak")" \
            "$(awk -v p="$pages" -v m="$kit_med" 'BEGIN { printf "%.0f", p * 1000 / m }')" \
            "$(ratio "$(stat -c %s "$work/kit.pdf")" "$(stat -c %s "$work/one.pdf")")"
        echo "  files: kit $(stat -c %s "$work/kit.pdf") bytes, one thread $(stat -c %s "$work/one.pdf"), load $(load)"
    done
    query=$(run all "${common[@]}" --mode query | cut -d' ' -f1)
    layout=$(run all "${common[@]}" --mode layout | cut -d' ' -f1)
    reread=$(field reread_ms <"$work/out.txt")
    echo "  bookmarks at $rows rows: an outline of one a page ($pages) appended to the file on its own" \
        "$outline ms"
    echo "  \"de Y\" at $rows rows: query alone $query ms, query with the rows kept and laid out" \
        "$layout ms, the kept rows read again $reread ms (load $(load))"
    rm -f -- "$file" "$work/kit.pdf" "$work/one.pdf" "$work/floor.pdf"
done
echo "Load at the end: $(load)"
