#!/usr/bin/env bash
# Starts a throw-away MariaDB server on loopback for the tests, or stops it.
#   mariadb-test-server.sh start DIR   -> prints shell exports for CUSPWELL_TEST_MYSQL_*
#   mariadb-test-server.sh stop DIR
# The server's data folder lies in memory (/dev/shm) where the machine has it: the tests make and
# drop many small databases, and waiting for the disk is most of their time. CUSPWELL_TEST_MYSQL_DISK=1
# keeps it in DIR instead.
set -euo pipefail
cmd=$1 dir=$2
# Removes the data folder that `start` made (only one of the two kinds it makes).
remove_data() {
  [ -f "$dir/datadir" ] || return 0
  local data
  data=$(cat "$dir/datadir")
  case "$data" in
  /dev/shm/cuspwell-mariadb.*|"$dir/data") rm -rf "$data" ;;
  esac
}
case "$cmd" in
start)
  mkdir -p "$dir"
  remove_data
  if [ "${CUSPWELL_TEST_MYSQL_DISK:-0}" != 1 ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    data=$(mktemp -d /dev/shm/cuspwell-mariadb.XXXXXX)
  else
    data="$dir/data"
    rm -rf "$data"; mkdir -p "$data"
  fi
  echo "$data" >"$dir/datadir"
  mariadb-install-db --no-defaults --datadir="$data" --user="$(id -un)" \
      --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1
  # The ports lie outside the machine's range for outgoing connections, which a client could take
  # between the check and the bind; a port still taken meanwhile is passed for the next one.
  first=23306
  if read -r low high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null \
      && [ $((first + 93)) -ge "$low" ] && [ "$first" -le "$high" ]; then
    first=$((high + 1))
    [ $((first + 93)) -le 65535 ] || first=$((low - 94))
  fi
  port=""
  for p in $(seq "$first" $((first + 93))); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then continue; fi
    rm -f "$dir/mysqld.sock" "$dir/mysqld.pid"
    mariadbd --no-defaults --datadir="$data" --socket="$dir/mysqld.sock" --port="$p" \
        --bind-address=127.0.0.1 --user="$(id -un)" --pid-file="$dir/mysqld.pid" \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --skip-log-bin --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=2 \
        --log-error="$dir/error.log" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 100); do
      kill -0 "$server" 2>/dev/null || break
      [ -S "$dir/mysqld.sock" ] && mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e 'select 1' >/dev/null 2>&1 && { port=$p; break; }
      sleep 0.2
    done
    [ -n "$port" ] && break
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  if [ -z "$port" ]; then
    echo "MariaDB did not start (see $dir/error.log)" >&2
    remove_data
    exit 1
  fi
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL
CREATE USER 'cuspwell_test'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'cuspwell_test'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'cuspwell_test'@'127.0.0.1';
GRANT ALL PRIVILEGES ON *.* TO 'cuspwell_test'@'localhost';
SQL
  echo "export CUSPWELL_TEST_MYSQL_HOST=127.0.0.1"
  echo "export CUSPWELL_TEST_MYSQL_PORT=$port"
  echo "export CUSPWELL_TEST_MYSQL_USER=cuspwell_test"
  echo "export CUSPWELL_TEST_MYSQL_PASSWORD=$password"
  ;;
stop)
  if [ -f "$dir/mysqld.pid" ]; then
    pid=$(cat "$dir/mysqld.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  remove_data
  rm -rf "$dir"
  ;;
esac
