#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder (build/program) with a
# fresh database on first use, and starts Cuspwell.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${CUSPWELL_BUILD_DIR:-$root/build}"
program="$build/program"
if [ ! -f "$program/Data.db" ]; then
  "$build/tools/setup/cuspwell-setup" --folder "$program"
else
  "$build/tools/setup/cuspwell-setup" --folder "$program" --update-files
fi
cd "$program"
exec ./cuspwell "$@"
