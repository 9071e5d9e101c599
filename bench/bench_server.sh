#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Connections per second that build/bin/server sustains for short
# connect-send-close peers, side by side with socat on the same load. Both
# listen with the queue the server takes, the larger of SOMAXCONN (4096) and
# the system's limit. The load keeps at most WINDOW connections started but
# not yet logged; OPEN_LOOP=1 adds rows without a window, all connections
# started at once.
# Usage: bench/bench_server.sh [bin dir]   (CONNECTIONS, WINDOW, ROUNDS, OPEN_LOOP may be set)
set -euo pipefail

# The yardstick of the server is zo_minlog, the plain C fork-per-connection
# logger (snprintf, one write, exit(0)). Under a window the two run in ROUNDS
# paired rounds (default 5), their order alternating, and a row shows their
# median rates and the median of the rounds' ratios, so a load that moves
# between rounds moves both; socat runs once. The open-loop rows run each
# program once and leave zo_minlog out.

bin=${1:-build/bin}
connections=${CONNECTIONS:-2000}
window=${WINDOW:-32}
rounds=${ROUNDS:-5}
open_loop=${OPEN_LOOP:-0}
work=$(mktemp -d)
peer_pid=""

cleanup() {
    if [ -n "$peer_pid" ]; then
        kill "$peer_pid" 2>/dev/null || true
        wait "$peer_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

for tool in "$bin/server" "$bin/zo_minlog" "$bin/zo_loadgen"; do
    [ -x "$tool" ] || { echo "bench_server: $tool is not built" >&2; exit 1; }
done
command -v socat >/dev/null || { echo "bench_server: socat is not installed" >&2; exit 1; }

listening() {
    ss -Hltn "sport = :$1" 2>/dev/null | grep -q .
}

in_use() { # in any state: a port in TIME_WAIT cannot be bound without SO_REUSEADDR
    ss -Hatn "sport = :$1" 2>/dev/null | grep -q .
}

# Below the kernel's ephemeral range, where the load's own peers take theirs.
free_port() {
    local low port
    read -r low _ </proc/sys/net/ipv4/ip_local_port_range
    for _ in $(seq 50); do
        port=$((10000 + RANDOM % (low - 10000)))
        in_use "$port" || { echo "$port"; return; }
    done
    echo "bench_server: no free port found" >&2
    exit 1
}

wait_listening() {
    for _ in $(seq 100); do
        listening "$1" && return
        kill -0 "$peer_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "bench_server: nothing listens on port $1" >&2
    exit 1
}

# The server's listen queue: SOMAXCONN, or the system's limit when larger.
backlog=$(cat /proc/sys/net/core/somaxconn 2>/dev/null || echo 0)
[ "$backlog" -gt 4096 ] || backlog=4096

start_peer() { # kind port fifo
    case $1 in
    minlog) "$bin/zo_minlog" "$2" >"$3" & ;;
    server) "$bin/server" "$2" >"$3" & ;;
    socat) socat -u "TCP-LISTEN:$2,fork,reuseaddr,backlog=$backlog" STDOUT >"$3" & ;;
    esac
    peer_pid=$!
}

whole_lines() { # kind log
    case $1 in
    server | minlog) grep -cE '^==[0-9]+== received 8 bytes: \[bonjour\]$' "$2" || true ;;
    socat) grep -cx 'bonjour' "$2" || true ;;
    esac
}

# One run of the kind under the load; sets rate and whole.
measure() { # kind senders window
    local port fifo log result
    port=$(free_port)
    fifo="$work/fifo"
    log="$work/$1-$2-$3.log"
    rm -f "$fifo"
    mkfifo "$fifo"
    exec 3<>"$fifo" # held open so that neither end blocks on opening
    start_peer "$1" "$port" "$fifo"
    wait_listening "$port"
    result=$("$bin/zo_loadgen" "$port" "$connections" "$2" "$3" "$log" <"$fifo" || true)
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
    peer_pid=""
    exec 3>&-
    rate=$(sed -n 's/.*per_second=\([0-9]*\).*/\1/p' <<<"$result")
    whole=$(whole_lines "$1" "$log")
}

median() { # numbers...
    printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : 0) }'
}

ratio() { # a b
    awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'
}

least() { # numbers...
    printf "%s\n" "$@" | sort -g | head -n 1
}

# Rounds of the server and zo_minlog in turn (none: the server once), then
# socat once; each figure is printed as soon as it is known, the row's end
# with the last.
row() { # label senders window rounds
    local i kind order server=() minlog=() ratios=() server_whole=() minlog_whole=()
    printf "%-26s | " "$1"
    for ((i = 0; i < ${4} || i == 0; i++)); do
        order="server minlog"
        ((i % 2 == 0)) || order="minlog server"
        ((${4} > 0)) || order=server
        for kind in $order; do
            measure "$kind" "$2" "$3"
            if [ "$kind" = server ]; then
                server+=("${rate:-0}") server_whole+=("$whole")
            else
                minlog+=("${rate:-0}") minlog_whole+=("$whole")
            fi
        done
        ((${4} == 0)) || ratios+=("$(ratio "${server[i]}" "${minlog[i]}")")
    done
    local s m r="-" least_minlog="-"
    s=$(median "${server[@]}")
    m="-"
    if ((${4} > 0)); then
        m=$(median "${minlog[@]}")
        r=$(printf "%.2fx" "$(median "${ratios[@]}")")
        least_minlog=$(least "${minlog_whole[@]}")
    fi
    printf "%10s | %10s | " "$s" "$m"
    measure socat "$2" "$3"
    printf "%10s | %10s | %8.2fx | %5s %5s %5s of %s\n" "${rate:-0}" "$r" \
        "$(ratio "$s" "${rate:-0}")" "$(least "${server_whole[@]}")" "$least_minlog" "$whole" \
        "$connections"
}

if [ "$open_loop" = 1 ]; then
    echo "4 rows, a few seconds"
else
    echo "2 rows, a few seconds (OPEN_LOOP=1 adds the open-loop rows)"
fi
echo "$connections connections of 8 bytes each to 127.0.0.1; connections per second," \
    "medians of $rounds rounds"
echo "(whole lines: the fewest in a round of the server, zo_minlog and socat)"
# The rates depend on the machine's other load, and the ratio on how many
# cores the run may use: say both, so that a row can be read later.
echo "load average $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown);" \
    "$(nproc 2>/dev/null || echo '?') cores for this run"
printf "%-26s | %10s | %10s | %10s | %10s | %9s | %s\n" "load" "server" "zo_minlog" "socat" \
    "srv/minlog" "srv/socat" "whole lines"
row "1 sender, window $window" 1 "$window" "$rounds"
row "8 senders, window $window" 8 "$window" "$rounds"
if [ "$open_loop" = 1 ]; then
    row "1 sender, open loop" 1 0 0
    row "8 senders, open loop" 8 0 0
fi
