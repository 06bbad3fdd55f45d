#!/usr/bin/env bash
# postgres-cluster.sh start|stop INFO_FOLDER
# One throw-away PostgreSQL cluster for a whole test run: ctest runs `start` before the server
# tests and `stop` after them. The cluster listens only on a Unix socket in its own folder under
# /tmp; INFO_FOLDER receives its libpq connection text (`connection`) or, where PostgreSQL cannot
# be used here, the reason (`reason`), which the tests report when they skip.
set -uo pipefail
command=${1:?start or stop}
info=${2:?the information folder}

as=()
if [[ $(id -u) == 0 ]]; then
  # PostgreSQL refuses to run as root: the cluster then belongs to the postgres user.
  as=(runuser -u postgres --)
fi

case $command in
start)
  rm -rf "$info" && mkdir -p "$info" || exit 1
  unavailable() {
    echo "$1" >"$info/reason"
    echo "PostgreSQL tests will skip: $1"
    exit 0
  }
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [[ -n $bin && -x $bin/initdb ]] || unavailable "no initdb under /usr/lib/postgresql (install the postgresql package)"
  folder=$(mktemp -d /tmp/vum-pg-XXXXXX) || unavailable "cannot create a folder for the cluster"
  echo "$folder" >"$info/folder"
  echo "$bin" >"$info/bin"
  if ((${#as[@]})); then
    id postgres >/dev/null 2>&1 && chown postgres: "$folder" ||
      unavailable "running as root and there is no postgres user to run the cluster"
  fi
  "${as[@]}" "$bin/initdb" -D "$folder/data" -A trust -U vum -E UTF8 --no-sync >"$folder/initdb.log" 2>&1 ||
    unavailable "initdb failed (see $folder/initdb.log)"
  # Every test program of a parallel run connects at once, several connections each.
  "${as[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
    -o "-k $folder -c listen_addresses= -c fsync=off -c max_connections=400" start >"$folder/pg_ctl.log" 2>&1 ||
    unavailable "pg_ctl start failed (see $folder/server.log)"
  echo "host=$folder user=vum" >"$info/connection"
  echo "PostgreSQL test cluster in $folder"
  ;;
stop)
  [[ -f $info/folder ]] || exit 0
  folder=$(<"$info/folder")
  status=0
  if [[ -f $info/connection ]]; then
    "${as[@]}" "$(<"$info/bin")/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || {
      echo "could not stop the test cluster in $folder"
      status=1
    }
  fi
  rm -rf "$folder" "$info"
  exit "$status"
  ;;
*)
  echo "usage: $0 start|stop INFO_FOLDER" >&2
  exit 2
  ;;
esac
