# shellcheck shell=bash
# Sourced by scripts/run, scripts/test and scripts/fuzz: the processors they may use, from
# $VUMPLAY_JOBS (default: every processor), as $jobs.
jobs=${VUMPLAY_JOBS:-$(nproc)}
if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "$(basename "$0"): VUMPLAY_JOBS must be a whole number of processors from 1 up, not '$jobs'" >&2
  exit 2
fi
