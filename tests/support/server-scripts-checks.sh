# shellcheck shell=bash
# The checks that tests/firebird and tests/odbc run on their server's start-server.sh and
# stop-server.sh, in a run folder of their own: a second start keeps the server and replaces its
# database, a password from the environment replaces the server and is written nowhere, stop ends
# the process and removes the folder, and a folder that is not a run folder is left alone.
#
# The script that sources this sets tools (the scripts' folder), scratch, run and password_variable
# (KSV_FB_PASSWORD or KSV_PG_PASSWORD), and defines:
#   server_pid             the pid of the run folder's server
#   insert_left_over       writes a row into EMPRESA
#   count_companies        prints the number of rows of EMPRESA
#   select_one             prints 1 when the password logs in
#   check_first_start      the kind's own checks after the first start (may do nothing)
# and then calls run_server_script_checks.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

value() {
    sed -n "s/^$1=//p" "$run/connection"
}

alive() {
    [[ -n "$1" && -d "/proc/$1" ]] && [[ "$(awk '{ print $3 }' "/proc/$1/stat")" != Z ]]
}

# The password the tests log in with: the environment's, else the connection file's.
test_password() {
    local from_environment=${!password_variable:-}
    echo "${from_environment:-$(value password)}"
}

run_server_script_checks() {
    local first_pid second_pid generated rows
    rm -rf -- "$scratch"
    mkdir -p -- "$scratch"
    trap 'bash "$tools/stop-server.sh" "$run" || true' EXIT
    unset "$password_variable" KSV_FB_PORT KSV_PG_PORT

    # A generated password: in the connection file only, which only its owner may read.
    bash "$tools/start-server.sh" "$run" >"$scratch/out1" 2>&1 || fail "first start: $(cat "$scratch/out1")"
    first_pid=$(server_pid)
    alive "$first_pid" || fail "no server runs after the first start"
    generated=$(value password)
    [[ ${#generated} -ge 32 ]] || fail "the generated password is short or missing"
    [[ "$(stat -c %a "$run/connection")" == 600 ]] || fail "the connection file is not mode 0600"
    grep -qF -- "$generated" "$scratch/out1" && fail "start printed the password"
    [[ "$(value host)" == 127.0.0.1 ]] || fail "the server is not on 127.0.0.1"
    check_first_start "$first_pid" "$generated"

    insert_left_over >/dev/null || fail "could not write to the database"

    # Again: the same server, a database without the row.
    bash "$tools/start-server.sh" "$run" >"$scratch/out2" 2>&1 || fail "second start: $(cat "$scratch/out2")"
    [[ "$(server_pid)" == "$first_pid" ]] || fail "a second start replaced a running server"
    [[ "$(value password)" == "$generated" ]] || fail "a second start changed the password"
    rows=$(count_companies | tr -d ' \n')
    [[ "$rows" == 0 ]] || fail "a second start kept the old database ($rows rows)"

    # A password from the environment: a new server that takes it, and no trace of it on disk.
    export "$password_variable=it's-from-the-environment-$RANDOM"
    bash "$tools/start-server.sh" "$run" >"$scratch/out3" 2>&1 ||
        fail "start with $password_variable: $(cat "$scratch/out3")"
    alive "$first_pid" && fail "the server of the generated password still runs"
    [[ -z "$(value password)" ]] || fail "the connection file holds a password from the environment"
    grep -rqaF -- "${!password_variable}" "$run" "$scratch/out3" &&
        fail "the password from the environment was written down"
    [[ "$(select_one | tr -d ' \n')" == 1 ]] || fail "$password_variable does not log in"
    second_pid=$(server_pid)
    unset "$password_variable"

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
}
