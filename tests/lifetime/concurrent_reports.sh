#!/usr/bin/env bash
# Many hosts on one database while a writer commits: KSV_CONCURRENT_HOSTS (default 10) ksv-host
# processes start together, headless, each running the KSV714 report to CSV for one of four
# filters (companies chosen in the lookup, due dates typed), on one database of the test's own:
#
#   concurrent_reports.sh firebird   on the server of the `firebird` fixture (KSV_FB_RUN_DIR)
#   concurrent_reports.sh postgresql on the server of the `odbc` fixture (KSV_PG_RUN_DIR), through
#                                    ODBC; the most sessions the server held at once is told
#   concurrent_reports.sh sqlite     on one SQLite file as ksv-sampledata makes it (WAL mode);
#                                    KSV_CONCURRENT_JOURNAL=delete puts it in rollback-journal mode
#
# Meanwhile one writer commits about 100 small transactions a second to a table of its own. Every
# host must end with 0 and every CSV be byte for byte the single run's of its filter, made first
# with nobody else on the database; each single run holds the rows a direct query of its filter
# counts. The operator's password is made up for the run. Skipped (77) where a tool is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
backend=${1:?firebird or sqlite}
hosts=${KSV_CONCURRENT_HOSTS:-10}
[[ "$hosts" =~ ^[1-9][0-9]{0,2}$ && "$hosts" -le 200 ]] ||
    { echo "KSV_CONCURRENT_HOSTS: 1 to 200 hosts" >&2; exit 2; }

skip() {
    echo "concurrent reports ($backend): $*, skipped" >&2
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
pids=()
writer=
sampler=
created=
# The writer's loop ends once this file is there (killing the loop would leave its client).
stop_writer() {
    touch "$work/stop-writer"
    [[ -z "$writer" ]] || wait "$writer" 2>/dev/null || true
    writer=
}
cleanup() {
    local pid
    stop_writer
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    [[ -z "$sampler" ]] || kill "$sampler" 2>/dev/null || true
    if [[ -n "$created" ]]; then
        drop_database >/dev/null 2>&1 || true
    fi
    rm -rf -- "$work"
}
trap cleanup EXIT

# The four filters: first and second company's place in the lookup, first and last due date.
filters=("1 3 01012024 31122024" "2 4 01012024 31122024" "1 2 01032024 30092024"
    "2 5 01032024 30092024")

iso_date() { echo "${1:4:4}-${1:2:2}-${1:0:2}"; }
next_day() { date -d "$(iso_date "$1") + 1 day" +%F; }
# The shares a filter holds, from the database itself ($1 the SQL client, reading stdin).
count_sql() {
    local first second from to
    read -r first second from to <<<"$1"
    printf "SELECT COUNT(*) FROM RATEIO R JOIN TITULO T ON T.IDTITULO = R.IDTITULO
WHERE T.CDEMPRESA IN ('0%s', '0%s') AND T.DTVENC >= '%s' AND T.DTVENC < '%s';\n" \
        "$first" "$second" "$(iso_date "$from")" "$(next_day "$to")"
}

case "$backend" in
firebird)
    run=${KSV_FB_RUN_DIR:-}
    [[ -n "$run" && -r "$run/connection" ]] || skip "no Firebird test server (no connection file)"
    isql=$(command -v isql-fb) || skip "no isql-fb"
    connection_value() { sed -n "s/^$1=//p" "$run/connection" | head -n 1; }
    fb_host=$(connection_value host)
    fb_port=$(connection_value port)
    fb_user=$(connection_value user)
    fb_password=$(connection_value password)
    [[ -n "$fb_password" ]] || fb_password=${KSV_FB_PASSWORD:-}
    [[ -n "$fb_host" && "$fb_port" =~ ^[0-9]+$ && -n "$fb_user" && -n "$fb_password" ]] ||
        skip "the connection file names no usable server"
    database=$run/concurrent-$$.fdb
    dsn=$fb_host/$fb_port:$database
    # isql-fb as the server's user; the password travels in its environment, never on a command
    # line.
    isql_server() {
        FIREBIRD=$run/root ISC_USER=$fb_user ISC_PASSWORD=$fb_password "$isql" -q -b "$@"
    }
    drop_database() { isql_server "$dsn" <<<'DROP DATABASE;'; }
    isql_server <<<"CREATE DATABASE '$dsn' DEFAULT CHARACTER SET WIN1252;" >/dev/null ||
        fail "could not create $database"
    created=yes
    isql_server -ch UTF8 -i "$root/db/firebird/schema.sql" "$dsn" >/dev/null ||
        fail "the schema did not load"
    KSV_DB_PASSWORD=$fb_password "$KSV_BIN/ksv-sampledata" --rows 2000 --seed 7 \
        --firebird "$fb_host:$fb_port$database" --user "$fb_user" >/dev/null ||
        fail "ksv-sampledata could not fill the database"
    isql_server "$dsn" <<<'CREATE TABLE CARGA (N INTEGER); COMMIT;' >/dev/null ||
        fail "the writer's table could not be made"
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
    export KSV_DB_PASSWORD=$fb_password
    count() { count_sql "$1" | isql_server "$dsn" | awk 'NF { n = $1 } END { print n }'; }
    written() { count_sql_rows | isql_server "$dsn" | awk 'NF { n = $1 } END { print n }'; }
    count_sql_rows() { echo 'SELECT COUNT(*) FROM CARGA;'; }
    write_forever() {
        while [[ ! -e "$work/stop-writer" ]]; do
            echo 'INSERT INTO CARGA VALUES (1); COMMIT;'
            sleep 0.004
        done | isql_server "$dsn"
    }
    ;;
postgresql)
    run=${KSV_PG_RUN_DIR:-}
    [[ -n "$run" && -r "$run/connection" ]] || skip "no PostgreSQL test server (no connection file)"
    command -v psql >/dev/null || skip "no psql"
    connection_value() { sed -n "s/^$1=//p" "$run/connection" | head -n 1; }
    pg_port=$(connection_value port)
    pg_user=$(connection_value user)
    pg_password=$(connection_value password)
    [[ -n "$pg_password" ]] || pg_password=${KSV_PG_PASSWORD:-}
    pg_driver=$(connection_value driver)
    [[ "$pg_port" =~ ^[0-9]+$ && -n "$pg_user" && -n "$pg_password" && -n "$pg_driver" ]] ||
        skip "the connection file names no usable server"
    database=concurrent_$$
    # psql as the server's user; the password travels in its environment.
    psql_server() {
        PGPASSWORD=$pg_password PGOPTIONS="-c client_min_messages=warning" psql -X -q -tA \
            -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" -U "$pg_user" "$@"
    }
    drop_database() { psql_server -d postgres -c "DROP DATABASE IF EXISTS $database WITH (FORCE)"; }
    psql_server -d postgres -c "CREATE DATABASE $database" >/dev/null || fail "could not create $database"
    created=yes
    source_string="DRIVER={$pg_driver};SERVER=127.0.0.1;PORT=$pg_port;DATABASE=$database;SSLmode=disable;UseDeclareFetch=1"
    KSV_DB_PASSWORD=$pg_password "$KSV_BIN/ksv-sampledata" --rows 2000 --seed 7 \
        --odbc "$source_string" --schema --user "$pg_user" >/dev/null ||
        fail "ksv-sampledata could not fill the database"
    psql_server -d "$database" -c 'CREATE TABLE CARGA (N INTEGER)' >/dev/null ||
        fail "the writer's table could not be made"
    cat >"$work/ksv-host.ini" <<INI
[database]
kind=odbc
path="$source_string"
user=$pg_user
[reports]
directory=$KSV_REPORTS
INI
    export KSV_DB_PASSWORD=$pg_password
    count() { count_sql "$1" | psql_server -d "$database"; }
    written() { psql_server -d "$database" -c 'SELECT COUNT(*) FROM CARGA'; }
    # Its commits return at once (synchronous_commit off): paced by a wait of the shell's own,
    # with no process started per commit, which a loaded machine would slow down.
    write_forever() {
        local never
        exec {never}<> <(:)
        while [[ ! -e "$work/stop-writer" ]]; do
            echo 'INSERT INTO CARGA VALUES (1);'
            read -r -t 0.009 -u "$never" || true
        done | psql_server -d "$database"
    }
    # The most sessions of the hosts' database the server held at any one look, every 50 ms.
    sample_sessions() {
        local most=0 now
        while [[ ! -e "$work/stop-writer" ]]; do
            now=$(psql_server -d postgres -c "SELECT COUNT(*) FROM pg_stat_activity WHERE
                datname = '$database' AND application_name <> 'psql'" 2>/dev/null) || now=0
            ((now > most)) && most=$now && echo "$most" >"$work/most-sessions"
            sleep 0.05
        done
    }
    ;;
sqlite)
    command -v sqlite3 >/dev/null || skip "no sqlite3"
    database=$work/sample.sqlite
    "$KSV_BIN/ksv-sampledata" --rows 2000 --seed 7 --sqlite "$database" >/dev/null ||
        fail "ksv-sampledata could not make the database"
    journal=${KSV_CONCURRENT_JOURNAL:-wal}
    [[ "$(sqlite3 "$database" "PRAGMA journal_mode=$journal;")" == "$journal" ]] ||
        fail "the database did not take journal mode $journal"
    sqlite3 "$database" 'CREATE TABLE CARGA (N INTEGER);' || fail "the writer's table"
    cat >"$work/ksv-host.ini" <<INI
[database]
path=$database
[reports]
directory=$KSV_REPORTS
INI
    count() { count_sql "$1" | sqlite3 "$database"; }
    written() { sqlite3 -cmd '.timeout 5000' "$database" 'SELECT COUNT(*) FROM CARGA;'; }
    write_forever() {
        while [[ ! -e "$work/stop-writer" ]]; do
            echo 'BEGIN; INSERT INTO CARGA VALUES (1); COMMIT;'
            sleep 0.004
        done | sqlite3 -cmd '.timeout 5000' "$database"
    }
    ;;
*)
    fail "unknown database $backend"
    ;;
esac

chmod 600 "$work/ksv-host.ini"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
KSV_NEW_PASSWORD=$password "$KSV_BIN/ksv-host" --config "$work/ksv-host.ini" \
    --set-password ANA >/dev/null || fail "ksv-host --set-password did not set ANA's password"

# The script of filter $1 with its CSV at $2, into $3.
write_script() {
    local first second from to keys=() i
    read -r first second from to <<<"$1"
    for ((i = 0; i < first; i++)); do keys+=("key Down"); done
    keys+=("key Space")
    for ((i = first; i < second; i++)); do keys+=("key Down"); done
    keys+=("key Space")
    {
        printf '%s\n' "open PKG_KSV71400" "click frmRatDespesa.depDtVenIni" "key Home" \
            "type $from" "click frmRatDespesa.depDtVenFim" "key Home" "type $to" "key Tab" \
            "click frmRatDespesa.rbtListaEmp" "click frmRatDespesa.btnEmpresa" \
            "wait-window Empresa" "${keys[@]}" "key Return" "click frmRatDespesa.btnCsv" \
            "wait-window Exportar o relatório para CSV" "key Ctrl+A" "type $2" "key Return" \
            "wait-file $2" "quit"
    } >"$3"
}

# Starts host $1 on filter number $2 in the background; its pid goes into pids.
start_host() {
    write_script "${filters[$2]}" "$work/rateio-$1.csv" "$work/script-$1.txt"
    env -u DISPLAY QT_QPA_PLATFORM=offscreen KSV_OPERATOR=ANA KSV_PASSWORD="$password" \
        timeout 300 "$KSV_BIN/ksv-host" --config "$work/ksv-host.ini" --branch 0001 \
        --script "$work/script-$1.txt" >"$work/host-$1.out" 2>&1 &
    pids+=($!)
}

# Waits for every host started; names each that failed and gives how many did.
wait_hosts() {
    local number=0 pid rc failed=0
    for pid in "${pids[@]}"; do
        number=$((number + 1))
        rc=0
        wait "$pid" || rc=$?
        if [[ $rc != 0 ]]; then
            echo "host ${names[$((number - 1))]} ended with $rc:" >&2
            cat "$work/host-${names[$((number - 1))]}.out" >&2 || true
            failed=$((failed + 1))
        fi
    done
    pids=()
    return $failed
}

now_ms() { date +%s%3N; }

# One single run per filter, each alone on the database.
started=$(now_ms)
for f in "${!filters[@]}"; do
    names=("single-$f")
    start_host "single-$f" "$f"
    wait_hosts || fail "the single run of filter $f failed"
    reference=$work/rateio-single-$f.csv
    [[ -s "$reference" ]] || fail "the single run of filter $f wrote no CSV"
    rows_csv=$(($(wc -l <"$reference") - 1))
    rows_sql=$(count "${filters[$f]}")
    ((rows_sql > 0)) || fail "filter $f finds no rows in the database"
    [[ "$rows_csv" == "$rows_sql" ]] ||
        fail "filter $f: the single run's CSV has $rows_csv rows, the database $rows_sql"
done
single_ms=$((($(now_ms) - started) / ${#filters[@]}))

# All at once, with the writer committing.
write_forever </dev/null >/dev/null 2>&1 &
writer=$!
if declare -F sample_sessions >/dev/null; then
    sample_sessions </dev/null >/dev/null 2>&1 &
    sampler=$!
fi
sleep 1
before=$(written)
started=$(now_ms)
names=()
for number in $(seq 1 "$hosts"); do
    names+=("$number")
    start_host "$number" $((number % ${#filters[@]}))
done
failures=0
wait_hosts || failures=$?
together_ms=$(($(now_ms) - started))
after=$(written)
stop_writer
[[ -z "$sampler" ]] || wait "$sampler" 2>/dev/null || true
sampler=
most=$(cat "$work/most-sessions" 2>/dev/null || echo 0)
rate=$(((after - before) * 1000 / (together_ms > 0 ? together_ms : 1)))
((failures == 0)) || fail "$failures of $hosts hosts failed (writer at $rate tx/s)"
for number in $(seq 1 "$hosts"); do
    cmp -s "$work/rateio-single-$((number % ${#filters[@]})).csv" "$work/rateio-$number.csv" ||
        fail "host $number's CSV differs from the single run's of its filter"
done
((after > before)) || fail "the writer committed nothing"
echo "PASS ($backend${journal:+, journal $journal}): $hosts hosts at once in $together_ms ms" \
    "(a single run: $single_ms ms), the writer at $rate tx/s, 0 failures, each CSV identical" \
    "to the single run's of its filter"
[[ "$backend" != postgresql ]] || echo "most sessions of the hosts on the server at once: $most"
