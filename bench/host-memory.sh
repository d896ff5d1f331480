#!/usr/bin/env bash
# The host's memory over many runs in one process: ksv-host signed in on a sample of its own,
# the first KSV714 report exported to CSV KSV_BENCH_EXPORTS times (300) through the screen's
# button and file dialog, then the same host with the preview opened and closed six times
# (10,000 rows, each left three seconds to read them). The resident memory (VmRSS) is read with the host idle: after 100 exports and
# after all of them, and before the first preview and after the sixth is closed.
#
#   bench/host-memory.sh    KSV_BUILD_DIR (default build), KSV_BENCH_EXPORTS (300)
#
# Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
exports=${KSV_BENCH_EXPORTS:-300}
cmake --build "$build" -j 4 --target ksv-host ksv-sampledata PKG_KSV71400 >/dev/null
export KSV_BIN=$build/bin KSV_REPORTS=$build/reports QT_QPA_PLATFORM=offscreen
# shellcheck source=../support/sample-host.sh
source "$root/support/sample-host.sh"
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
make_sample_host "$work" 10000

dates='click frmRatDespesa.depDtVenIni
key Home
type 01012000
click frmRatDespesa.depDtVenFim
key Home
type 31122099
key Tab'
# resident KiB of the host running script $1, once it has printed $2
rss_when() {
    local pid
    until grep -qx -- "$2" "$work/host.out" 2>/dev/null; do sleep 0.2; done
    pid=$(pgrep -f -- "--script $1\$")
    sleep 1
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"
}
run_host() {
    : >"$work/host.out"
    KSV_OPERATOR=ANA KSV_PASSWORD=$password "$KSV_BIN/ksv-host" --config "$work/ksv-host.ini" \
        --branch 0001 --script "$1" >"$work/host.out" 2>&1 &
}

{
    printf 'open PKG_KSV71400\nwait-window Rateio de Despesas/Receitas\n%s\n' "$dates"
    for i in $(seq 1 "$exports"); do
        printf 'click frmRatDespesa.btnCsv\nwait-window Exportar o relatório para CSV\nkey Ctrl+A\n'
        printf 'type %s/out-%d.csv\nkey Return\nwait-file %s/out-%d.csv\n' "$work" "$i" "$work" "$i"
        [[ $i == 100 ]] && printf 'echo cem\nwait-file %s/go-cem\n' "$work"
    done
    printf 'echo todos\nwait-file %s/go-fim\nquit\n' "$work"
} >"$work/exports.txt"
run_host "$work/exports.txt"
after100=$(rss_when "$work/exports.txt" cem)
echo x >"$work/go-cem"
afterAll=$(rss_when "$work/exports.txt" todos)
echo x >"$work/go-fim"
wait

title='Visualizar: Rateio de Despesas/Receitas por Centro de Custo'
{
    printf 'open PKG_KSV71400\nwait-window Rateio de Despesas/Receitas\n%s\necho antes\n' "$dates"
    printf 'wait-file %s/go-0\n' "$work"
    for i in 1 2 3 4 5 6; do
        printf 'click frmRatDespesa.btnVisualizar\nwait-window %s\necho aberta-%d\n' "$title" "$i"
        printf 'wait-file %s/go-%d-shown\nkey Ctrl+F4\n' "$work" "$i"
    done
    printf 'echo depois\nwait-file %s/go-1\nquit\n' "$work"
} >"$work/previews.txt"
run_host "$work/previews.txt"
before=$(rss_when "$work/previews.txt" antes)
echo x >"$work/go-0"
# Each preview is given three seconds to read its 10,000 rows before it is closed.
for i in 1 2 3 4 5 6; do
    rss_when "$work/previews.txt" "aberta-$i" >/dev/null
    sleep 3
    echo x >"$work/go-$i-shown"
done
afterPreviews=$(rss_when "$work/previews.txt" depois)
echo x >"$work/go-1"
wait

echo "| exports | RSS after 100 MiB | RSS after $exports MiB | per export KiB | previews: before MiB | after six closed MiB |"
echo "|---:|---:|---:|---:|---:|---:|"
awk -v n="$exports" -v a="$after100" -v b="$afterAll" -v p="$before" -v q="$afterPreviews" \
    'BEGIN { printf "| %d | %.1f | %.1f | %.1f | %.1f | %.1f |\n", n, a / 1024, b / 1024,
             (b - a) / (n - 100), p / 1024, q / 1024 }'
