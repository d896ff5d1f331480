#!/usr/bin/env bash
# Stops the private Firebird server of a run folder and deletes the folder with its databases,
# its configuration and the connection file.
#
#   stop-server.sh [RUN_DIR]    (default: $KSV_FB_RUN_DIR, else build/firebird-run)
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

run=$(fb_run_dir "${1:-}")
server_stop_and_remove "$run" "$fb_marker" Firebird fb_stop_server fb_remove_run_dir
