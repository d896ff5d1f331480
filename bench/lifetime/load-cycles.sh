#!/usr/bin/env bash
# The load/unload benchmark: the time of one load/unload cycle of PKG_KSV71400 (alone, and with
# its screen opened, filled and closed in between) and the heap and resident set after the last
# cycle against after the tenth, in a RelWithDebInfo build.
#
#   bench/lifetime/load-cycles.sh [CYCLES]     CYCLES default 1000; KSV_BUILD_DIR default build
#
# Runs twice: Qt's pixmap cache off (what the packages keep) and on (what a host also holds).
# Nothing here runs under ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
cycles=${1:-1000}

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-load-cycle-bench >/dev/null
echo "machine: $(nproc) CPUs,$(sed -n 's/^model name[[:space:]]*://p' /proc/cpuinfo | head -n 1)"
echo "build: $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
export QT_QPA_PLATFORM=offscreen
"$build/bin/ksv-load-cycle-bench" --cycles "$cycles"
"$build/bin/ksv-load-cycle-bench" --cycles "$cycles" --keep-pixmap-cache
