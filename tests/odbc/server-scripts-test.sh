#!/usr/bin/env bash
# Drives tools/postgresql/start-server.sh and stop-server.sh on a run folder of its own: the
# server's files belong to an unprivileged user (root runs it as another), a second start keeps
# the server and replaces its database, a password from the environment replaces the server and
# is written nowhere, the data source reaches it through unixODBC, stop ends the process and
# removes the folder, and a folder that is not a run folder is left alone.
#
#   server-scripts-test.sh SCRATCH_DIR
set -euo pipefail

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/postgresql" && pwd)
scratch=$1
run=$scratch/run
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

value() {
    sed -n "s/^$1=//p" "$run/connection"
}

# A statement through the run's ODBC data source (unixODBC's isql), as the host reaches it.
odbc_query() {
    local password=${KSV_PG_PASSWORD:-$(value password)}
    ODBCSYSINI=$run ODBCINI=$run/odbc.ini isql -b -d'|' -x0x09 "$(value dsn)" "$(value user)" \
        "$password" <<<"$1"
}

# The pid of the server of the run folder's cluster.
server_pid() {
    local data=$run/data
    [[ -r "$run/data-location" ]] && data=$(<"$run/data-location")
    head -n 1 "$data/postmaster.pid" 2>/dev/null
}

alive() {
    [[ -n "$1" && -d "/proc/$1" ]] && [[ "$(awk '{ print $3 }' "/proc/$1/stat")" != Z ]]
}

rm -rf -- "$scratch"
mkdir -p -- "$scratch"
trap 'bash "$tools/stop-server.sh" "$run" || true' EXIT
unset KSV_PG_PASSWORD KSV_PG_PORT

bash "$tools/start-server.sh" "$run" >"$scratch/out1" 2>&1 || fail "first start: $(cat "$scratch/out1")"
first_pid=$(server_pid)
alive "$first_pid" || fail "no server runs after the first start"
owner=$(stat -c %u "/proc/$first_pid")
[[ "$owner" != 0 ]] || fail "the server runs as root"
[[ $(id -u) -eq 0 || "$owner" == "$(id -u)" ]] || fail "the server runs as another user"
generated=$(value password)
[[ ${#generated} -ge 32 ]] || fail "the generated password is short or missing"
[[ "$(stat -c %a "$run/connection")" == 600 ]] || fail "the connection file is not mode 0600"
grep -qF -- "$generated" "$scratch/out1" && fail "start printed the password"
grep -rqaF -- "$generated" "$run/odbc.ini" "$run/odbcinst.ini" && fail "an ODBC file holds the password"
[[ "$(value host)" == 127.0.0.1 ]] || fail "the server is not on 127.0.0.1"

odbc_query "INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('77', 'left over')" >/dev/null ||
    fail "could not write through the data source"

# Again: the same server, a database without the row.
bash "$tools/start-server.sh" "$run" >"$scratch/out2" 2>&1 || fail "second start: $(cat "$scratch/out2")"
[[ "$(server_pid)" == "$first_pid" ]] || fail "a second start replaced a running server"
[[ "$(value password)" == "$generated" ]] || fail "a second start changed the password"
rows=$(odbc_query "SELECT COUNT(*) FROM EMPRESA" | tr -d ' \n')
[[ "$rows" == 0 ]] || fail "a second start kept the old database ($rows rows)"

# A password from the environment: a new server that takes it, and no trace of it on disk.
export KSV_PG_PASSWORD="it's-from-the-environment-$RANDOM"
bash "$tools/start-server.sh" "$run" >"$scratch/out3" 2>&1 || fail "start with KSV_PG_PASSWORD: $(cat "$scratch/out3")"
alive "$first_pid" && fail "the server of the generated password still runs"
[[ -z "$(value password)" ]] || fail "the connection file holds a password from the environment"
grep -rqaF -- "$KSV_PG_PASSWORD" "$run" "$scratch/out3" && fail "the password from the environment was written down"
[[ "$(odbc_query "SELECT 1" | tr -d ' \n')" == 1 ]] || fail "KSV_PG_PASSWORD does not log in"
second_pid=$(server_pid)
unset KSV_PG_PASSWORD

# Stop: the process ends and the folder goes; stopping again is no fault.
bash "$tools/stop-server.sh" "$run" || fail "stop failed"
alive "$second_pid" && fail "the server still runs after stop"
[[ -e "$run" ]] && fail "stop left the run folder"
bash "$tools/stop-server.sh" "$run" || fail "a second stop failed"

# A folder of something else is neither used nor deleted.
mkdir -p -- "$run"
echo keep >"$run/precious"
bash "$tools/start-server.sh" "$run" >/dev/null 2>&1 && fail "start took a folder that is not a run folder"
bash "$tools/stop-server.sh" "$run" >/dev/null 2>&1 && fail "stop accepted a folder that is not a run folder"
[[ -f "$run/precious" ]] || fail "a folder that is not a run folder lost its file"
rm -rf -- "$run"

if ((failures)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "server scripts: all checks passed"
