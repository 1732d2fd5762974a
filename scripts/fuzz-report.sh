# Reading libFuzzer's logs; sourced by fuzz.sh.

# The number of inputs a run tried: its final statistics, else its last status line ("#N ..."),
# else 0. A run stopped by its time limit tries fewer than its -runs asked for.
fuzz_inputs_run() {
  local log=$1 n
  n=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  if [ -z "$n" ]; then
    n=$(sed -n 's/^#\([0-9][0-9]*\)[[:space:]].*/\1/p' "$log" | tail -n 1)
  fi
  echo "${n:-0}"
}
