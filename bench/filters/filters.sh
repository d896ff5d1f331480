#!/usr/bin/env bash
# The saved filters' benchmark: a sample database, 500 filters of ANA's saved in it, and the
# Filtros menu's opening (the list read and its actions made) and a filter applied to the real
# screen ("Mês passado", two companies chosen through the lookup) timed on the real module
# (ksv-filters-bench), beside the floor of the list's plain query. Budget: 50 ms for the menu's
# opening and the applying together, at their 95th percentiles. It runs once on every CPU and
# once under taskset -c 0,1 (two cores).
#
#   bench/filters/filters.sh      KSV_BUILD_DIR (default build), KSV_BENCH_REPETITIONS (default 30)
#
# Nothing here runs under ctest. The data goes to a temporary folder, removed at the end.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
repetitions=${KSV_BENCH_REPETITIONS:-30}

command -v taskset >/dev/null || { echo "Missing taskset (Debian package util-linux)" >&2; exit 1; }
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-filters-bench PKG_KSV71400 >/dev/null

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1);" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg) (other work shares the machine)"
export QT_QPA_PLATFORM=offscreen
for cores in all 0,1; do
    database=$work/filters-$cores.sqlite
    "$build/bin/ksv-sampledata" --rows 1000 --seed 1 --sqlite "$database" >/dev/null
    bench=("$build/bin/ksv-filters-bench" --database "$database" --repetitions "$repetitions")
    if [[ $cores == all ]]; then
        echo "== every CPU"
        "${bench[@]}" 2>/dev/null
    else
        echo "== taskset -c $cores"
        taskset -c "$cores" "${bench[@]}" 2>/dev/null
    fi
done
