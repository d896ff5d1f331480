#!/usr/bin/env bash
# The CSV export through ODBC to PostgreSQL against its floors, as the operator waits for it: one
# report of KSV714 (default 0, "por Centro de Custo") with the whole sample as its filter, the
# whole export to a file (`ksv-report-bench --odbc ... --mode csv`: the run's thread and
# connection, the query, the group engine, the cells, the file written and put in its place),
# against the same query's rows written to a file by PostgreSQL's own client
# (`psql -c "\copy (<query>) to FILE csv"`) and by unixODBC's `isql` through the same data source
# and driver. The kit runs twice: on a data source with `UseDeclareFetch = 1, Fetch = 100` (as the
# README's example) and on one that leaves psqlODBC's default (no server cursor). Each is timed
# from its start to its end (wall clock) with its peak resident set; all four run in turn, the
# order reversed every other round, KSV_BENCH_REPEATS rounds at each size. Fixed costs (start,
# definitions, connection) cancel out by taking the median at the smallest size from the median at
# the largest.
#
#   bench/odbc-csv.sh   KSV_BUILD_DIR (default build), KSV_BENCH_ROWS ("10000 1000000"),
#                       KSV_BENCH_REPEATS (3), KSV_BENCH_REPORT (0), KSV_BENCH_CPUS ("0-3 0,1")
#
# A private PostgreSQL server (tools/postgresql/start-server.sh) runs on 127.0.0.1 in a temporary
# folder for the length of the run, its password random and never on a command line; it is
# stopped and the folder removed at the end. Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
read -ra sizes <<<"${KSV_BENCH_ROWS:-10000 1000000}"
repeats=${KSV_BENCH_REPEATS:-3}
report=${KSV_BENCH_REPORT:-0}
read -ra cpu_sets <<<"${KSV_BENCH_CPUS:-0-3 0,1}"

for tool in psql isql taskset /usr/bin/time sha256sum; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool (Debian packages postgresql-client, unixodbc, util-linux, time)" >&2
        exit 1
    }
done
((${#sizes[@]} == 2)) || { echo "KSV_BENCH_ROWS takes two sizes" >&2; exit 2; }
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
bench=$build/bin/ksv-report-bench
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d /tmp/ksv-odbc-bench.XXXXXXXX)
run=$work/postgresql
cleanup() {
    "$root/tools/postgresql/stop-server.sh" "$run" >/dev/null 2>&1 || true
    rm -rf -- "$work"
}
trap cleanup EXIT
KSV_PG_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
export KSV_PG_PASSWORD
"$root/tools/postgresql/start-server.sh" "$run" >/dev/null
value() { sed -n "s/^$1=//p" "$run/connection"; }
port=$(value port)
user=$(value user)
driver=$(value driver)
export ODBCSYSINI=$run ODBCINI=$work/odbc.ini KSV_DB_PASSWORD=$KSV_PG_PASSWORD
psql_server() { # database, then psql's arguments
    PGPASSWORD=$KSV_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning" psql -X -q \
        -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$user" -d "$@"
}

# Three data sources per size: as the README's example, psqlODBC's defaults, and the README's
# with the password in it for isql (this file is the run's own, mode 0600, removed at the end).
umask 077
: >"$ODBCINI"
for size in "${sizes[@]}"; do
    psql_server postgres -c "CREATE DATABASE bench_$size" >/dev/null
    for source in declare plain isql; do
        {
            echo "[${source}_$size]"
            echo "Driver = $driver"
            echo "Servername = 127.0.0.1"
            echo "Port = $port"
            echo "Database = bench_$size"
            echo "SSLmode = disable"
            if [[ $source != plain ]]; then
                echo "UseDeclareFetch = 1"
                echo "Fetch = 100"
            fi
            if [[ $source == isql ]]; then
                echo "Username = $user"
                echo "Password = $KSV_PG_PASSWORD"
            fi
        } >>"$ODBCINI"
    done
    "$build/bin/ksv-sampledata" --rows "$size" --seed 1 --odbc "declare_$size" --schema \
        --user "$user" >/dev/null
    psql_server "bench_$size" -c "VACUUM ANALYZE" >/dev/null
done

now_ns() { date +%s%N; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
spread() { # "min median max" of the numbers on standard input, one per line
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%d %d %d\n", v[1], m, v[NR] }'
}

# Runs one program of the round under taskset -c $cpus, standard input from $2; appends its wall
# time (ms) to $work/$1.ms and its peak resident set (KiB) to $work/$1.kib.
timed() {
    local name=$1 input=$2 start
    shift 2
    start=$(now_ns)
    taskset -c "$cpus" /usr/bin/time -f %M -o "$work/rss.txt" "$@" <"$input" >"$work/out.txt" \
        2>"$work/err.txt" || {
        cat "$work/err.txt" >&2
        return 1
    }
    echo $((($(now_ns) - start) / 1000000)) >>"$work/$name.ms"
    cat "$work/rss.txt" >>"$work/$name.kib"
}

programs=(kit_declare kit_plain psql isql)
one() { # program, size
    case $1 in
    kit_declare | kit_plain)
        timed "$1$2" /dev/null "$bench" --odbc "${1#kit_}_$2" --user "$user" --report "$report" \
            --mode csv --out "$work/kit.csv"
        ;;
    psql)
        timed "$1$2" "$work/copy-$2.sql" env PGPASSWORD="$KSV_PG_PASSWORD" psql -X -q \
            -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$user" -d "bench_$2" -f -
        ;;
    isql) timed "$1$2" "$work/query-$2.sql" sh -c "isql -b -d';' isql_$2 >'$work/isql.csv'" ;;
    esac
}

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "load $(load) at the start"
echo "PostgreSQL $(psql --version | awk '{ print $3 }'), psqlODBC" \
    "$(dpkg-query -W -f '${Version}' odbc-postgresql 2>/dev/null || echo '?'), unixODBC" \
    "$(dpkg-query -W -f '${Version}' unixodbc 2>/dev/null || echo '?'), build type" \
    "$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
echo "Wall time of the whole program, ms (min/median/max of $repeats rounds), peak RSS MiB (max);"
echo "net = median at ${sizes[1]} rows less median at ${sizes[0]}; ratios = kit net / floor net."

sums=
for size in "${sizes[@]}"; do
    "$bench" --odbc "declare_$size" --user "$user" --report "$report" --mode psql-floor \
        --out "$work/psql.csv" >"$work/copy-$size.sql" 2>/dev/null
    "$bench" --odbc "declare_$size" --user "$user" --report "$report" --mode odbc-floor \
        >"$work/query-$size.sql" 2>/dev/null
done
for cpus in "${cpu_sets[@]}"; do
    printf '\ntaskset -c %s (load %s)\n' "$cpus" "$(load)"
    rm -f -- "$work"/*.ms "$work"/*.kib
    for size in "${sizes[@]}"; do
        for ((i = 0; i < repeats; i++)); do
            order=("${programs[@]}")
            if ((i % 2)); then order=(isql psql kit_plain kit_declare); fi
            for program in "${order[@]}"; do one "$program" "$size"; done
        done
        sums="$sums$size rows: kit $(sha256sum "$work/kit.csv" | cut -c1-16), lines: kit"
        sums="$sums $(wc -l <"$work/kit.csv"), psql $(wc -l <"$work/psql.csv"), isql"
        sums="$sums $(wc -l <"$work/isql.csv")"$'\n'
    done
    printf '%-12s %20s %20s %8s %10s %10s %7s %7s\n' program "${sizes[0]} rows" "${sizes[1]} rows" \
        net_ms "MiB small" "MiB large" "/psql" "/isql"
    declare -A net=() line=()
    for program in "${programs[@]}"; do
        read -r low0 mid0 high0 < <(spread <"$work/$program${sizes[0]}.ms")
        read -r low1 mid1 high1 < <(spread <"$work/$program${sizes[1]}.ms")
        net[$program]=$((mid1 - mid0))
        rss0=$(sort -g "$work/$program${sizes[0]}.kib" | tail -n 1)
        rss1=$(sort -g "$work/$program${sizes[1]}.kib" | tail -n 1)
        line[$program]=$(printf '%-12s %20s %20s %8d %10.1f %10.1f' "$program" \
            "$low0/$mid0/$high0" "$low1/$mid1/$high1" "${net[$program]}" \
            "$(awk -v k="$rss0" 'BEGIN { print k / 1024 }')" \
            "$(awk -v k="$rss1" 'BEGIN { print k / 1024 }')")
    done
    for program in "${programs[@]}"; do
        printf '%s %7s %7s\n' "${line[$program]}" \
            "$(awk -v a="${net[$program]}" -v b="${net[psql]}" 'BEGIN { printf "%.2f", a / b }')" \
            "$(awk -v a="${net[$program]}" -v b="${net[isql]}" 'BEGIN { printf "%.2f", a / b }')"
    done
    # Each pair of a round: the kit's time over psql's in the same round, at the large size.
    paste "$work/kit_declare${sizes[1]}.ms" "$work/psql${sizes[1]}.ms" |
        awk '{ printf "%s%.2f", (NR > 1 ? " " : "pairs kit_declare/psql, whole runs: "), $1 / $2 }
             END { print "" }'
done
printf '\nLoad at the end: %s\n' "$(load)"
echo "The kit's files (sha256, first 16 digits) and the lines of each program's file:"
sort -u <<<"$sums" | sed '/^$/d'
