# Sourced by the build and test scripts: how many jobs a build or a test run uses at once.
#   CUSPWELL_JOBS  a positive whole number; default: every core of the machine
cuspwell_jobs() {
  local jobs="${CUSPWELL_JOBS:-$(nproc)}"
  case "$jobs" in
    '' | *[!0-9]* | 0*)
      echo "CUSPWELL_JOBS must be a positive whole number, not '$jobs'" >&2
      return 1
      ;;
  esac
  echo "$jobs"
}
