#!/usr/bin/env bash
# The processor time the idle play menu (opened by a script in the window) costs in the window under Xvfb, the X server included:
#   bench/idle_menu_cpu.sh [APP [SECONDS [APP OPTIONS...]]]
# (APP defaults to build/app/vumplay, SECONDS to 20; e.g. --resources DIR for a copied app).
# After three seconds of start, prints the app's and the X server's processor seconds and their sum as a share of one processor.
set -euo pipefail

# Runs inside xvfb-run, whose shell is the parent of both this script and the X server.
measure() {
  local app=$1 seconds=$2 data=$3
  shift 3
  local ticks xvfb=""
  ticks=$(getconf CLK_TCK)
  for stat in /proc/[0-9]*/stat; do
    read -r -a f 2>/dev/null <"$stat" || continue
    [[ ${f[1]} == "(Xvfb)" && ${f[3]} == "$PPID" ]] && xvfb=${f[0]}
  done
  [[ -n $xvfb ]] || { echo "no Xvfb found" >&2; return 1; }
  cpu() { local f; read -r -a f <"/proc/$1/stat"; echo $((f[13] + f[14])); }
  printf 'scene 1\nwait %d\nquit\n' $((seconds + 30)) >"$data/idle-menu.script"
  "$app" --data "$data/app" --no-debug --script "$data/idle-menu.script" "$@" >/dev/null 2>&1 &
  local pid=$! a0 x0 a1 x1
  # The start (loading, the first frames) is not idle.
  sleep 3
  a0=$(cpu "$pid")
  x0=$(cpu "$xvfb")
  sleep "$seconds"
  [[ -e /proc/$pid/stat ]] || { echo "the app ended early" >&2; return 1; }
  a1=$(cpu "$pid")
  x1=$(cpu "$xvfb")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v t="$ticks" -v s="$seconds" 'BEGIN {
    printf "app %.2f s, X server %.2f s of processor time in %d s: %.1f %% of one processor\n",
      a / t, x / t, s, 100 * (a + x) / t / s }'
}
if [[ ${1:-} == --inside ]]; then
  shift
  measure "$@"
  exit
fi
app=${1:-build/app/vumplay}
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# xvfb-run's shell drops exported functions: the script runs itself under it.
xvfb-run -a bash "$0" --inside "$app" "$seconds" "$data" "$@"
