#!/usr/bin/env bash
# Configures (once) and builds Cuspwell in ./build.
#   scripts/build.sh [--target NAME]... [cmake configure arguments...]
# builds the named targets only (by default every target: program, tools, tests, benchmarks); the
# other arguments go to cmake's configure step.
#   CUSPWELL_JOBS       compile jobs at once (default: every core)
#   CUSPWELL_BUILD_DIR  the build folder (default: <repo>/build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jobs.sh"
jobs=$(cuspwell_jobs)
build="${CUSPWELL_BUILD_DIR:-$root/build}"
targets=()
configure=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target)
      [ $# -ge 2 ] || { echo "--target needs a target name" >&2; exit 2; }
      targets+=(--target "$2")
      shift 2
      ;;
    *)
      configure+=("$1")
      shift
      ;;
  esac
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}"
elif [ ${#configure[@]} -gt 0 ]; then
  cmake -S "$root" -B "$build" "${configure[@]}"
fi
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
