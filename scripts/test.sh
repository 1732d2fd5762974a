#!/usr/bin/env bash
# Installs what is missing (MariaDB included), builds with warnings as errors, and runs every
# test: the GUI tests on the offscreen platform, the tests labelled "mysql" against a MariaDB
# server started here on loopback, and the fuzzers of the drawing-file reader and of the
# import's Access reader for a bounded time when clang is present. Then builds the suite again
# with AddressSanitizer and UndefinedBehaviorSanitizer in a second folder (build-asan) and runs
# there the tests that need no server.
#   CUSPWELL_ASAN=0          skip the sanitizer build
#   CUSPWELL_ASAN_BUILD_DIR  its folder (default <repo>/build-asan)
#   CUSPWELL_JOBS            compile jobs and tests at once, in both builds (default: every core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jobs.sh"
jobs=$(cuspwell_jobs)
build="${CUSPWELL_BUILD_DIR:-$root/build}"
asan_build="${CUSPWELL_ASAN_BUILD_DIR:-$root/build-asan}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DCUSPWELL_WERROR=ON

server=$(mktemp -d /tmp/cuspwell-mariadb.XXXXXX)
trap '"$root/scripts/mariadb-test-server.sh" stop "$server"' EXIT
eval "$("$root/scripts/mariadb-test-server.sh" start "$server")"

export QT_QPA_PLATFORM=offscreen
export CUSPWELL_SOURCE_DIR="$root"

status=0
# The fuzzers run beside the tests and the sanitizer build (each fuzzer takes one core); what they
# print comes before the sanitizer tests' summary, so that the test runners' summaries close the
# output.
fuzz_pid=""
fuzz_log="$server/fuzz.log"
if [ -x "$root/scripts/fuzz.sh" ] && command -v clang++ >/dev/null 2>&1; then
  "$root/scripts/fuzz.sh" >"$fuzz_log" 2>&1 &
  fuzz_pid=$!
  trap '[ -n "$fuzz_pid" ] && kill "$fuzz_pid" 2>/dev/null; "$root/scripts/mariadb-test-server.sh" stop "$server"' EXIT
fi
fuzz_report() {
  [ -n "$fuzz_pid" ] || return 0
  wait "$fuzz_pid" || status=1
  fuzz_pid=""
  cat "$fuzz_log"
}

(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1

if [ "${CUSPWELL_ASAN:-1}" != 0 ]; then
  if [ ! -f "$asan_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUSPWELL_WERROR=ON \
      -DCUSPWELL_SANITIZE=ON -DCUSPWELL_BENCHMARKS=OFF
  fi
  cmake --build "$asan_build" --parallel "$jobs"
  # Leaks are not looked for: the platform's libraries (fonts, plugins) keep memory until exit.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  fuzz_report
  (cd "$asan_build" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -LE mysql) || status=1
fi
fuzz_report
exit "$status"
