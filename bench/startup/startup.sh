#!/usr/bin/env bash
# The start-up, IniProc and host-memory benchmarks. Each figure is printed beside its floor:
#   - start-up: ksv-host, from its start to the screen of PKG_KSV71400 shown and the event loop
#     idle, then quit (--open PKG_KSV71400 --quit-when-idle), signed in as the operator ANA whose
#     password hash has the sign-in's real limits (argon2id, 64 MiB, what users get: the
#     headline), and again with a hash of libsodium's cheapest limits (labelled "cheap hash");
#     against ksv-bare-mdi, a bare Qt program with an MDI frame and one empty child, against
#     ksv-bare-mdi --widgets, the same frame holding the screen's widgets made by plain Qt code,
#     and against the hashing alone (one crypto_pwhash_str_verify of the same limits, in process).
#     Budget, real hash: the hashing's own time + 1.3 times the bare program, peak memory within
#     the bare program's + the hashing's 64 MiB + 15 MiB; cheap hash: 1.3 times the bare program.
#     ksv-startup-rounds starts the programs in turn, round after round (A B C D, D C B A, ...),
#     on the offscreen platform on all CPUs and under taskset -c 4,5 (two cores), and on an X
#     server (Xvfb) when there is one; min, median, 95th percentile and worst of each;
#   - the password hashing of the sign-in, ksv-host's own against libsodium called directly;
#   - IniProc in process (ksv-iniproc-bench): the first call, one per fresh process (budget
#     30 ms), against the same widgets made by plain Qt code; later calls (budget 1 ms), median
#     and 95th percentile, against a plain MDI child shown and activated alike;
#   - memory once idle (VmRSS), the host with the screen open against the bare program.
#
#   bench/startup/startup.sh      KSV_BUILD_DIR (default build), KSV_BENCH_RUNS (30 rounds),
#                                 KSV_BENCH_FIRST_RUNS (20), KSV_BENCH_LATER_CALLS (500),
#                                 KSV_BENCH_XVFB (1: also on Xvfb when installed),
#                                 KSV_BENCH_COMPARE_BUILD (another build folder whose ksv-host
#                                 joins the rounds, e.g. one of an earlier commit, with the
#                                 report definitions of that build: FOLDER/reports)
#
# Nothing here runs under ctest; the data goes to a temporary folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
runs=${KSV_BENCH_RUNS:-30}
first_runs=${KSV_BENCH_FIRST_RUNS:-20}
later_calls=${KSV_BENCH_LATER_CALLS:-500}
use_xvfb=${KSV_BENCH_XVFB:-1}
compare=${KSV_BENCH_COMPARE_BUILD:-}
startup_budget=1.3
hash_mib=64
extra_mib_budget=15
memory_budget_mib=30

for tool in /usr/bin/time taskset; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool (Debian packages time, util-linux)" >&2
        exit 1
    }
done
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-host ksv-bare-mdi ksv-iniproc-bench \
    ksv-startup-password ksv-startup-rounds ksv-sampledata PKG_KSV71400 >/dev/null
bin=$build/bin

# shellcheck source=../../support/xserver.sh
source "$root/support/xserver.sh"
work=$(mktemp -d)
cleanup() {
    xserver_stop
    rm -rf -- "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The sample database; its operator ANA gets a random password, hashed with the sign-in's own
# limits by ksv-host --set-password (real.sqlite) and with the cheapest ones (cheap.sqlite).
"$bin/ksv-sampledata" --rows 10000 --seed 1 --sqlite "$work/real.sqlite" >/dev/null
cp "$work/real.sqlite" "$work/cheap.sqlite"
KSV_PASSWORD=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
export KSV_PASSWORD
# settings FILE DATABASE PACKAGES [REPORTS]
settings() {
    printf '[database]\nkind=sqlite\npath=%s\n[reports]\ndirectory=%s\n[packages]\ndirectory=%s\n' \
        "$2" "${4:-$root/reports}" "$3" >"$1"
}
settings "$work/real.ini" "$work/real.sqlite" "$bin"
settings "$work/cheap.ini" "$work/cheap.sqlite" "$bin"
KSV_NEW_PASSWORD=$KSV_PASSWORD "$bin/ksv-host" --config "$work/real.ini" --set-password ANA \
    >/dev/null
"$bin/ksv-startup-password" --sqlite "$work/cheap.sqlite" --cheap ANA
widgets=$work/widgets.json
"$bin/ksv-iniproc-bench" --database "$work/cheap.sqlite" --describe "$widgets" >/dev/null 2>&1

host_args=(--operator ANA --branch 0001 --open PKG_KSV71400 --quit-when-idle)
tab=$'\t'
join_tabs() {
    local IFS=$tab
    echo "$*"
}
programs=$work/programs.tsv
{
    join_tabs bare "$bin/ksv-bare-mdi"
    join_tabs same "$bin/ksv-bare-mdi" --widgets "$widgets"
    join_tabs real "$bin/ksv-host" --config "$work/real.ini" "${host_args[@]}"
    join_tabs cheap "$bin/ksv-host" --config "$work/cheap.ini" "${host_args[@]}"
    if [[ -n "$compare" ]]; then
        # Its own copy of the report definitions: an older build may not read today's.
        settings "$work/compare.ini" "$work/real.sqlite" "$compare/bin" "$compare/reports"
        join_tabs compare "$compare/bin/ksv-host" --config "$work/compare.ini" "${host_args[@]}"
    fi
} >"$programs"
# Each host once, so that one which cannot start and close (a message box waiting for someone)
# stops the script here rather than the rounds.
check_host() {
    timeout 60 "$@" 2>/dev/null || {
        echo "ksv-host did not start and close: $*" >&2
        exit 1
    }
}
check_host "$bin/ksv-host" --config "$work/real.ini" "${host_args[@]}"
check_host "$bin/ksv-host" --config "$work/cheap.ini" "${host_args[@]}"
if [[ -n "$compare" ]]; then
    check_host "$compare/bin/ksv-host" --config "$work/compare.ini" "${host_args[@]}"
fi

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
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

qt_version=$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null | cut -d+ -f1 || echo '?')
echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1);" \
    "Qt $qt_version; build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"

# The start-up rounds on the platform of the environment; $@: a prefix (taskset -c 4,5).
startup() {
    local out=$work/rounds.txt before
    before=$(loadavg)
    "$@" "$bin/ksv-startup-rounds" --rounds "$runs" --warm-ups 3 --hash "$programs" >"$out"
    echo "  load average $before before, $(loadavg) after"
    awk -v budget="$startup_budget" -v hash_mib="$hash_mib" -v extra="$extra_mib_budget" '
        {
            for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
            n = f["name"]; names[++count] = n
            mn[n] = f["min_ms"]; md[n] = f["median_ms"]; p95[n] = f["p95_ms"]; mx[n] = f["max_ms"]
            rss[n] = f["rss_median_mib"]; rssmax[n] = f["rss_max_mib"]
        }
        END {
            label["bare"] = "ksv-bare-mdi (empty child)"
            label["same"] = "ksv-bare-mdi --widgets (same widgets)"
            label["real"] = "ksv-host, real hash (what users get)"
            label["cheap"] = "ksv-host, cheap hash (m=8 KiB, t=1)"
            label["compare"] = "ksv-host of the compared build, real hash"
            label["hash"] = "the hashing alone (argon2id verify)"
            printf "  %-42s %7s %7s %7s %7s %9s\n", "ms", "min", "median", "p95", "worst", "peak MiB"
            for (i = 1; i <= count; ++i) {
                n = names[i]
                peak = (n == "hash") ? "-" : sprintf("%.1f", rssmax[n])
                printf "  %-42s %7.1f %7.1f %7.1f %7.1f %9s\n", label[n], mn[n], md[n], p95[n], mx[n], peak
            }
            limit = md["hash"] + budget * md["bare"]
            printf "  real hash: median %.1f ms; budget hash + %.1f x bare = %.1f + %.1f = %.1f ms: %s\n",
                md["real"], budget, md["hash"], budget * md["bare"], limit,
                (md["real"] <= limit ? "met" : "MISSED")
            printf "    beyond the hashing: %.1f ms = %.2f x bare (budget %.1f); p95 %.1f ms against %.1f\n",
                md["real"] - md["hash"], (md["real"] - md["hash"]) / md["bare"], budget,
                p95["real"], p95["hash"] + budget * p95["bare"]
            mlimit = rss["bare"] + hash_mib + extra
            printf "    peak memory %.1f MiB (worst of the rounds); budget bare %.1f + %d + %d = %.1f MiB: %s\n",
                rssmax["real"], rss["bare"], hash_mib, extra, mlimit,
                (rssmax["real"] <= mlimit ? "met" : "MISSED")
            printf "  cheap hash: median %.1f ms = %.2f x bare (budget %.1f): %s; peak %.1f MiB\n",
                md["cheap"], md["cheap"] / md["bare"], budget,
                (md["cheap"] <= budget * md["bare"] ? "met" : "MISSED"), rssmax["cheap"]
            printf "  ksv-host, cheap hash / same widgets: %.2f (median)\n", md["cheap"] / md["same"]
            if ("compare" in md)
                printf "  compared build, real hash: median %.1f ms (this build %.1f), peak %.1f MiB\n",
                    md["compare"], md["real"], rssmax["compare"]
        }' "$out"
}

echo
echo "Start-up to the screen shown and idle, then quit ($runs rounds after 3 warm-ups)"
echo "offscreen, all CPUs:"
startup
echo "offscreen, taskset -c 4,5:"
startup taskset -c 4,5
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

database=$work/cheap.sqlite
# IniProc's first call, $first_runs fresh processes; $@: a prefix (taskset -c 4,5).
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
echo "taskset -c 4,5:"
first_call taskset -c 4,5

echo
echo "IniProc, later calls: $later_calls each in one process (ms; budget 1 ms)"
echo "all CPUs:"
"$bin/ksv-iniproc-bench" --database "$database" --later "$later_calls" 2>/dev/null | sed 's/^/  /'
echo "taskset -c 4,5:"
taskset -c 4,5 "$bin/ksv-iniproc-bench" --database "$database" --later "$later_calls" \
    2>/dev/null | sed 's/^/  /'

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
echo "Memory once idle, offscreen (MiB; budget: the bare program's + $memory_budget_mib MiB)"
bare_idle=$(idle_kib "$bin/ksv-bare-mdi" --stay)
host_idle=$(idle_kib "$bin/ksv-host" --config "$work/real.ini" --operator ANA --branch 0001 \
    --open PKG_KSV71400)
awk -v bi="$bare_idle" -v hi="$host_idle" -v budget="$memory_budget_mib" 'BEGIN {
    printf "  %-44s %8.1f\n", "ksv-bare-mdi (empty child)", bi / 1024
    printf "  %-44s %8.1f\n", "ksv-host, the screen open (real hash)", hi / 1024
    printf "  ksv-host - bare: %+.1f MiB idle; budget +%d MiB: %s\n", (hi - bi) / 1024, budget,
        ((hi - bi) / 1024 <= budget) ? "within" : "OVER" }'
