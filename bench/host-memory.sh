#!/usr/bin/env bash
# The host's memory over many runs in one process, in KSV_BENCH_ROUNDS rounds (3), each of two
# ksv-host processes signed in on samples of their own:
#   - exports: the first KSV714 report exported to CSV KSV_BENCH_EXPORTS times (300) through the
#     screen's button and file dialog, on a sample of 10,000 rows; read after 100 exports and
#     after all of them;
#   - previews: the same report's preview opened and closed six times on a sample of
#     KSV_BENCH_PREVIEW_ROWS rows (100,000; each preview left KSV_BENCH_PREVIEW_SECONDS, 3, to
#     read them); read before the first preview, after the first is closed and after the sixth.
# Each reading is taken with the host idle: the resident set (VmRSS) and its private part, the
# anonymous memory (RssAnon: the heap, the threads' arenas and stacks; not the libraries' code or
# the fonts' files, which the first window of a process brings in and which the system shares
# and takes back when it needs). One line a round, then the medians.
#
#   bench/host-memory.sh    KSV_BUILD_DIR (default build), KSV_BENCH_ROUNDS, KSV_BENCH_EXPORTS,
#                           KSV_BENCH_PREVIEW_ROWS, KSV_BENCH_PREVIEW_SECONDS
#
# Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
rounds=${KSV_BENCH_ROUNDS:-3}
exports=${KSV_BENCH_EXPORTS:-300}
previewRows=${KSV_BENCH_PREVIEW_ROWS:-100000}
previewSeconds=${KSV_BENCH_PREVIEW_SECONDS:-3}
(( exports > 100 )) || { echo "KSV_BENCH_EXPORTS must be over 100" >&2; exit 2; }
cmake --build "$build" -j 4 --target ksv-host ksv-sampledata PKG_KSV71400 >/dev/null
export KSV_BIN=$build/bin KSV_REPORTS=$build/reports QT_QPA_PLATFORM=offscreen
# shellcheck source=../support/sample-host.sh
source "$root/support/sample-host.sh"
base=$(mktemp -d)
trap 'rm -rf -- "$base"' EXIT
mkdir "$base/exports" "$base/previews"
make_sample_host "$base/exports" 10000
exportsPassword=$password
make_sample_host "$base/previews" "$previewRows"
previewsPassword=$password

dates='click frmRatDespesa.depDtVenIni
key Home
type 01012000
click frmRatDespesa.depDtVenFim
key Home
type 31122099
key Tab'
title='Visualizar: Rateio de Despesas/Receitas por Centro de Custo'
limit=600 # seconds any one wait of this script may take

# "VmRSS RssAnon" in KiB of the host running script $2 in folder $1, once it has printed $3
memory_when() {
    local folder=$1 script=$2 line=$3 pid waited=0
    until grep -qx -- "$line" "$folder/host.out" 2>/dev/null; do
        sleep 0.2
        (( ++waited < limit * 5 )) || { echo "the host never printed $line" >&2; cat "$folder/host.out" >&2; exit 1; }
    done
    pid=$(pgrep -f -- "--script $script\$")
    sleep 1
    awk '/^VmRSS:/ { r = $2 } /^RssAnon:/ { a = $2 } END { print r, a }' "/proc/$pid/status"
}
run_host() {
    local folder=$1 script=$2 secret=$3
    : >"$folder/host.out"
    KSV_OPERATOR=ANA KSV_PASSWORD=$secret "$KSV_BIN/ksv-host" --config "$folder/ksv-host.ini" \
        --branch 0001 --wait-timeout "$limit" --script "$script" >"$folder/host.out" 2>&1 &
}

# One round's readings, "after100 afterAll before firstClosed sixClosed" as "rss/anon" pairs.
round() {
    local work=$1 out=$base/exports/out-$1 script
    mkdir -p "$out"
    script=$base/exports/exports-$work.txt
    {
        printf 'open PKG_KSV71400\nwait-window Rateio de Despesas/Receitas\n%s\n' "$dates"
        for i in $(seq 1 "$exports"); do
            printf 'click frmRatDespesa.btnCsv\nwait-window Exportar o relatório para CSV\nkey Ctrl+A\n'
            printf 'type %s/out-%d.csv\nkey Return\nwait-file %s/out-%d.csv\n' "$out" "$i" "$out" "$i"
            [[ $i == 100 ]] && printf 'echo cem\nwait-file %s/go-cem\n' "$out"
        done
        printf 'echo todos\nwait-file %s/go-fim\nquit\n' "$out"
    } >"$script"
    run_host "$base/exports" "$script" "$exportsPassword"
    local after100 afterAll
    after100=$(memory_when "$base/exports" "$script" cem)
    echo x >"$out/go-cem"
    afterAll=$(memory_when "$base/exports" "$script" todos)
    echo x >"$out/go-fim"
    wait
    rm -rf -- "$out"

    local folder=$base/previews
    script=$folder/previews-$work.txt
    rm -f "$folder"/go-*
    {
        printf 'open PKG_KSV71400\nwait-window Rateio de Despesas/Receitas\n%s\necho antes\n' "$dates"
        printf 'wait-file %s/go-0\n' "$folder"
        for i in 1 2 3 4 5 6; do
            printf 'click frmRatDespesa.btnVisualizar\nwait-window %s\necho aberta-%d\n' "$title" "$i"
            printf 'wait-file %s/go-%d-shown\nkey Ctrl+F4\n' "$folder" "$i"
            [[ $i == 1 ]] && printf 'echo primeira\nwait-file %s/go-primeira\n' "$folder"
        done
        printf 'echo depois\nwait-file %s/go-1\nquit\n' "$folder"
    } >"$script"
    run_host "$folder" "$script" "$previewsPassword"
    local before firstClosed sixClosed
    before=$(memory_when "$folder" "$script" antes)
    echo x >"$folder/go-0"
    for i in 1 2 3 4 5 6; do
        memory_when "$folder" "$script" "aberta-$i" >/dev/null
        # Time for the preview to read its rows before it is closed.
        sleep "$previewSeconds"
        echo x >"$folder/go-$i-shown"
        if [[ $i == 1 ]]; then
            firstClosed=$(memory_when "$folder" "$script" primeira)
            echo x >"$folder/go-primeira"
        fi
    done
    sixClosed=$(memory_when "$folder" "$script" depois)
    echo x >"$folder/go-1"
    wait
    echo "$after100 $afterAll $before $firstClosed $sixClosed"
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Resident set / its private part (RssAnon), MiB; growth per export in KiB."
echo "| round | exports: after 100 | after $exports | per export KiB | previews ($previewRows rows): before the first | after the first closed | after six closed | six closed over before |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
: >"$base/rounds"
for r in $(seq 1 "$rounds"); do
    round "$r" >>"$base/rounds"
done
# Columns of rounds: 1-2 after 100, 3-4 after all, 5-6 before, 7-8 first closed, 9-10 six closed.
row() {
    awk -v n="$exports" -v label="$1" '{
        printf "| %s | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %+.1f / %+.1f |\n",
            label, $1 / 1024, $2 / 1024, $3 / 1024, $4 / 1024, ($3 - $1) / (n - 100), ($4 - $2) / (n - 100),
            $5 / 1024, $6 / 1024, $7 / 1024, $8 / 1024, $9 / 1024, $10 / 1024, ($9 - $5) / 1024, ($10 - $6) / 1024 }'
}
r=0
while read -r line; do
    r=$((r + 1))
    echo "$line" | row "$r"
done <"$base/rounds"
medians=""
for c in $(seq 1 10); do
    medians="$medians $(awk -v c="$c" '{ print $c }' "$base/rounds" | median)"
done
echo "$medians" | row median
