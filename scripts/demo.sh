#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts server on a free port, greets it with client over loopback, shows the
# server's log line and stops the server with all it forked.
# Usage: scripts/demo.sh [bin folder, default build/bin]
set -euo pipefail
set -m # the server gets a process group of its own, so it can be ended whole

bin=${1:-build/bin}
work=$(mktemp -d)
server_pid=

stop_server() {
    if [ -n "$server_pid" ]; then
        kill -TERM -- "-$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=
    fi
}
trap 'stop_server; rm -rf "$work"' EXIT

# A port outside the usual range for outgoing connections; one that turns out
# to be taken makes the server end with status 1, and another one is tried.
pick_port() {
    echo $((20000 + RANDOM % 10000))
}

# Prints the first log line within about three seconds.
await_log_line() {
    for _ in $(seq 30); do
        if grep -m1 ' received ' "$work/out" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The client's exit status 0 means something accepted the connection; the log
# line shows that it was our server.
greet() {
    for _ in $(seq 30); do
        kill -0 "$server_pid" 2>/dev/null || return 1
        if "$bin/client" 127.0.0.1 "$port" 2>/dev/null; then
            echo "\$ client 127.0.0.1 $port    # exit status 0"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

for _ in 1 2 3 4 5; do
    port=$(pick_port)
    : >"$work/out"
    "$bin/server" "$port" >"$work/out" 2>"$work/err" &
    server_pid=$!
    echo "\$ server $port &    # pid $server_pid"
    if greet && line=$(await_log_line); then
        echo "server logged: $line"
        stop_server
        echo "server stopped"
        exit 0
    fi
    echo "port $port did not work out: $(cat "$work/err")"
    stop_server
done
echo "demo failed: no port worked" >&2
exit 1
