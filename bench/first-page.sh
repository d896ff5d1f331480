#!/usr/bin/env bash
# The first page of the detail reports on a large run, on SQLite, Firebird and PostgreSQL
# (through ODBC): "Rateio de Despesas/Receitas por Centro de Custo" and "... por Filial" with the
# whole sample as their filter, on ksv-sampledata --rows N --seed 1 (1,000,000 apportionment rows
# by default). In each round, in turns (the order reversed every other round):
#   - the server's own first row: its own client (sqlite3, isql-fb, psql with FETCH_COUNT=100, a
#     cursor as psqlODBC's UseDeclareFetch reads one) running the same query with the same values,
#     from the start of the program to the first byte it writes (a block of its output, some
#     forty rows), connection included;
#   - the kit's first row (ksv-report-bench --mode first-row: the run's thread and connection,
#     the statement, its first row);
#   - the preview's first page (--mode preview, offscreen: Visualizar to the first page shown).
# Each figure is the median of the rounds with its range; "pairs" is the median of the rounds'
# first page over the same round's server first row. Budget: the first page within 500 ms.
# With KSV_BENCH_TOTALS=1 each round also times the whole query (--mode query, rows read and
# dropped), what the group-at-a-time plans cost or save over the full run.
#
#   bench/first-page.sh   KSV_BUILD_DIR (build), KSV_BENCH_ROWS (1000000), KSV_BENCH_ROUNDS (5),
#                         KSV_BENCH_DATABASES ("sqlite firebird postgresql"),
#                         KSV_BENCH_REPORT_LIST (the reports by index, "0 1"; 2 is the summary,
#                         whose first page is its whole run),
#                         KSV_BENCH_REPORTS (a report folder, default reports/: another one
#                         times other queries on the same data), KSV_BENCH_KEEP=1 keeps the data
#                         and servers' folder (printed) for another run through KSV_BENCH_WORK.
#
# Firebird and PostgreSQL run on private servers on 127.0.0.1 in the work folder
# (tools/firebird/start-server.sh, tools/postgresql/start-server.sh) with passwords made for
# them; loading 1,000,000 rows takes a few minutes on each. Nothing here runs under ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
rows=${KSV_BENCH_ROWS:-1000000}
rounds=${KSV_BENCH_ROUNDS:-5}
databases=${KSV_BENCH_DATABASES:-"sqlite firebird postgresql"}
reports=${KSV_BENCH_REPORTS:-$root/reports}
budget_ms=500

for tool in sqlite3 isql-fb psql; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool (Debian packages sqlite3, firebird3.0-utils, postgresql-client)" >&2
        exit 1
    }
done
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target ksv-sampledata ksv-report-bench >/dev/null
generator=$build/bin/ksv-sampledata
bench=$build/bin/ksv-report-bench
export QT_QPA_PLATFORM=offscreen

work=${KSV_BENCH_WORK:-$(mktemp -d)}
mkdir -p -- "$work"
cleanup() {
    [[ "${KSV_BENCH_KEEP:-0}" == 1 ]] && {
        echo "Kept: KSV_BENCH_WORK=$work (servers still running)"
        return
    }
    if [[ -d "$work/firebird" ]]; then
        "$root/tools/firebird/stop-server.sh" "$work/firebird" || true
    fi
    if [[ -d "$work/postgresql" ]]; then
        "$root/tools/postgresql/stop-server.sh" "$work/postgresql" || true
    fi
    rm -rf -- "$work"
}
trap cleanup EXIT

value() { sed -n "s/^$2=//p" "$1/connection" | head -n 1; }
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }
now_ns() { date +%s%N; }

# Milliseconds from the start of the command to the first byte it writes; the command is then
# left to end on its broken pipe.
first_byte_ms() {
    local start stamp=$work/first-byte
    rm -f -- "$stamp"
    start=$(now_ns)
    "$@" 2>/dev/null | {
        head -c 1 >/dev/null
        now_ns >"$stamp"
    } || true
    [[ -s "$stamp" ]] || {
        echo "no output from: $*" >&2
        return 1
    }
    echo $((($(<"$stamp") - start) / 1000000))
}

# "median (min–max)" of the numbers on standard input.
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.0f (%.0f–%.0f)", m, v[1], v[NR] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

prepare_sqlite() {
    target=(--database "$work/sample.sqlite")
    [[ -f "$work/sample.sqlite" ]] ||
        "$generator" --rows "$rows" --seed 1 --sqlite "$work/sample.sqlite" >/dev/null
}

prepare_firebird() {
    local run=$work/firebird
    if [[ ! -f "$run/loaded" ]]; then
        "$root/tools/firebird/start-server.sh" "$run" >/dev/null
        KSV_DB_PASSWORD=$(value "$run" password) "$generator" --rows "$rows" --seed 1 \
            --firebird "$(value "$run" host):$(value "$run" port)$(value "$run" database)" >/dev/null
        : >"$run/loaded"
    fi
    KSV_DB_PASSWORD=$(value "$run" password)
    export KSV_DB_PASSWORD ISC_USER=SYSDBA ISC_PASSWORD=$KSV_DB_PASSWORD
    target=(--firebird "$(value "$run" host):$(value "$run" port)$(value "$run" database)")
    fb_dsn="$(value "$run" host)/$(value "$run" port):$(value "$run" database)"
}

prepare_postgresql() {
    local run=$work/postgresql
    if [[ ! -f "$run/loaded" ]]; then
        "$root/tools/postgresql/start-server.sh" "$run" >/dev/null
        ODBCSYSINI=$run ODBCINI=$run/odbc.ini KSV_DB_PASSWORD=$(value "$run" password) \
            "$generator" --rows "$rows" --seed 1 --odbc "$(value "$run" dsn)" \
            --user "$(value "$run" user)" >/dev/null
        PGPASSWORD=$(value "$run" password) psql -X -q -h 127.0.0.1 -p "$(value "$run" port)" \
            -U "$(value "$run" user)" -d "$(value "$run" database)" -c ANALYZE
        : >"$run/loaded"
    fi
    KSV_DB_PASSWORD=$(value "$run" password)
    export ODBCSYSINI=$run ODBCINI=$run/odbc.ini KSV_DB_PASSWORD
    export PGPASSWORD=$KSV_DB_PASSWORD PGCLIENTENCODING=UTF8
    target=(--odbc "$(value "$run" dsn)" --user "$(value "$run" user)")
    pg_args=(-h 127.0.0.1 -p "$(value "$run" port)" -U "$(value "$run" user)"
        -d "$(value "$run" database)")
}

# The server's own client on the report's query, to its first byte.
floor_ms() {
    local db=$1 script=$2
    case $db in
    sqlite) first_byte_ms sqlite3 -batch "$work/sample.sqlite" <"$script" ;;
    firebird) first_byte_ms isql-fb -q -ch UTF8 -i "$script" "$fb_dsn" ;;
    postgresql) first_byte_ms psql -X -A -t -v FETCH_COUNT=100 "${pg_args[@]}" -f "$script" ;;
    esac
}

# The floor's script: the query as the kit binds it, its output to standard output.
floor_script() {
    local db=$1 report=$2 script=$3
    case $db in
    sqlite)
        "$bench" --reports "$reports" "${target[@]}" --report "$report" --mode floor 2>/dev/null |
            sed '/^\.timer on$/d; /^\.output/d' >"$script"
        ;;
    firebird)
        {
            echo 'SET HEADING OFF;'
            "$bench" --reports "$reports" "${target[@]}" --report "$report" --mode floor \
                2>/dev/null | sed '/^SET STATS ON;$/d; /^OUTPUT/d'
        } >"$script"
        ;;
    postgresql)
        "$bench" --reports "$reports" "${target[@]}" --report "$report" --mode odbc-floor \
            2>/dev/null | sed 's/$/;/' >"$script"
        ;;
    esac
}

kit() {
    "$bench" --reports "$reports" "${target[@]}" --report "$1" --mode "$2" 2>/dev/null
}

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Rows: $rows, rounds: $rounds, reports: $reports"
printf '| database | report | server first row ms | kit first row ms | first page ms | pairs | budget %s ms |%s\n' \
    "$budget_ms" "$([[ "${KSV_BENCH_TOTALS:-0}" == 1 ]] && echo ' whole query ms |')"
printf '|---|---|---:|---:|---:|---:|:---:|%s\n' "$([[ "${KSV_BENCH_TOTALS:-0}" == 1 ]] && echo '---:|')"
for db in $databases; do
    "prepare_$db"
    for report in ${KSV_BENCH_REPORT_LIST:-0 1}; do
        script=$work/floor-$db-$report.sql
        floor_script "$db" "$report" "$script"
        for file in floor first page pairs whole; do
            : >"$work/$file"
        done
        title=""
        for ((round = 0; round < rounds; round++)); do
            steps=(floor first page)
            ((round % 2)) && steps=(page first floor)
            for step in "${steps[@]}"; do
                case $step in
                floor) f=$(floor_ms "$db" "$script") && echo "$f" >>"$work/floor" ;;
                first) kit "$report" first-row | field first_row_ms >>"$work/first" ;;
                page)
                    line=$(kit "$report" preview)
                    title=$(sed -n 's/^report="\([^"]*\)".*/\1/p' <<<"$line")
                    p=$(field first_page_ms <<<"$line")
                    # A run that ends before the preview's 5 ms sampler saw its first page: the
                    # page was shown by the end at the latest.
                    ((p >= 0)) || p=$(field last_page_ms <<<"$line")
                    echo "$p" >>"$work/page"
                    ;;
                esac
            done
            awk -v p="$p" -v f="$f" 'BEGIN { if (f > 0) printf "%.3f\n", p / f }' >>"$work/pairs"
            if [[ "${KSV_BENCH_TOTALS:-0}" == 1 ]]; then
                kit "$report" query | field ms >>"$work/whole"
            fi
        done
        page_median=$(median <"$work/page")
        met=$(awk -v m="$page_median" -v b="$budget_ms" 'BEGIN { print (m <= b) ? "yes" : "no" }')
        printf '| %s | %s | %s | %s | %s | %s | %s |%s\n' "$db" "$title" \
            "$(summary <"$work/floor")" "$(summary <"$work/first")" "$(summary <"$work/page")" \
            "$(median <"$work/pairs")" "$met" \
            "$([[ "${KSV_BENCH_TOTALS:-0}" == 1 ]] && echo " $(summary <"$work/whole") |")"
    done
done
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
