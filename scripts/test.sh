#!/usr/bin/env bash
# Installs what is missing (MariaDB included), builds with warnings as errors, and runs every
# test: the GUI tests on the offscreen platform, the tests labelled "mysql" against a MariaDB
# server started here on loopback, and the fuzzers of the drawing-file reader and of the
# import's Access reader for a bounded time when clang is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CUSPWELL_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DCUSPWELL_WERROR=ON

server=$(mktemp -d /tmp/cuspwell-mariadb.XXXXXX)
trap '"$root/scripts/mariadb-test-server.sh" stop "$server"' EXIT
eval "$("$root/scripts/mariadb-test-server.sh" start "$server")"

export QT_QPA_PLATFORM=offscreen
export CUSPWELL_SOURCE_DIR="$root"

# The fuzzer first, so that the test runner's summary closes the output.
if [ -x "$root/scripts/fuzz.sh" ] && command -v clang++ >/dev/null 2>&1; then
  "$root/scripts/fuzz.sh"
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
