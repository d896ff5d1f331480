# shellcheck shell=bash
# What the scripts of the private test servers (tools/firebird, tools/postgresql) share: their
# command line, the run folder, the connection file, the password, whether a running server
# serves again, the choice of a port, and the stop.

# Prints the first of the candidates from $3 on that the test command $1 takes (an empty
# candidate never); when none, says $2 and fails.
server_first_found() {
    local test=$1 missing=$2 candidate
    shift 2
    for candidate in "$@"; do
        if [[ -n "$candidate" ]] && "$test" "$candidate"; then
            echo "$candidate"
            return 0
        fi
    done
    echo "$missing" >&2
    return 1
}

# Reads "[--seed FILE]... [RUN_DIR]" into the array seeds and the name run_arg.
# shellcheck disable=SC2034 # for the script that calls it
server_parse_arguments() {
    seeds=()
    run_arg=
    while (($#)); do
        case "$1" in
        --seed)
            seeds+=("$(realpath -e -- "$2")")
            shift 2
            ;;
        -*)
            echo "Unknown option: $1" >&2
            exit 2
            ;;
        *)
            run_arg=$1
            shift
            ;;
        esac
    done
}

# Refuses run folder $1 when it exists, is not empty and has no marker file $2 of these scripts.
server_check_ours() {
    local run=$1 marker=$2 label=$3
    if [[ -d "$run" && ! -e "$run/$marker" && -n "$(ls -A -- "$run")" ]]; then
        echo "Not a $label run folder of ours, left alone: $run" >&2
        return 1
    fi
}

# The value of key $2 in the connection file of run folder $1, empty when there is none.
server_connection_value() {
    [[ -r "$1/connection" ]] || return 0
    sed -n "s/^$2=//p" "$1/connection" | head -n 1
}

# Sets password and password_origin: the one of environment variable $1 when it is set, else the
# one this run folder's server was given when it was generated here (empty if none).
server_choose_password() {
    local variable=$1 run=$2
    if [[ -n "${!variable:-}" ]]; then
        password=${!variable}
        password_origin=environment
    else
        password=$(server_connection_value "$run" password)
        password_origin=generated
    fi
}

server_new_password() {
    od -An -N18 -tx1 /dev/urandom | tr -d ' \n'
}

# True when something already listens on the TCP port $1, on any address.
server_port_in_use() {
    local hex
    hex=$(printf ':%04X ' "$1")
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v p="$hex" '
        index($2 " ", p) && $4 == "0A" { found = 1 } END { exit !found }'
}

# The ports to try, one a line: port $1 alone when it is set, else the hundred ports from $2 on,
# starting at a place that the run folder $3 decides. Runs side by side (two checkouts, the
# private servers of two tests) then seldom want the same port, and a server that a test stops
# and starts again on its port seldom finds it taken by another run meanwhile.
server_candidate_ports() {
    local fixed=$1 base=$2 run=$3 offset i
    if [[ -n "$fixed" ]]; then
        echo "$fixed"
        return 0
    fi
    offset=$(($(cksum <<<"$run" | cut -d ' ' -f 1) % 100))
    for ((i = 0; i < 100; i++)); do
        echo $((base + (offset + i) % 100))
    done
}

# Writes the connection file of run folder $1 for the tests, by way of a new file renamed over
# the old one. $2 names the server, $3 the script that writes it and $4 the environment variable
# a password from the environment came from; the rest are its key=value lines. The password
# itself is written only when it was generated here.
server_write_connection_file() {
    local run=$1 label=$2 writer=$3 variable=$4 line
    shift 4
    {
        echo "# The test $label server; written by $writer."
        for line in "$@"; do
            echo "$line"
        done
        if [[ "$password_origin" == generated ]]; then
            printf 'password=%s\n' "$password"
        else
            echo "password_from=$variable"
        fi
    } >"$run/connection.new"
    mv -f -- "$run/connection.new" "$run/connection"
}

# The run folder $1 as an absolute path, refused when it holds a character of the pattern $2:
# the server's configuration takes the path as a bare word. $3 says so.
server_run_dir() {
    local dir pattern=$2 refusal=$3
    dir=$(realpath -m -- "$1")
    if [[ "$dir" =~ $pattern ]]; then
        echo "$refusal: $dir" >&2
        return 1
    fi
    echo "$dir"
}

# True when the server of run folder $1 serves as it runs, so only its database is replaced: it
# has a password (environment variable $2, else the one generated for it) and a port (the one
# variable $3 asks for, when set), and the command from $4 on says it runs and lets one log in.
# Sets password, password_origin and port either way.
server_still_serves() {
    local run=$1 password_variable=$2 port_variable=$3
    shift 3
    server_choose_password "$password_variable" "$run"
    port=$(server_connection_value "$run" port)
    [[ -n "$password" && -n "$port" && "$port" == "${!port_variable:-$port}" ]] && "$@"
}

# A new password for a server about to start afresh, unless the one in use came from the
# environment.
server_renew_password() {
    if [[ "$password_origin" == generated ]]; then
        password=$(server_new_password)
    fi
}

# Starts the server of run folder $2 with the command from $6 on (which reads $port), on each
# candidate port (the one $3 fixes, else from $4 on) that nothing listens on, until it succeeds.
# When it never does, says so with the server's log $5, $1 naming the server, and fails.
server_start_on_a_free_port() {
    local label=$1 run=$2 fixed=$3 base=$4 log=$5
    shift 5
    for port in $(server_candidate_ports "$fixed" "$base" "$run"); do
        server_port_in_use "$port" && continue
        "$@" && return 0
    done
    echo "The $label server did not start on 127.0.0.1 (ports ${fixed:-$base-$((base + 99))})." >&2
    cat "$log" >&2 || true
    return 1
}

# Stops the server of run folder $1 with the command $4 and deletes the folder with the command
# $5; nothing to do when there is no such folder, and a folder without the marker file $2 of
# these scripts ($3 naming the server) is refused.
server_stop_and_remove() {
    local run=$1 marker=$2 label=$3 stop=$4 remove=$5
    [[ -d "$run" ]] || return 0
    server_check_ours "$run" "$marker" "$label" || return 1
    "$stop" "$run"
    "$remove" "$run"
}
