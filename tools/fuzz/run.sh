#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 30), from a fresh
# working corpus seeded with fuzz/corpus/<target> (and the kept fuzz/regressions/<target>).
# Fails when a target crashes, leaks, hangs or runs out of memory, naming the input that shows it:
# copy it into fuzz/regressions/<target>/ under a name that says what it shows, fix the fault, and
# ./test re-runs it from then on. Installs nothing (./test has).
#   KSV_FUZZ_BUILD_DIR  build folder (default: build-fuzz)
#   KSV_FUZZ_TARGETS    the targets to run (default: all of them)
#   KSV_FUZZ_PARALLEL   targets running at once (default: 2)
#   KSV_FUZZ_JOBS       build jobs (default: the cores, at most 4)
#   KSV_FUZZ_KEEP_CORPUS folder to keep each target's grown working corpus in (default: dropped)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-30}
build_dir=${KSV_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${KSV_FUZZ_TARGETS:-"form_definition report_definition messages date_text number_text"}
parallel=${KSV_FUZZ_PARALLEL:-2}
jobs=${KSV_FUZZ_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
# libFuzzer's limits for one input: memory, seconds, and the largest input it makes (the real
# screen's definition is 36 kB).
rss_limit_mb=2048
timeout_s=20
max_len=65536

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi

build_started=$SECONDS
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKSV_FUZZ=ON >/dev/null
cmake --build "$build_dir" -j "$jobs" --target fuzz_targets
echo "fuzz: targets built in $((SECONDS - build_started)) s"

work=$(mktemp -d "${TMPDIR:-/tmp}/ksv-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
artifacts="$build_dir/fuzz-artifacts"
mkdir -p "$artifacts"

export QT_QPA_PLATFORM=offscreen
export KSV_PACKAGE_DIR="$build_dir/bin"
# intercept_tls_get_addr=0: as in ./test (the run-time's __tls_get_addr hook can misread a dynamic
# TLS block and kill the leak check; clang's up to LLVM 16 has the same fault).
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:suppressions=$root/tools/sanitizers/asan.supp:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp:${UBSAN_OPTIONS:-}"

# run_target NAME: one target for the time given; its log in $work/NAME.log.
run_target() {
    local name=$1
    local corpus="$work/corpus-$name"
    mkdir -p "$corpus" "$artifacts/$name"
    cp "$root/fuzz/corpus/$name"/* "$corpus"/
    if [[ -d "$root/fuzz/regressions/$name" ]] && compgen -G "$root/fuzz/regressions/$name/*" >/dev/null; then
        cp "$root/fuzz/regressions/$name"/* "$corpus"/
    fi
    local dictionary=()
    [[ -f "$root/fuzz/dictionaries/$name.dict" ]] && dictionary=(-dict="$root/fuzz/dictionaries/$name.dict")
    "$build_dir/bin/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" \
        -timeout="$timeout_s" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name/" "${dictionary[@]}" "$corpus" >"$work/$name.log" 2>&1
}

report_target() {
    local name=$1 status=$2
    local executed
    executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || true)
    if ((status == 0)); then
        printf 'fuzz %-18s %ss, %s executions, no fault\n' "$name" "$seconds" "${executed:-?}"
        return 0
    fi
    echo "fuzz $name: FAULT (exit $status); the end of its log:" >&2
    tail -n 60 "$work/$name.log" >&2
    local input
    input=$(grep -o "Test unit written to [^ ]*" "$work/$name.log" | tail -n 1 | sed 's/Test unit written to //' || true)
    if [[ -n "$input" ]]; then
        echo "fuzz $name: the input is $input" >&2
        echo "  reproduce: $build_dir/bin/fuzz_$name $input" >&2
        echo "  keep it:   cp $input $root/fuzz/regressions/$name/<what-it-shows>" >&2
    fi
    return 1
}

declare -A pids=()
failed=0
for name in $targets; do
    while (($(jobs -rp | wc -l) >= parallel)); do
        wait -n || true
    done
    run_target "$name" &
    pids[$name]=$!
done
for name in $targets; do
    status=0
    wait "${pids[$name]}" || status=$?
    report_target "$name" "$status" || failed=1
    if [[ -n "${KSV_FUZZ_KEEP_CORPUS:-}" ]]; then
        mkdir -p "$KSV_FUZZ_KEEP_CORPUS/$name"
        cp "$work/corpus-$name"/* "$KSV_FUZZ_KEEP_CORPUS/$name"/
    fi
done
echo "fuzz: done in $((SECONDS - build_started)) s"
exit "$failed"
