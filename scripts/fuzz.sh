#!/usr/bin/env bash
# Builds the libFuzzer targets of the drawing-file reader and of the import's Access reader with
# clang++ (ASan + UBSan), seeds each with a few valid files, and runs each for a bounded time.
# Exits non-zero when the fuzzer finds a crash or
# a failed check (or when our code does not build); skips when clang's fuzzer runtime is missing.
#   FUZZ_SECONDS   run time of the drawing-file fuzzer (default 60)
#   FUZZ_ACCESS_RUNS    inputs the Access reader's fuzzer tries, from a fixed seed, so that every
#                       run tries the same ones (default 20000)
#   FUZZ_ACCESS_SECONDS the most it may take (default 90)
#   FUZZ_BUILD_DIR build folder (default <repo>/build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
access_seconds="${FUZZ_ACCESS_SECONDS:-90}"
access_runs="${FUZZ_ACCESS_RUNS:-20000}"
cxx="${CXX_FUZZ:-clang++}"
. "$root/scripts/fuzz-report.sh"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: $cxx not found, skipped"
  exit 0
fi
mkdir -p "$build/obj" "$build/seeds" "$build/corpus" "$build/crashes" \
  "$build/access-seeds" "$build/access-corpus" "$build/access-crashes"

# Can this clang link a fuzzer at all?
probe="$build/probe.cpp"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe"
if ! "$cxx" -fsanitize=fuzzer "$probe" -o "$build/probe" >/dev/null 2>&1; then
  echo "fuzz: $cxx has no libFuzzer runtime, skipped"
  exit 0
fi

qt_flags=$(pkg-config --cflags Qt6Core Qt6Gui)
qt_libs=$(pkg-config --libs Qt6Core Qt6Gui)
common=(-std=c++20 -g -O1 -fPIC -I"$root" $qt_flags -Wall -Wextra -Wpedantic -Wshadow -Werror)
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
sources=("$root"/platform/drawing/*.cpp "$root"/chart/drawingfile/*.cpp)

objects=()
for src in "${sources[@]}"; do
  obj="$build/obj/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$root/platform/drawing" "$root/chart/drawingfile" -name '*.h' -newer "$obj" 2>/dev/null)" ]; then
    "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done

fuzzdir="$root/tests/chart/drawingfile/fuzz"
"$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer "$fuzzdir/fuzz_drawingfile.cpp" "${objects[@]}" \
  $qt_libs -o "$build/fuzz_drawingfile"
"$cxx" "${common[@]}" "${sanitize[@]}" "$fuzzdir/make_seeds.cpp" "${objects[@]}" $qt_libs -o "$build/make_seeds"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$build/make_seeds" "$build/seeds"

dict="$build/drawing.dict"
{
  for word in "Crystal Component" XP.2 XP.3 XP.4 XP.5 XP.6 XP.7 XP.8 XP.9 XP.a XP.e XP.h XP.i XP.j \
              TMyRectangle TMyLinkPoint TMyLineLinkLine TMyEllipse TMyLine TMyFreeLine TMyRuleLine \
              TMyPolyLine TMyPolygon TMyPolyBezier TMyText TMyImage TMyElliArc TMyLinkLine TMyCombine \
              TMyGroup TMyBLine BM; do
    printf '"%s"\n' "$word"
  done
  printf '"\\xff\\xff\\xff\\xff"\n"\\x00\\x00\\x00\\x80"\n"\\xff\\xff\\xff\\x7f"\n'
} >"$dict"

log="$build/fuzz.log"
set +e
"$build/fuzz_drawingfile" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
  -dict="$dict" -artifact_prefix="$build/crashes/" -print_final_stats=1 \
  "$build/corpus" "$build/seeds" >"$log" 2>&1
status=$?
set -e
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' "$log" || true
if [ $status -ne 0 ]; then
  tail -60 "$log"
  echo "fuzz: the fuzzer found a fault (exit $status); inputs in $build/crashes"
  exit 1
fi
echo "fuzz: no crash in $(fuzz_inputs_run "$log") inputs (${seconds}s)"

# The import's Access reader, over libmdb (the system library, not instrumented).
mdb_flags=$(pkg-config --cflags libmdb)
mdb_libs=$(pkg-config --libs libmdb)
accessdir="$root/tests/import/fuzz"
"$cxx" "${common[@]}" $mdb_flags "${sanitize[@]}" -fsanitize=fuzzer "$accessdir/fuzz_accessfile.cpp" \
  "$root/import/AccessSource.cpp" $qt_libs $mdb_libs -o "$build/fuzz_accessfile"
"$cxx" "${common[@]}" "${sanitize[@]}" "$accessdir/make_access_seeds.cpp" "$root/tests/support/Jet4Writer.cpp" \
  $qt_libs -o "$build/make_access_seeds"
"$build/make_access_seeds" "$build/access-seeds"
log="$build/fuzz-access.log"
set +e
# libmdb is not our code: its faults on damaged files are kept out by the reader's checks, found
# by fuzzing ahead of time; the run here is repeatable so that it checks those, not luck.
"$build/fuzz_accessfile" -seed=1 -runs="$access_runs" -max_total_time="$access_seconds" -rss_limit_mb=2048 -max_len=131072 -timeout=10 \
  -artifact_prefix="$build/access-crashes/" -print_final_stats=1 \
  "$build/access-corpus" "$build/access-seeds" "$root/tests/import/fuzz/regressions" >"$log" 2>&1
status=$?
set -e
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' "$log" || true
if [ $status -ne 0 ]; then
  tail -60 "$log"
  echo "fuzz: the Access reader's fuzzer found a fault (exit $status); inputs in $build/access-crashes"
  exit 1
fi
runs=$(fuzz_inputs_run "$log")
if [ "$runs" -lt "$access_runs" ]; then
  echo "fuzz: Access reader, no crash in $runs inputs (of $access_runs asked; stopped after ${access_seconds}s)"
else
  echo "fuzz: Access reader, no crash in $runs inputs"
fi
