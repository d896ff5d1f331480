#!/usr/bin/env bash
# Starts a private PostgreSQL server on 127.0.0.1 for the tests, reached through ODBC, and gives
# it a fresh database built from db/postgresql/schema.sql, then from each --seed script in order.
#
#   start-server.sh [--seed FILE]... [RUN_DIR]
#
#   RUN_DIR          the server's folder (default: $KSV_PG_RUN_DIR, else build/postgresql-run)
#   KSV_PG_PASSWORD  the password of the database user; when unset a random one is made
#   KSV_PG_PORT      the port; when unset a free one from 30600 to 30699
#
# Running it again while the server runs keeps the server and replaces the database. The tests
# find host, port, database, user and the ODBC data source in RUN_DIR/connection (mode 0600);
# the password is written there only when it was generated here, never when it came from the
# environment. The data source is RUN_DIR/odbc.ini with its driver in RUN_DIR/odbcinst.ini:
# point unixODBC at them with ODBCSYSINI=RUN_DIR and ODBCINI=RUN_DIR/odbc.ini. Neither holds the
# password, which the client gives when it connects. Nothing this script prints holds the
# password: it reaches initdb through a file only the server's user may read, removed at once,
# and psql through PGPASSWORD.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

server_parse_arguments "$@"

umask 077
run=$(pg_run_dir "$run_arg")
server_check_ours "$run" "$pg_marker" PostgreSQL
driver=$(pg_find_odbc_driver)
schema=$pg_repo/db/postgresql/schema.sql
psql_program=$(command -v psql || echo "$pg_bin/psql")

# psql over TCP as the database user; a failing statement fails the call.
psql_remote() {
    PGPASSWORD=$password PGCLIENTENCODING=UTF8 PGOPTIONS="-c client_min_messages=warning" PGCONNECT_TIMEOUT=10 "$psql_program" -X -q \
        -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$pg_user" "$@"
}

can_log_in() {
    psql_remote -d postgres -tAc 'SELECT 1' >/dev/null 2>&1
}

# The cluster's folder: data/ in the run folder, unless the server's user cannot reach it there.
make_data_dir() {
    local data=$run/data
    mkdir -p -- "$data"
    if [[ $(id -u) -eq 0 ]]; then
        chmod 0711 -- "$run"
        chown -- "$pg_server:" "$data"
        if ! pg_as_server test -w "$data"; then
            rmdir -- "$data"
            data=$(mktemp -d /tmp/ksv-postgresql.XXXXXXXX)/data
            mkdir -- "$data"
            chown -- "$pg_server:" "$data" "$(dirname -- "$data")"
            echo "$data" >"$run/data-location"
        fi
    fi
    echo "$data"
}

fresh_run_dir() {
    pg_stop_server "$run"
    pg_remove_run_dir "$run"
    mkdir -p -- "$run"
    : >"$run/$pg_marker"
}

# initdb: WIN1252 as the Firebird database, so a text that Windows-1252 cannot hold is refused at
# the door; the C locale, so text sorts by its bytes; a password for every connection.
init_cluster() {
    local pwfile out
    pwfile=$(dirname -- "$data")/.initdb-password
    (umask 077 && printf '%s\n' "$password" >"$pwfile")
    [[ $(id -u) -ne 0 ]] || chown -- "$pg_server:" "$pwfile"
    out=$(pg_as_server "$pg_bin/initdb" -D "$data" -U "$pg_user" --pwfile="$pwfile" \
        -E WIN1252 --locale=C --auth=scram-sha-256 --no-instructions 2>&1) || {
        rm -f -- "$pwfile"
        echo "initdb failed: $out" >&2
        return 1
    }
    rm -f -- "$pwfile"
    cat >>"$data/postgresql.conf" <<CONF
# One test run's server; everything not set here keeps PostgreSQL's defaults.
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
}

# Starts the server on $port; fails when it does not answer within 30 s.
launch() {
    log=$(dirname -- "$data")/server.log
    : >"$log"
    [[ $(id -u) -ne 0 ]] || chown -- "$pg_server:" "$log"
    pg_as_server "$pg_bin/pg_ctl" start -D "$data" -l "$log" -w -t 30 \
        -o "-p $port" >/dev/null 2>&1 && return 0
    pg_stop_server "$run"
    return 1
}

start_server() {
    fresh_run_dir
    data=$(make_data_dir)
    init_cluster
    server_start_on_a_free_port PostgreSQL "$run" "${KSV_PG_PORT:-}" 30600 \
        "$(dirname -- "$data")/server.log" launch
}

# The server of this run folder runs and takes the password.
serves() {
    pg_running "$run" && can_log_in
}

write_connection_file() {
    server_write_connection_file "$run" PostgreSQL tools/postgresql/start-server.sh \
        KSV_PG_PASSWORD host=127.0.0.1 "port=$port" "database=$pg_database_name" "user=$pg_user" \
        "dsn=$pg_dsn" "odbcsysini=$run" "odbcini=$run/odbc.ini" "driver=$driver"
}

# The driver and the data source, for unixODBC pointed here by ODBCSYSINI and ODBCINI.
write_odbc_files() {
    cat >"$run/odbcinst.ini" <<INI
[$pg_driver_name]
Description = PostgreSQL ODBC driver (Unicode), for the test server
Driver = $driver
INI
    cat >"$run/odbc.ini" <<INI
[$pg_dsn]
Description = The test PostgreSQL server of $run
Driver = $pg_driver_name
Servername = 127.0.0.1
Port = $port
Database = $pg_database_name
SSLmode = disable
# Rows come from a cursor, a hundred at a time, not all at once into the client's memory.
UseDeclareFetch = 1
Fetch = 100
INI
}

recreate_database() {
    local seed
    psql_remote -d postgres -c "DROP DATABASE IF EXISTS $pg_database_name WITH (FORCE)" \
        -c "CREATE DATABASE $pg_database_name" >/dev/null
    psql_remote -d "$pg_database_name" -f "$schema" >/dev/null
    for seed in "${seeds[@]}"; do
        psql_remote -d "$pg_database_name" -f "$seed" >/dev/null
    done
}

if ! server_still_serves "$run" KSV_PG_PASSWORD KSV_PG_PORT serves; then
    server_renew_password
    start_server
fi
write_odbc_files
write_connection_file
recreate_database
echo "PostgreSQL test server on 127.0.0.1:$port, database $pg_database_name, ODBC data source $pg_dsn"
