#!/usr/bin/env bash
# The lookup benchmark: a sample database of 100 companies (all seen by the operator ANA) and
# 10,000 cost centres, and the screen's company and cost-centre lookups timed on the real module
# (ksv-lookup-bench): click to the dialog listing every row and idle, and each typed key, beside
# the floor of the same SQL through a plain QSqlQuery and the sqlite3 shell. It runs once on every
# CPU and once under taskset -c 0,1 (two cores).
#
#   bench/lookup/lookup.sh      KSV_BUILD_DIR (default build), KSV_BENCH_REPETITIONS (default 30)
#
# Nothing here runs under ctest. The data goes to a temporary folder, removed at the end.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
repetitions=${KSV_BENCH_REPETITIONS:-30}

for tool in sqlite3 taskset; do
    command -v "$tool" >/dev/null || { echo "Missing $tool (Debian packages sqlite3, util-linux)" >&2; exit 1; }
done
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-lookup-bench PKG_KSV71400 >/dev/null

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
database=$work/lookup.sqlite
"$build/bin/ksv-sampledata" --rows 10000 --seed 1 --companies 100 --cost-centres 10000 \
    --sqlite "$database" >/dev/null

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo);" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg) (other work shares the machine)"
echo "sqlite3 $(sqlite3 --version | cut -d' ' -f1)"
echo
bench=("$build/bin/ksv-lookup-bench" --database "$database" --repetitions "$repetitions")
export QT_QPA_PLATFORM=offscreen
echo "== every CPU"
"${bench[@]}" 2>/dev/null
echo "== taskset -c 0,1"
taskset -c 0,1 "${bench[@]}" 2>/dev/null
