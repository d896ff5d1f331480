#!/usr/bin/env bash
# Drives tools/postgresql/start-server.sh and stop-server.sh through the checks of
# tests/support/server-scripts-checks.sh, plus: the server's files belong to an unprivileged user
# (root runs it as another), and the data source reaches it through unixODBC without holding the
# password.
#
#   server-scripts-test.sh SCRATCH_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tools=$(cd "$here/../../tools/postgresql" && pwd)
scratch=$1
run=$scratch/run
password_variable=KSV_PG_PASSWORD
# shellcheck source=../support/server-scripts-checks.sh
source "$here/../support/server-scripts-checks.sh"

# A statement through the run's ODBC data source (unixODBC's isql), as the host reaches it.
odbc_query() {
    ODBCSYSINI=$run ODBCINI=$run/odbc.ini isql -b -d'|' -x0x09 "$(value dsn)" "$(value user)" \
        "$(test_password)" <<<"$1"
}

# The pid of the server of the run folder's cluster.
server_pid() {
    local data=$run/data
    [[ -r "$run/data-location" ]] && data=$(<"$run/data-location")
    head -n 1 "$data/postmaster.pid" 2>/dev/null
}

insert_left_over() {
    odbc_query "INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('77', 'left over')"
}

count_companies() {
    odbc_query "SELECT COUNT(*) FROM EMPRESA"
}

select_one() {
    odbc_query "SELECT 1"
}

check_first_start() {
    local pid=$1 generated=$2 owner
    owner=$(stat -c %u "/proc/$pid")
    [[ "$owner" != 0 ]] || fail "the server runs as root"
    [[ $(id -u) -eq 0 || "$owner" == "$(id -u)" ]] || fail "the server runs as another user"
    grep -rqaF -- "$generated" "$run/odbc.ini" "$run/odbcinst.ini" && fail "an ODBC file holds the password"
    return 0
}

run_server_script_checks
