#!/usr/bin/env bash
# Drives tools/firebird/start-server.sh and stop-server.sh through the checks of
# tests/support/server-scripts-checks.sh, plus: the run folder is the owner's only.
#
#   server-scripts-test.sh SCRATCH_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tools=$(cd "$here/../../tools/firebird" && pwd)
scratch=$1
run=$scratch/run
password_variable=KSV_FB_PASSWORD
# shellcheck source=../support/server-scripts-checks.sh
source "$here/../support/server-scripts-checks.sh"

# isql-fb on the run folder's database.
isql_test() {
    ISC_USER=SYSDBA ISC_PASSWORD=$(test_password) isql-fb -q -b \
        "127.0.0.1/$(value port):$(value database)"
}

server_pid() {
    cat -- "$run/server.pid" 2>/dev/null
}

insert_left_over() {
    isql_test <<<"INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('77', 'left over'); COMMIT;"
}

count_companies() {
    isql_test <<<"SET HEADING OFF; SELECT COUNT(*) FROM EMPRESA;"
}

select_one() {
    isql_test <<<"SET HEADING OFF; SELECT 1 FROM RDB\$DATABASE;"
}

check_first_start() {
    [[ "$(stat -c %a "$run")" == 700 ]] || fail "the run folder is not mode 0700"
}

run_server_script_checks
