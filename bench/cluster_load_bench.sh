#!/usr/bin/env bash
# Reports per second through the balancer of scripts/cluster with 1, 2 and 4 servers on one
# PostgreSQL, each server on two processors of its own, the database on two others, haproxy on
# one and the load clients (build/bench/server_load_bench) on the rest; then every session sent is
# counted in the database, which must hold each exactly once.
#
#   bash bench/cluster_load_bench.sh [SIZES...]     (default: 1 2 4)
#
# Processors: server i on 2i-2 and 2i-1, PostgreSQL on 8 and 9, haproxy on 10, the clients on 11
# and up (this needs 13 at least). The load's settings are server_load_bench's (VUM_LOAD_SECONDS,
# VUM_LOAD_CLIENTS, VUM_LOAD_LOGIN_EVERY ...); VUM_CLUSTER_SERVE_ARGS are settings of every
# server (default: a cheap password hash, so that log-ins measure the rest of the path; set it
# empty for the servers' own defaults).
# $VUMPLAY_BUILD_DIR is the build folder (default build), which must hold the benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VUMPLAY_BUILD_DIR:-build}
[[ $build == /* ]] || build=$root/$build
bench=$build/bench/server_load_bench
[[ -x $bench ]] || { echo "cluster_load_bench: build $bench first (-DVUM_BUILD_BENCH=ON)" >&2; exit 1; }
sizes=("$@")
((${#sizes[@]})) || sizes=(1 2 4)
cpus=$(nproc)
((cpus >= 13)) || { echo "cluster_load_bench: needs 13 processors, this machine has $cpus" >&2; exit 1; }
clients=${VUM_LOAD_CLIENTS:-100}
read -ra serve_args <<<"${VUM_CLUSTER_SERVE_ARGS---hash-memory-kib 64 --hash-passes 1}"
token=$(sed -n 's/.*"appToken": *"\([0-9a-f]*\)".*/\1/p' resources/Config/platform.json)

cluster=
work=$(mktemp -d /tmp/vum-cluster-bench-XXXXXX)
chmod 711 "$work" # the database's own user reaches its folder below
stop_cluster() {
  if [[ -n $cluster ]]; then
    kill -TERM "$cluster" 2>/dev/null || true
    wait "$cluster" 2>/dev/null || true
  fi
  cluster=
}
trap 'stop_cluster; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Processor seconds used so far by the processes given.
cpu_seconds() {
  local total=0 pid fields
  for pid in "$@"; do
    [[ -r /proc/$pid/stat ]] || continue
    fields=$(sed 's/^.*) //' "/proc/$pid/stat")
    read -ra f <<<"$fields"
    total=$((total + f[11] + f[12]))
  done
  python3 -c "print($total / $(getconf CLK_TCK))"
}

# The processors busy, in processors (2.0: two whole ones), over the benchmark's whole run.
printf '%-9s %10s %9s %9s %9s %8s %14s %14s %13s %9s %13s\n' servers reports/s p50_ms p99_ms logins/s failures \
  sessions_sent sessions_stored servers_busy db_busy clients_busy
for n in "${sizes[@]}"; do
  ((n * 2 <= 8)) || { echo "cluster_load_bench: at most 4 servers fit before the database's processors" >&2; exit 2; }
  layout=()
  for ((i = 0; i < n; ++i)); do layout+=("$((2 * i)),$((2 * i + 1))"); done
  folder=$work/cluster-$n
  bash scripts/cluster --instances "$n" --folder "$folder" --instance-cpus "${layout[*]}" --postgres-cpus 8,9 \
    --balancer-cpus 10 --max-connections-per-address $((clients + 16)) -- "${serve_args[@]}" \
    >"$work/cluster-$n.out" 2>&1 &
  cluster=$!
  for _ in $(seq 300); do
    [[ -s $folder/cluster.json ]] && break
    kill -0 "$cluster" 2>/dev/null || { cat "$work/cluster-$n.out" >&2; exit 1; }
    sleep 0.1
  done
  [[ -s $folder/cluster.json ]] || { echo "cluster_load_bench: the cluster did not start" >&2; exit 1; }
  read -r https_port pg_port < <(python3 -c "import json; c = json.load(open('$folder/cluster.json'))
print(c['https_port'], c['postgres_port'])")
  servers=$(pgrep -f "vumserver serve --data $folder/instance-" | tr '\n' ' ')
  # The servers' connections to the database stay open, so their backends live through the run.
  database="$(head -n 1 "$folder/postgres/postmaster.pid") $(pgrep -P "$(head -n 1 "$folder/postgres/postmaster.pid")" | tr '\n' ' ')"
  # shellcheck disable=SC2086  # one pid a word
  before=$(cpu_seconds $servers)
  # shellcheck disable=SC2086
  db_before=$(cpu_seconds $database)
  began=$(date +%s.%N)
  PGPASSFILE=$folder/pgpass VUM_LOAD_SERVER_PORT=$https_port VUM_LOAD_CA_FILE=$folder/server/server.crt \
    VUM_LOAD_TOKEN=$token VUM_LOAD_STORAGE=postgresql \
    VUM_LOAD_POSTGRES="host=127.0.0.1 port=$pg_port user=vum dbname=postgres" VUM_LOAD_CLIENT_CPUS=11-$((cpus - 1)) \
    "$bench" --benchmark_format=json --benchmark_out="$work/result-$n.json" >/dev/null 2>"$work/bench-$n.err" ||
    { cat "$work/bench-$n.err" >&2; exit 1; }
  # shellcheck disable=SC2086
  busy=$(python3 -c "print(($(cpu_seconds $servers) - $before) / ($(date +%s.%N) - $began))")
  # shellcheck disable=SC2086
  db_busy=$(python3 -c "print(($(cpu_seconds $database) - $db_before) / ($(date +%s.%N) - $began))")
  python3 - "$work/result-$n.json" "$n" "$busy" "$db_busy" <<'EOF'
import json, sys
result = json.load(open(sys.argv[1]))["benchmarks"][0]
get = lambda key: result.get(key, 0)
error = result.get("error_message", "")
print(f"{sys.argv[2]:<9} {get('report_per_s'):10.0f} {get('report_p50_ms'):9.1f} {get('report_p99_ms'):9.1f} "
      f"{get('login_per_s'):9.1f} {get('failures'):8.0f} {get('sessions_sent'):14.0f} {get('sessions_stored'):14.0f} "
      f"{float(sys.argv[3]):13.2f} {float(sys.argv[4]):9.2f} {get('client_cpus_busy'):13.2f}" + (f"  {error}" if error else ""))
EOF
  grep -h "first failure" "$work/bench-$n.err" >&2 || true
  stop_cluster
done
