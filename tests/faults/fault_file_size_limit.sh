#!/usr/bin/env bash
# ksv-host as a process under a limit on the size of the files it may write (ulimit -f, as a batch
# job may be given one): docs/road.txt's export, to CSV and to PDF, larger than the limit. The
# host is not killed by the limit's signal (SIGXFSZ): the run fails with its message in
# Portuguese, the script fails with it, and no file or part of one is left.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shellcheck source=../../support/sample-host.sh
source "$root/support/sample-host.sh"
sample_host_scratch
make_sample_host "$work" 3000

for kind in csv pdf; do
    rm -rf -- "$work/out"
    mkdir "$work/out"
    button=btnPdf
    [[ $kind == csv ]] && button=btnCsv
    sed -e "s|/tmp/ksv-rateio.pdf|$work/out/rateio.$kind|g" -e "s|frmRatDespesa\\.btnPdf|frmRatDespesa.$button|" \
        -e "s|Exportar o relatório para PDF|Exportar o relatório para ${kind^^}|" \
        -e 's|type 01012024|type 01012000|' -e 's|type 31122024|type 31122099|' \
        "$root/docs/road.txt" >"$work/road-$kind.txt"
    status=0
    # 64 KiB (ulimit -f counts blocks of 1 KiB): the sample's report is larger in either file.
    (ulimit -f 64 && env -u DISPLAY QT_QPA_PLATFORM=offscreen KSV_OPERATOR=ANA \
        KSV_PASSWORD=$password timeout 90 "$KSV_BIN/ksv-host" --config "$work/ksv-host.ini" \
        --branch 0001 --script "$work/road-$kind.txt") >"$work/host.out" 2>&1 || status=$?
    [[ $status != 0 ]] || fail "$kind: the export over the limit ended with 0"
    ((status < 128)) || fail "$kind: ksv-host was ended by signal $((status - 128))"
    grep -qF "passou do tamanho que o sistema permite" "$work/host.out" ||
        fail "$kind: the host did not say the file is over the size limit"
    if grep -qE "Sanitizer|runtime error" "$work/host.out"; then
        fail "$kind: the sanitizers reported"
    fi
    leftover=$(ls -A "$work/out")
    [[ -z "$leftover" ]] || fail "$kind: the export folder holds: $leftover"
done
echo "ksv-host under a file size limit: the CSV and the PDF export fail with the message, no file left"
