# shellcheck shell=bash
# Sourced by start-server.sh and stop-server.sh: where PostgreSQL and the ODBC driver are
# installed, what a run folder holds and which user the server runs as.
#
# A run folder holds a whole private server: data/ (the cluster initdb makes), server.log, the
# ODBC driver list and data source written for this server (odbcinst.ini, odbc.ini) and the
# connection file the tests read. The marker file keeps the scripts from reusing or deleting a
# folder they did not make.
#
# PostgreSQL refuses to run as root. Started by root, the server runs as the user postgres (else
# nobody, or KSV_PG_SERVER_USER), which owns data/; the run folder then lets that user pass
# through it (mode 0711) and holds nothing it may read but data/. Where that user cannot reach
# the run folder at all (a build folder under /root), data/ is a folder of its own under /tmp,
# named in the run folder's file data-location.

# shellcheck disable=SC2034 # the names below are for the scripts that source this file
pg_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../server-common.sh
source "$pg_repo/tools/server-common.sh"
pg_marker=.ksv-postgresql-run
pg_user=ksvtest
pg_database_name=ksvtest
pg_dsn=ksvtest
pg_driver_name="KSV PostgreSQL"

# Whether folder $1 holds the server's programs.
pg_is_bin() {
    [[ -x "$1/initdb" && -x "$1/pg_ctl" ]]
}

# The folder of initdb, pg_ctl and postgres (Debian: /usr/lib/postgresql/<version>/bin, the
# newest), overridable with KSV_PG_BIN.
pg_find_bin() {
    # shellcheck disable=SC2046,SC2086 # each one word
    server_first_found pg_is_bin "PostgreSQL is not installed (apt-get install postgresql)" \
        ${KSV_PG_BIN:-} $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r)
}

pg_is_file() {
    [[ -f "$1" ]]
}

# psqlODBC's Unicode driver, overridable with KSV_PG_ODBC_DRIVER.
pg_find_odbc_driver() {
    # shellcheck disable=SC2086 # KSV_PG_ODBC_DRIVER is one word or none
    server_first_found pg_is_file \
        "The PostgreSQL ODBC driver is not installed (apt-get install odbc-postgresql)" \
        ${KSV_PG_ODBC_DRIVER:-} /usr/lib/*/odbc/psqlodbcw.so /usr/lib/odbc/psqlodbcw.so
}

pg_run_dir() {
    server_run_dir "${1:-${KSV_PG_RUN_DIR:-$pg_repo/build/postgresql-run}}" '[[:space:];=]' \
        "The PostgreSQL run folder may not contain blanks, ';' or '='"
}

# The user the server runs as: this one, unless this one is root.
pg_server_user() {
    if [[ $(id -u) -ne 0 ]]; then
        id -un
        return 0
    fi
    local name
    for name in ${KSV_PG_SERVER_USER:-} postgres nobody; do
        if [[ -n "$name" ]] && id -u "$name" >/dev/null 2>&1 && [[ $(id -u "$name") -ne 0 ]]; then
            echo "$name"
            return 0
        fi
    done
    echo "No unprivileged user to run PostgreSQL as (set KSV_PG_SERVER_USER)" >&2
    return 1
}

# Runs a command as the server's user, with the environment it needs and no other.
pg_as_server() {
    if [[ $(id -u) -ne 0 ]]; then
        "$@"
    else
        runuser -u "$pg_server" -- env -i PATH=/usr/bin:/bin LC_ALL=C "$@"
    fi
}

# The cluster's folder of a run folder.
pg_data_dir() {
    local run=$1
    if [[ -r "$run/data-location" ]]; then
        cat -- "$run/data-location"
    else
        echo "$run/data"
    fi
}

# True while the cluster of the run folder has a running server.
pg_running() {
    local data
    data=$(pg_data_dir "$1")
    [[ -d "$data" ]] && pg_as_server "$pg_bin/pg_ctl" status -D "$data" >/dev/null 2>&1
}

pg_stop_server() {
    local run=$1 data
    data=$(pg_data_dir "$run")
    [[ -f "$data/postmaster.pid" ]] || return 0
    pg_as_server "$pg_bin/pg_ctl" stop -D "$data" -m fast -w -t 20 >/dev/null 2>&1 && return 0
    pg_as_server "$pg_bin/pg_ctl" stop -D "$data" -m immediate -w -t 10 >/dev/null 2>&1 || true
}

# Deletes a run folder, with the cluster it keeps elsewhere.
pg_remove_run_dir() {
    local run=$1 data
    data=$(pg_data_dir "$run")
    if [[ "$data" != "$run/data" && "$data" == /tmp/ksv-postgresql.*/data ]]; then
        rm -rf -- "$(dirname -- "$data")"
    fi
    rm -rf -- "$run"
}

pg_bin=$(pg_find_bin)
pg_server=$(pg_server_user)
