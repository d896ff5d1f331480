#!/usr/bin/env bash
# Stops the private PostgreSQL server of a run folder and deletes the folder with its cluster,
# its ODBC files and the connection file.
#
#   stop-server.sh [RUN_DIR]    (default: $KSV_PG_RUN_DIR, else build/postgresql-run)
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

run=$(pg_run_dir "${1:-}")
server_stop_and_remove "$run" "$pg_marker" PostgreSQL pg_stop_server pg_remove_run_dir
