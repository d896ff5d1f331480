#!/usr/bin/env bash
# Starts a private Firebird 3 server on 127.0.0.1 for the tests and gives it a fresh database
# built from db/firebird/schema.sql, then from each --seed script in order.
#
#   start-server.sh [--seed FILE]... [RUN_DIR]
#
#   RUN_DIR          the server's folder (default: $KSV_FB_RUN_DIR, else build/firebird-run)
#   KSV_FB_PASSWORD  the SYSDBA password; when unset a random one is made for this server
#   KSV_FB_PORT      the port; when unset a free one from 30500 to 30599
#
# Running it again while the server runs keeps the server and replaces the database. The tests
# find host, port, database and user in RUN_DIR/connection (mode 0600); the password is written
# there only when it was generated here, never when it came from the environment. Nothing this
# script prints holds the password: it reaches isql-fb through ISC_PASSWORD or standard input.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

server_parse_arguments "$@"

umask 077
run=$(fb_run_dir "$run_arg")
server_check_ours "$run" "$fb_marker" Firebird
isql=$(fb_find_program isql-fb "$fb_home/bin/isql")
schema=$fb_repo/db/firebird/schema.sql
database=$run/$fb_database_name

export FIREBIRD=$run/root FIREBIRD_LOCK=$run/lock FIREBIRD_TMP=$run/tmp
export ISC_USER=$fb_user
unset ISC_PASSWORD

# isql-fb over TCP as SYSDBA; -b makes a failing statement fail the call.
isql_remote() {
    ISC_PASSWORD=$password "$isql" -q -b "$@"
}

can_log_in() {
    [[ -e "$database" ]] &&
        isql_remote "127.0.0.1/$port:$database" <<<"SELECT 1 FROM RDB\$DATABASE;" >/dev/null 2>&1
}

# True when process $1 owns the socket listening on 127.0.0.1:$2: the server is up, and it is
# ours rather than another that took the port first.
listens() {
    local pid=$1 inode fd
    inode=$(awk -v a="$(printf '0100007F:%04X' "$2")" '$2 == a && $4 == "0A" { print $10 }' \
        /proc/net/tcp)
    [[ -n "$inode" ]] || return 1
    for fd in "/proc/$pid/fd"/*; do
        [[ "$(readlink "$fd" 2>/dev/null)" == "socket:[$inode]" ]] && return 0
    done
    return 1
}

fresh_run_dir() {
    fb_stop_server "$run"
    fb_remove_run_dir "$run"
    mkdir -p -- "$run"/{root,lock,tmp}
    : >"$run/$fb_marker"
    # The character sets are found through the root folder and must be real files there: Firebird
    # resolves a link to the module and then no longer knows it as the one it was told to load.
    mkdir -p -- "$run/root/intl"
    cp -L -- "$fb_home"/intl/* "$run/root/intl/"
    cp -L -- "$fb_home/plugins.conf" "$run/root/plugins.conf"
    printf '# No aliases: the tests name the database by its path.\n' >"$run/root/databases.conf"
}

write_config() {
    cat >"$run/root/firebird.conf" <<EOF
# One test run's server; everything not set here keeps Firebird's defaults.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $run/security3.fdb
DatabaseAccess = Restrict $run
TempDirectories = $run/tmp
UdfAccess = None
ServerMode = Super
EOF
}

# The security database and its one user, made in embedded mode before the server runs, so the
# password is never on a command line. Needs firebird.conf in place: without it the user would go
# to the system's security database.
create_security_database() {
    local quoted=${password//\'/\'\'} out
    [[ -f "$run/root/firebird.conf" ]]
    out=$("$isql" -q -b 2>&1 <<EOF
CREATE DATABASE '$run/security3.fdb';
CREATE USER $fb_user PASSWORD '$quoted' USING PLUGIN Srp;
COMMIT;
EOF
    ) || {
        echo "Could not create the security database: ${out//"$password"/<password>}" >&2
        return 1
    }
}

# Starts the server on $port and waits until it listens; fails when it does not within 10 s.
launch() {
    local pid tries
    setsid "$fb_server" </dev/null >"$run/server.out" 2>&1 &
    pid=$!
    echo "$pid" >"$run/server.pid"
    for ((tries = 0; tries < 100; tries++)); do
        if listens "$pid" "$port"; then
            return 0
        fi
        fb_alive "$pid" || break
        sleep 0.1
    done
    fb_stop_server "$run"
    return 1
}

configure_and_launch() {
    write_config
    launch
}

start_server() {
    local ports
    ports=$(server_candidate_ports "${KSV_FB_PORT:-}" 30500 "$run")
    fresh_run_dir
    port=${ports%%$'\n'*}
    write_config
    create_security_database
    server_start_on_a_free_port Firebird "$run" "${KSV_FB_PORT:-}" 30500 "$run/server.out" \
        configure_and_launch
}

# The server of this run folder runs and takes the password.
serves() {
    fb_server_pid "$run" >/dev/null && can_log_in
}

write_connection_file() {
    server_write_connection_file "$run" Firebird tools/firebird/start-server.sh KSV_FB_PASSWORD \
        host=127.0.0.1 "port=$port" "database=$database" "user=$fb_user"
}

recreate_database() {
    local dsn=127.0.0.1/$port:$database seed
    if [[ -e "$database" ]]; then
        isql_remote "$dsn" <<<'DROP DATABASE;' >/dev/null
    fi
    isql_remote <<<"CREATE DATABASE '$dsn' DEFAULT CHARACTER SET WIN1252;" >/dev/null
    isql_remote -ch UTF8 -i "$schema" "$dsn"
    for seed in "${seeds[@]}"; do
        isql_remote -ch UTF8 -i "$seed" "$dsn"
    done
}

if ! server_still_serves "$run" KSV_FB_PASSWORD KSV_FB_PORT serves; then
    server_renew_password
    start_server
fi
write_connection_file
recreate_database
echo "Firebird test server on 127.0.0.1:$port, database $database"
