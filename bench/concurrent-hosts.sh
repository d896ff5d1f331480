#!/usr/bin/env bash
# Many clerks at once: N ksv-host processes (KSV_CONCURRENT_HOSTS, 10 by default) each export the
# KSV714 report to CSV for one of four filters while a writer commits about 100 transactions a
# second, on the database named (firebird, postgresql through ODBC, sqlite), against one host
# alone per filter. It is tests/lifetime/concurrent_reports.sh, which checks every CSV against its
# single run and fails on any host that failed; this prints its figures: the batch's wall time,
# a single run's, the writer's pace and, on PostgreSQL, the most sessions the server held.
#
#   KSV_CONCURRENT_HOSTS=100 bench/concurrent-hosts.sh postgresql
#
# Needs a built tree (KSV_BIN, KSV_REPORTS, KSV_FB_RUN_DIR / KSV_PG_RUN_DIR as CTest sets them;
# by default the build folder's).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
export KSV_BIN=${KSV_BIN:-$build/bin}
export KSV_REPORTS=${KSV_REPORTS:-$build/reports}
export KSV_FB_RUN_DIR=${KSV_FB_RUN_DIR:-$build/firebird-run}
export KSV_PG_RUN_DIR=${KSV_PG_RUN_DIR:-$build/postgresql-run}
echo "machine: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
exec bash "$root/tests/lifetime/concurrent_reports.sh" "${1:?firebird, postgresql or sqlite}"
