#!/usr/bin/env bash
# One host, one script, three databases: ksv-host performs docs/road.txt headless (sign-in, the
# dates typed, the company lookup narrowed to the operator's companies, two of them marked) with
# its report sent to CSV, once as it stands and once with the end value typed and the start value
# left empty, on a SQLite file, on a database of the test's own on the `firebird` fixture's server
# and on one on the `odbc` fixture's PostgreSQL server reached through ODBC (kind=odbc, a full
# connection string), each filled by ksv-sampledata with the same seed. The CSV files of one
# filter must be byte for byte the same on the three. Passwords are made up at random for the
# run and travel in environments only.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fb_run=${KSV_FB_RUN_DIR:?the Firebird fixture}
pg_run=${KSV_PG_RUN_DIR:?the PostgreSQL fixture}
isql=$(command -v isql-fb)
value() { sed -n "s/^$2=//p" "$1/connection" | head -n 1; }

work=$(mktemp -d)
fb_database=$fb_run/samecsv-$$.fdb
pg_database=samecsv_$$
fb_password=$(value "$fb_run" password)
pg_password=$(value "$pg_run" password)
pg_port=$(value "$pg_run" port)
cleanup() {
    isql_server "$(value "$fb_run" host)/$(value "$fb_run" port):$fb_database" \
        <<<'DROP DATABASE;' >/dev/null 2>&1 || true
    psql_server -c "DROP DATABASE IF EXISTS $pg_database WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf -- "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

isql_server() {
    FIREBIRD=$fb_run/root ISC_USER=$(value "$fb_run" user) ISC_PASSWORD=$fb_password \
        "$isql" -q -b "$@"
}
psql_server() {
    PGPASSWORD=$pg_password PGOPTIONS="-c client_min_messages=warning" psql -X -q \
        -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" -U "$(value "$pg_run" user)" -d postgres "$@"
}
sampledata() { # password, then the target options
    KSV_DB_PASSWORD=$1 "$KSV_BIN/ksv-sampledata" --rows 2000 --seed 7 "${@:2}" >/dev/null
}

# The three databases.
"$KSV_BIN/ksv-sampledata" --rows 2000 --seed 7 --sqlite "$work/sample.sqlite" >/dev/null ||
    fail "no SQLite sample"
fb_dsn=$(value "$fb_run" host)/$(value "$fb_run" port):$fb_database
isql_server <<<"CREATE DATABASE '$fb_dsn' DEFAULT CHARACTER SET WIN1252;" >/dev/null ||
    fail "could not create $fb_database"
isql_server -ch UTF8 -i "$root/db/firebird/schema.sql" "$fb_dsn" >/dev/null || fail "Firebird schema"
sampledata "$fb_password" --firebird "$(value "$fb_run" host):$(value "$fb_run" port)$fb_database" \
    --user "$(value "$fb_run" user)" || fail "ksv-sampledata could not fill the Firebird database"
psql_server -c "CREATE DATABASE $pg_database" >/dev/null || fail "could not create $pg_database"
pg_source="DRIVER={$(value "$pg_run" driver)};SERVER=127.0.0.1;PORT=$pg_port;DATABASE=$pg_database;SSLmode=disable;UseDeclareFetch=1"
sampledata "$pg_password" --odbc "$pg_source" --schema --user "$(value "$pg_run" user)" ||
    fail "ksv-sampledata could not fill the PostgreSQL database"

# The settings of each and the operator ANA's password on each.
operator_password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
settings() { # name, then the [database] lines
    {
        echo "[database]"
        printf '%s\n' "${@:2}"
        echo "[reports]"
        echo "directory=$KSV_REPORTS"
    } >"$work/$1.ini"
    chmod 600 "$work/$1.ini"
}
settings sqlite "path=$work/sample.sqlite"
settings firebird kind=firebird "host=$(value "$fb_run" host)" "port=$(value "$fb_run" port)" \
    "path=$fb_database" "user=$(value "$fb_run" user)"
settings odbc kind=odbc "path=\"$pg_source\"" "user=$(value "$pg_run" user)"
server_password() {
    case $1 in
    firebird) echo "$fb_password" ;;
    odbc) echo "$pg_password" ;;
    *) echo "" ;;
    esac
}
for kind in sqlite firebird odbc; do
    KSV_DB_PASSWORD=$(server_password $kind) KSV_NEW_PASSWORD=$operator_password \
        "$KSV_BIN/ksv-host" --config "$work/$kind.ini" --set-password ANA >"$work/$kind.set.out" 2>&1 ||
        fail "--set-password on $kind: $(cat "$work/$kind.set.out")"
done

# The road with its report sent to CSV at $1; with "empty" also the end value typed.
write_script() {
    sed -e "s|/tmp/ksv-rateio.pdf|$1|g" -e 's|frmRatDespesa\.btnPdf|frmRatDespesa.btnCsv|' \
        -e 's|Exportar o relatório para PDF|Exportar o relatório para CSV|' \
        -e 's|^echo PDF:|echo CSV:|' "$root/docs/road.txt" >"$2"
    grep -qF 'btnCsv' "$2" || fail "docs/road.txt no longer exports through btnPdf"
    if [[ "${3:-}" == empty ]]; then
        sed -i 's|^key Tab$|key Tab\nclick frmRatDespesa.nedValorFim\ntype 150|' "$2"
        grep -qF 'nedValorFim' "$2" || fail "docs/road.txt no longer leaves the dates with Tab"
    fi
}

for filter in road empty; do
    for kind in sqlite firebird odbc; do
        write_script "$work/$filter-$kind.csv" "$work/$filter-$kind.txt" "$filter"
        env -u DISPLAY QT_QPA_PLATFORM=offscreen KSV_OPERATOR=ANA KSV_PASSWORD="$operator_password" \
            KSV_DB_PASSWORD="$(server_password $kind)" timeout 120 "$KSV_BIN/ksv-host" \
            --config "$work/$kind.ini" --branch 0001 --script "$work/$filter-$kind.txt" \
            >"$work/$filter-$kind.out" 2>&1 || fail "$filter on $kind: $(cat "$work/$filter-$kind.out")"
        [[ -s "$work/$filter-$kind.csv" ]] || fail "$filter on $kind wrote no CSV"
    done
    rows=$(($(wc -l <"$work/$filter-sqlite.csv") - 1))
    ((rows > 0)) || fail "$filter: the CSV has no row"
    for kind in firebird odbc; do
        cmp "$work/$filter-sqlite.csv" "$work/$filter-$kind.csv" ||
            fail "$filter: the CSV on $kind differs from SQLite's"
    done
    echo "$filter: the CSV of $rows rows is byte for byte the same on SQLite, Firebird and" \
        "PostgreSQL through ODBC ($(sha256sum <"$work/$filter-sqlite.csv" | cut -c1-16))"
done
cmp -s "$work/road-sqlite.csv" "$work/empty-sqlite.csv" && fail "the end value changed nothing"
echo "PASS"
