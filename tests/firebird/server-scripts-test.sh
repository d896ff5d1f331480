#!/usr/bin/env bash
# Drives start-server.sh and stop-server.sh on a run folder of its own: a second start keeps the
# server and replaces its database, a password from the environment replaces the server and is
# written nowhere, stop ends the process and removes the folder, and a folder that is not a run
# folder is left alone.
#
#   server-scripts-test.sh SCRATCH_DIR
set -euo pipefail

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/firebird" && pwd)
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

# Runs isql-fb on the run folder's database, with the password of the connection file or of
# the environment.
isql_test() {
    local password=${KSV_FB_PASSWORD:-$(value password)}
    ISC_USER=SYSDBA ISC_PASSWORD=$password isql-fb -q -b \
        "127.0.0.1/$(value port):$(value database)"
}

alive() {
    [[ -d "/proc/$1" ]] && [[ "$(awk '{ print $3 }' "/proc/$1/stat")" != Z ]]
}

rm -rf -- "$scratch"
mkdir -p -- "$scratch"
trap 'bash "$tools/stop-server.sh" "$run" || true' EXIT
unset KSV_FB_PASSWORD KSV_FB_PORT

# A generated password: in the connection file only, which only its owner may read.
bash "$tools/start-server.sh" "$run" >"$scratch/out1" 2>&1 || fail "first start: $(cat "$scratch/out1")"
first_pid=$(<"$run/server.pid")
generated=$(value password)
[[ ${#generated} -ge 32 ]] || fail "the generated password is short or missing"
[[ "$(stat -c %a "$run/connection")" == 600 ]] || fail "the connection file is not mode 0600"
[[ "$(stat -c %a "$run")" == 700 ]] || fail "the run folder is not mode 0700"
grep -qF -- "$generated" "$scratch/out1" && fail "start printed the password"

isql_test <<<"INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('77', 'left over'); COMMIT;" ||
    fail "could not write to the database"

# Again: the same server, a database without the row.
bash "$tools/start-server.sh" "$run" >"$scratch/out2" 2>&1 || fail "second start: $(cat "$scratch/out2")"
[[ "$(<"$run/server.pid")" == "$first_pid" ]] || fail "a second start replaced a running server"
[[ "$(value password)" == "$generated" ]] || fail "a second start changed the password"
rows=$(isql_test <<<"SET HEADING OFF; SELECT COUNT(*) FROM EMPRESA;" | tr -d ' \n')
[[ "$rows" == 0 ]] || fail "a second start kept the old database ($rows rows)"

# A password from the environment: a new server that takes it, and no trace of it on disk.
export KSV_FB_PASSWORD="it's-from-the-environment-$RANDOM"
bash "$tools/start-server.sh" "$run" >"$scratch/out3" 2>&1 || fail "start with KSV_FB_PASSWORD: $(cat "$scratch/out3")"
alive "$first_pid" && fail "the server of the generated password still runs"
[[ -z "$(value password)" ]] || fail "the connection file holds a password from the environment"
grep -rqaF -- "$KSV_FB_PASSWORD" "$run" "$scratch/out3" && fail "the password from the environment was written down"
isql_test <<<"SELECT 1 FROM RDB\$DATABASE;" >/dev/null || fail "KSV_FB_PASSWORD does not log in"
second_pid=$(<"$run/server.pid")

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
