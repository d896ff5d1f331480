# Sourced by the script tests that run ksv-host as a process (KSV_BIN, the build's bin folder, and
# KSV_REPORTS, its reports, set): a sample database of the test's own, the settings that point at
# it, and the operator ANA with a password chosen at random for this run.
#
#   make_sample_host FOLDER ROWS
#
# writes FOLDER/sample.sqlite and FOLDER/ksv-host.ini (owner only) and sets `password`.
#
#   sample_host_scratch
#
# makes the test's scratch folder `work`, removed at exit, and `fail`, which tells what failed
# with the host's output (work/host.out) and ends the test.
#
#   use_endless_report
#
# points KSV_REPORTS (call it before make_sample_host) at a folder in `work` holding only the
# report that reads without end (support/endless-report): a run of it that told rows read
# is still reading whenever the test steps in.
sample_host_scratch() {
    work=$(mktemp -d)
    trap 'rm -rf -- "$work"' EXIT
    fail() {
        echo "FAIL: $*" >&2
        cat "$work/host.out" >&2 2>/dev/null || true
        exit 1
    }
}

use_endless_report() {
    mkdir -p "$work/reports"
    cp "$(dirname "${BASH_SOURCE[0]}")/endless-report/KSV714.json" "$work/reports/"
    KSV_REPORTS=$work/reports
}

make_sample_host() {
    local folder=$1 rows=$2
    "$KSV_BIN/ksv-sampledata" --rows "$rows" --seed 7 --sqlite "$folder/sample.sqlite" >/dev/null
    cat >"$folder/ksv-host.ini" <<INI
[database]
path=$folder/sample.sqlite
[reports]
directory=$KSV_REPORTS
INI
    chmod 600 "$folder/ksv-host.ini"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    KSV_NEW_PASSWORD=$password "$KSV_BIN/ksv-host" --config "$folder/ksv-host.ini" \
        --set-password ANA >/dev/null
}
