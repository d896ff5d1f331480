#!/usr/bin/env bash
# Several hosts at once on one Firebird server: KSV_CONCURRENT_HOSTS (default 4) ksv-host
# processes start together, each performing docs/road.txt headless with its CSV export in place of
# the PDF, on a database of the test's own on the server of the `firebird` fixture; every CSV must
# be byte for byte the one a single run made first, and that one must hold the rows a direct query
# of the same filter counts. The operator's password is made up at random for the run. Skipped (77)
# where the fixture's server or isql-fb is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
hosts=${KSV_CONCURRENT_HOSTS:-4}
[[ "$hosts" =~ ^[1-9][0-9]?$ ]] || { echo "KSV_CONCURRENT_HOSTS: 1 to 99 hosts" >&2; exit 2; }

skip() {
    echo "concurrent reports: $*, skipped" >&2
    exit 77
}
run=${KSV_FB_RUN_DIR:-}
[[ -n "$run" && -r "$run/connection" ]] || skip "no Firebird test server (no connection file)"
isql=$(command -v isql-fb) || skip "no isql-fb"

connection_value() {
    sed -n "s/^$1=//p" "$run/connection" | head -n 1
}
fb_host=$(connection_value host)
fb_port=$(connection_value port)
fb_user=$(connection_value user)
fb_password=$(connection_value password)
[[ -n "$fb_password" ]] || fb_password=${KSV_FB_PASSWORD:-}
[[ -n "$fb_host" && "$fb_port" =~ ^[0-9]+$ && -n "$fb_user" && -n "$fb_password" ]] ||
    skip "the connection file names no usable server"

work=$(mktemp -d)
database=$run/concurrent-$$.fdb
dsn=$fb_host/$fb_port:$database
pids=()
created=
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if [[ -n "$created" ]]; then
        isql_server "$dsn" <<<'DROP DATABASE;' >/dev/null 2>&1 || true
    fi
    rm -rf -- "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# isql-fb as the server's user; the password travels in its environment, never on a command line.
isql_server() {
    FIREBIRD=$run/root ISC_USER=$fb_user ISC_PASSWORD=$fb_password "$isql" -q -b "$@"
}

# The database: the schema, then the sample data ksv-sampledata writes for seed 7.
isql_server <<<"CREATE DATABASE '$dsn' DEFAULT CHARACTER SET WIN1252;" >/dev/null ||
    fail "could not create $database"
created=yes
isql_server -ch UTF8 -i "$root/db/firebird/schema.sql" "$dsn" >/dev/null ||
    fail "the schema did not load"
KSV_DB_PASSWORD=$fb_password "$KSV_BIN/ksv-sampledata" --rows 2000 --seed 7 \
    --firebird "$fb_host:$fb_port$database" --user "$fb_user" >/dev/null ||
    fail "ksv-sampledata could not fill the database"

cat >"$work/ksv-host.ini" <<INI
[database]
kind=firebird
host=$fb_host
port=$fb_port
path=$database
user=$fb_user
[reports]
directory=$KSV_REPORTS
INI
chmod 600 "$work/ksv-host.ini"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
KSV_DB_PASSWORD=$fb_password KSV_NEW_PASSWORD=$password "$KSV_BIN/ksv-host" \
    --config "$work/ksv-host.ini" --set-password ANA >/dev/null ||
    fail "ksv-host --set-password did not set ANA's password"

# The road with its report sent to CSV at $1 rather than to PDF.
write_script() {
    sed -e "s|/tmp/ksv-rateio.pdf|$1|g" -e 's|frmRatDespesa\.btnPdf|frmRatDespesa.btnCsv|' \
        -e 's|Exportar o relatório para PDF|Exportar o relatório para CSV|' \
        -e 's|^echo PDF:|echo CSV:|' "$root/docs/road.txt" >"$2"
    grep -qF 'btnCsv' "$2" || fail "docs/road.txt no longer exports through btnPdf"
}

# Starts host number $1 in the background; its pid goes into pids.
start_host() {
    write_script "$work/rateio-$1.csv" "$work/road-$1.txt"
    env -u DISPLAY QT_QPA_PLATFORM=offscreen KSV_OPERATOR=ANA KSV_PASSWORD="$password" \
        KSV_DB_PASSWORD="$fb_password" timeout 150 "$KSV_BIN/ksv-host" \
        --config "$work/ksv-host.ini" --branch 0001 --script "$work/road-$1.txt" \
        >"$work/host-$1.out" 2>&1 &
    pids+=($!)
}

# Waits for every host started; names each that failed.
wait_hosts() {
    local number=0 pid rc failed=0
    for pid in "${pids[@]}"; do
        number=$((number + 1))
        rc=0
        wait "$pid" || rc=$?
        if [[ $rc != 0 ]]; then
            echo "host $number ended with $rc:" >&2
            cat "$work/host-$number.out" >&2 || true
            failed=1
        fi
    done
    pids=()
    return $failed
}

now_ms() { date +%s%3N; }

# The single run, alone on the server.
started=$(now_ms)
start_host single
wait_hosts || fail "the single run failed"
single_ms=$(($(now_ms) - started))
reference=$work/rateio-single.csv
[[ -s "$reference" ]] || fail "the single run wrote no CSV"
rows_csv=$(($(wc -l <"$reference") - 1))
rows_sql=$(isql_server "$dsn" <<'SQL' | awk 'NF { n = $1 } END { print n }'
SET HEADING OFF;
SELECT COUNT(*) FROM RATEIO R JOIN TITULO T ON T.IDTITULO = R.IDTITULO
WHERE T.CDEMPRESA IN ('01', '03') AND T.DTVENC BETWEEN '2024-01-01' AND '2024-12-31';
SQL
)
((rows_sql > 0)) || fail "the filter finds no rows in the database"
[[ "$rows_csv" == "$rows_sql" ]] || fail "the single run's CSV has $rows_csv rows, the database $rows_sql"

# All at once.
started=$(now_ms)
for number in $(seq 1 "$hosts"); do
    start_host "$number"
done
wait_hosts || fail "a concurrent run failed"
together_ms=$(($(now_ms) - started))
for number in $(seq 1 "$hosts"); do
    cmp -s "$reference" "$work/rateio-$number.csv" ||
        fail "host $number's CSV differs from the single run's"
done
echo "PASS: $hosts hosts at once in $together_ms ms (one alone: $single_ms ms), each CSV" \
    "($rows_csv rows) identical to the single run's"
