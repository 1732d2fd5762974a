#!/usr/bin/env bash
# Installs what is missing, builds the program and its setup tool (not the tests: scripts/test.sh
# builds those), lays out the program folder (build/program) with a fresh database on first use,
# and starts Cuspwell.
#   CUSPWELL_JOBS  compile jobs at once (default: every core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --target cuspwell --target cuspwell-setup
build="${CUSPWELL_BUILD_DIR:-$root/build}"
program="$build/program"
if [ ! -f "$program/Data.db" ]; then
  "$build/tools/setup/cuspwell-setup" --folder "$program"
else
  "$build/tools/setup/cuspwell-setup" --folder "$program" --update-files
fi
cd "$program"
exec ./cuspwell "$@"
