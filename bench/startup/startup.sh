#!/usr/bin/env bash
# The start-up, IniProc and host-memory benchmarks. Each figure is printed beside its floor:
#   - start-up: ksv-host, from its start to the screen of PKG_KSV71400 shown and the event loop
#     idle, then quit (--open PKG_KSV71400 --quit-when-idle), against ksv-bare-mdi, a bare Qt
#     program with an MDI frame and one empty child (budget: 1.15 times), and against
#     ksv-bare-mdi --widgets, the same frame holding the screen's widgets made by plain Qt code
#     (the same work without the toolkit); hyperfine, on the offscreen platform, on all CPUs and
#     under taskset -c 0,1, and on an X server (Xvfb) when there is one;
#   - the password hashing of the sign-in, on its own (the start-up signs in with a hash of the
#     cheapest limits, see below);
#   - IniProc in process (ksv-iniproc-bench): the first call, one per fresh process (budget
#     30 ms), against the same widgets made by plain Qt code; later calls (budget 1 ms), median
#     and 95th percentile, against a plain MDI child shown and activated alike;
#   - memory: the host with the screen open against the bare program, peak (/usr/bin/time -v)
#     and resident once idle (VmRSS), budget: the bare program's + 30 MiB; and the peak of a
#     sign-in whose hash has the real limits (the check's own working memory).
#
#   bench/startup/startup.sh      KSV_BUILD_DIR (default build), KSV_BENCH_RUNS (30),
#                                 KSV_BENCH_FIRST_RUNS (20), KSV_BENCH_LATER_CALLS (500),
#                                 KSV_BENCH_XVFB (1: also on Xvfb when installed)
#
# The operator of the benchmark's own sample database gets a random password whose argon2id hash
# has libsodium's cheapest limits: a hash text carries its limits, so ksv-host's ordinary check
# is then fast, and the start-up figure is that of the host, not of the hashing (which is slow on
# purpose and timed apart). Nothing here runs under ctest; the data goes to a temporary folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
runs=${KSV_BENCH_RUNS:-30}
first_runs=${KSV_BENCH_FIRST_RUNS:-20}
later_calls=${KSV_BENCH_LATER_CALLS:-500}
use_xvfb=${KSV_BENCH_XVFB:-1}
startup_budget=1.15
memory_budget_mib=30

for tool in hyperfine /usr/bin/time taskset; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool (Debian packages hyperfine, time, util-linux)" >&2
        exit 1
    }
done
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-host ksv-bare-mdi ksv-iniproc-bench \
    ksv-startup-password ksv-sampledata PKG_KSV71400 >/dev/null
bin=$build/bin

# shellcheck source=../../tests/support/xserver.sh
source "$root/tests/support/xserver.sh"
work=$(mktemp -d)
cleanup() {
    xserver_stop
    rm -rf -- "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The sample database, its operator ANA signed in with a random password of the cheapest hash.
database=$work/sample.sqlite
"$bin/ksv-sampledata" --rows 10000 --seed 1 --sqlite "$database" >/dev/null
KSV_PASSWORD=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
export KSV_PASSWORD
"$bin/ksv-startup-password" --sqlite "$database" --cheap ANA
settings=$work/ksv-host.ini
printf '[database]\nkind=sqlite\npath=%s\n[reports]\ndirectory=%s\n[packages]\ndirectory=%s\n' \
    "$database" "$root/reports" "$bin" >"$settings"
widgets=$work/widgets.json
"$bin/ksv-iniproc-bench" --database "$database" --describe "$widgets" >/dev/null 2>&1

host=("$bin/ksv-host" --config "$settings" --operator ANA --branch 0001 --open PKG_KSV71400)
bare=("$bin/ksv-bare-mdi")
same=("$bin/ksv-bare-mdi" --widgets "$widgets")
"${host[@]}" --quit-when-idle 2>/dev/null || {
    echo "ksv-host did not start and close (check: ${host[*]} --quit-when-idle)" >&2
    exit 1
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# "min median p95" of the numbers on standard input, one per line (nearest rank).
stats() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "0 0 0"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        r = int(0.95 * NR); if (r < 0.95 * NR) r++
        printf "%.3f %.3f %.3f\n", v[1], m, v[r] }'
}
# The value of key $1 in a line of key=value pairs on standard input.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }
command_line() { printf '%q ' "$@"; }

qt_version=$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null | cut -d+ -f1 || echo '?')
echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "load $(cut -d' ' -f1-3 /proc/loadavg); Qt $qt_version;" \
    "build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"

# Start-up on the platform of the environment: hyperfine, $runs runs each after 5 warm-ups;
# prints min and median in ms and the ratios to both floors. $@: a prefix (taskset -c 0,1).
startup() {
    local csv=$work/startup.csv
    hyperfine -N -w 5 -r "$runs" --style none --export-csv "$csv" \
        -n bare "$(command_line "$@" "${bare[@]}")" \
        -n same "$(command_line "$@" "${same[@]}")" \
        -n host "$(command_line "$@" "${host[@]}" --quit-when-idle)" >/dev/null 2>&1
    awk -F, -v budget="$startup_budget" 'NR > 1 {
            min[$1] = $7 * 1000; med[$1] = $4 * 1000 }
        END {
            printf "  %-44s %8.1f %8.1f\n", "ksv-bare-mdi (empty child)", min["bare"], med["bare"]
            printf "  %-44s %8.1f %8.1f\n", "ksv-bare-mdi --widgets (same widgets)", min["same"], med["same"]
            printf "  %-44s %8.1f %8.1f\n", "ksv-host --open PKG_KSV71400", min["host"], med["host"]
            printf "  ksv-host / bare: %.2f (min) %.2f (median), budget %s\n",
                min["host"] / min["bare"], med["host"] / med["bare"], budget
            printf "  ksv-host / same widgets: %.2f (min) %.2f (median)\n",
                min["host"] / min["same"], med["host"] / med["same"] }' "$csv"
}

echo
echo "Start-up to the screen shown and idle, then quit ($runs runs each; ms: min, median)"
echo "offscreen, all CPUs:"
startup
echo "offscreen, taskset -c 0,1:"
startup taskset -c 0,1
if [[ "$use_xvfb" == 1 ]] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    xserver_start "$work" 1280x1024x24
    echo "Xvfb $DISPLAY (platform xcb), all CPUs:"
    QT_QPA_PLATFORM=xcb startup
    xserver_stop
    unset DISPLAY
fi

echo
echo "Sign-in hashing on its own (argon2id, the sign-in's limits) against libsodium called directly:"
"$bin/ksv-startup-password" --time 5 | sed 's/^/  /'

# IniProc's first call, $first_runs fresh processes; $@: a prefix (taskset -c 0,1).
first_call() {
    local out=$work/first.txt floor=$work/floor.txt i
    : >"$out"
    : >"$floor"
    for ((i = 0; i < first_runs; i++)); do
        "$@" "$bin/ksv-iniproc-bench" --database "$database" --first 2>/dev/null >>"$out"
        "$@" "$bin/ksv-iniproc-bench" --database "$database" --floor-first "$widgets" \
            2>/dev/null >>"$floor"
    done
    local call idle build fidle load
    read -r -a call <<<"$(field iniproc_ms <"$out" | stats)"
    read -r -a idle <<<"$(field to_idle_ms <"$out" | stats)"
    read -r -a load <<<"$(field module_load_ms <"$out" | stats)"
    read -r -a build <<<"$(field build_ms <"$floor" | stats)"
    read -r -a fidle <<<"$(field to_idle_ms <"$floor" | stats)"
    printf '  %-40s %8s %8s %8s\n' "" min median p95
    printf '  %-40s %8.2f %8.2f %8.2f\n' "module loading (before the call)" "${load[@]}"
    printf '  %-40s %8.2f %8.2f %8.2f\n' "IniProc, first call" "${call[@]}"
    printf '  %-40s %8.2f %8.2f %8.2f\n' "floor: the same widgets by plain Qt" "${build[@]}"
    printf '  %-40s %8.2f %8.2f %8.2f\n' "then to idle (painted)" "${idle[@]}"
    printf '  %-40s %8.2f %8.2f %8.2f\n' "floor: then to idle (painted)" "${fidle[@]}"
    echo "  IniProc / floor: $(ratio "${call[1]}" "${build[1]}") (median); budget 30 ms," \
        "p95 $(awk -v p="${call[2]}" 'BEGIN { print (p <= 30 ? "within" : "OVER") }')"
}

echo
echo "IniProc, first call: one per fresh process, $first_runs processes (ms)"
echo "all CPUs:"
first_call
echo "taskset -c 0,1:"
first_call taskset -c 0,1

echo
echo "IniProc, later calls: $later_calls each in one process (ms; budget 1 ms)"
echo "all CPUs:"
"$bin/ksv-iniproc-bench" --database "$database" --later "$later_calls" 2>/dev/null | sed 's/^/  /'
echo "taskset -c 0,1:"
taskset -c 0,1 "$bin/ksv-iniproc-bench" --database "$database" --later "$later_calls" \
    2>/dev/null | sed 's/^/  /'

# Peak resident set in KiB of the command, median of 5 runs.
peak_kib() {
    local i
    for ((i = 0; i < 5; i++)); do
        /usr/bin/time -v -o "$work/time.log" "$@" >/dev/null 2>&1
        awk -F: '/Maximum resident set size/ { print $2 + 0 }' "$work/time.log"
    done | stats | cut -d' ' -f2
}
# VmRSS in KiB of the program started in the background, 2 s after its start (long idle by
# then); the program is ended after.
idle_kib() {
    "$@" >/dev/null 2>&1 &
    local pid=$! kib
    sleep 2
    kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$kib"
}

echo
echo "Memory, offscreen (MiB; budget: the bare program's + $memory_budget_mib MiB)"
bare_peak=$(peak_kib "${bare[@]}")
same_peak=$(peak_kib "${same[@]}")
host_peak=$(peak_kib "${host[@]}" --quit-when-idle)
# The same with a hash of the sign-in's limits (a copy of the database): the check's own memory.
cp "$database" "$work/real.sqlite"
sed "s#^path=.*#path=$work/real.sqlite#" "$settings" >"$work/real.ini"
KSV_NEW_PASSWORD=$KSV_PASSWORD "$bin/ksv-host" --config "$work/real.ini" --set-password ANA >/dev/null
real_peak=$(peak_kib "$bin/ksv-host" --config "$work/real.ini" --operator ANA --branch 0001 \
    --open PKG_KSV71400 --quit-when-idle)
bare_idle=$(idle_kib "${bare[@]}" --stay)
host_idle=$(idle_kib "${host[@]}")
awk -v bp="$bare_peak" -v sp="$same_peak" -v hp="$host_peak" -v bi="$bare_idle" -v hi="$host_idle" \
    -v rp="$real_peak" -v budget="$memory_budget_mib" 'BEGIN {
    printf "  %-44s %8s %8s\n", "", "peak", "idle"
    printf "  %-44s %8.1f %8.1f\n", "ksv-bare-mdi (empty child)", bp / 1024, bi / 1024
    printf "  %-44s %8.1f %8s\n", "ksv-bare-mdi --widgets (same widgets)", sp / 1024, "-"
    printf "  %-44s %8.1f %8.1f\n", "ksv-host, the screen open", hp / 1024, hi / 1024
    printf "  %-44s %8.1f %8s\n", "ksv-host, signed in with the real limits", rp / 1024, "-"
    printf "  ksv-host - bare: %+.1f MiB peak, %+.1f MiB idle; budget +%d MiB: %s\n",
        (hp - bp) / 1024, (hi - bi) / 1024, budget,
        ((hp - bp) / 1024 <= budget && (hi - bi) / 1024 <= budget) ? "within" : "OVER" }'
