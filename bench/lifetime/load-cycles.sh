#!/usr/bin/env bash
# The load/unload benchmark, in a RelWithDebInfo build:
#   - the module's first load and unload in a fresh process, through the loader's dlopen of the
#     module file as ksv-host does it (ksv-module-load-bench, linked as ksv-host is, not with the
#     module), against dlopen and dlclose of the same file in the same kind of process; the two
#     started in turn, FRESH processes each (KSV_BENCH_FRESH, default 30), min / median / p95;
#   - the time of one load/unload cycle of PKG_KSV71400 in one process (alone, and with its screen
#     opened, filled and closed in between) and the heap and resident set after the last cycle
#     against after the tenth (ksv-load-cycle-bench, run twice: Qt's pixmap cache off, what the
#     packages keep, and on, what a host also holds).
#
#   bench/lifetime/load-cycles.sh [CYCLES]     CYCLES default 1000; KSV_BUILD_DIR default build
#
# Nothing here runs under ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
cycles=${1:-1000}

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
fresh=${KSV_BENCH_FRESH:-30}
cmake --build "$build" -j 4 --target ksv-load-cycle-bench ksv-module-load-bench >/dev/null
echo "machine: $(nproc) CPUs,$(sed -n 's/^model name[[:space:]]*://p' /proc/cpuinfo | head -n 1)"
echo "build: $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# "min median p95" of the numbers on standard input, one per line (nearest rank).
stats() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "0 0 0"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        r = int(0.95 * NR); if (r < 0.95 * NR) r++
        printf "%.3f %.3f %.3f\n", v[1], m, v[r] }'
}
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }

for ((i = 0; i < fresh; i++)); do
    "$build/bin/ksv-module-load-bench" >>"$work/loader.txt"
    "$build/bin/ksv-module-load-bench" --floor >>"$work/floor.txt"
done
echo "first load and unload in a fresh process, $fresh processes each (ms: min, median, p95):"
printf '  %-52s %8s %8s %8s\n' "" min median p95
row() { printf '  %-52s %8.3f %8.3f %8.3f\n' "$1" $(field "$2" <"$3" | stats); }
row "loader: first load (maps the module file)" first_load_ms "$work/loader.txt"
row "loader: first unload" first_unload_ms "$work/loader.txt"
row "loader: load again (the file stays mapped)" later_load_ms "$work/loader.txt"
row "loader: unload again" later_unload_ms "$work/loader.txt"
row "floor: dlopen of the module file" first_load_ms "$work/floor.txt"
row "floor: dlclose" first_unload_ms "$work/floor.txt"
echo
"$build/bin/ksv-load-cycle-bench" --cycles "$cycles"
"$build/bin/ksv-load-cycle-bench" --cycles "$cycles" --keep-pixmap-cache
