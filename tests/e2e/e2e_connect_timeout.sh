#!/usr/bin/env bash
# End to end in a real window: ksv-host started by a person against a Firebird server that takes
# the connection and answers nothing (a listener of the test's own on loopback, as a stopped
# server is): within the settings' connect timeout (2 s) it shows the message box with the
# Portuguese reason, says the same on its standard error, and ends with code 1 once it is closed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh"

command -v python3 >/dev/null || { echo "e2e: missing python3, skipped" >&2; exit 77; }

python3 - "$work/port" <<'PY' &
import socket, sys, time
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
with open(sys.argv[1] + ".new", "w") as out:
    out.write(str(listener.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".new", sys.argv[1])
taken = []
while True:
    connection, _ = listener.accept()
    taken.append(connection)  # held open, never answered
PY
listener=$!
trap 'kill "$listener" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 1 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
[[ -s "$work/port" ]] || fail "the silent listener did not start"

cat >"$work/ksv-host.ini" <<INI
[database]
kind=firebird
host=127.0.0.1
port=$(cat "$work/port")
path=/srv/ksv/ksv.fdb
user=SYSDBA
connect-timeout=2
INI
chmod 600 "$work/ksv-host.ini"

start_display
started=$(date +%s%N)
KSV_DB_PASSWORD=nenhuma start_host
box=$(window_named "^KSV — Gestão Empresarial$")
took=$((($(date +%s%N) - started) / 1000000))
echo "message box after $took ms"
((took >= 2000)) || fail "the message box came after $took ms, before the timeout"
((took < 6000)) || fail "the message box came after $took ms"
expected="Não foi possível conectar ao banco de dados /srv/ksv/ksv.fdb: o servidor do banco de dados não respondeu em 2 s. Detalhe: "
grep -qF -- "$expected" "$work/host.out" || fail "no message \"$expected\""

focus "$box"
press Return
for _ in $(seq 1 100); do host_alive || break; sleep 0.1; done
host_alive && fail "ksv-host still runs after its message box was closed"
code=0
wait "$host" || code=$?
host=
((code == 1)) || fail "ksv-host ended with $code"
echo "PASS: the connect timeout was told in the message box"
