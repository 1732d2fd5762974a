#pragma once

#include "tests/support/TestProgramFolder.h"

// The engine of a benchmark run, chosen as for the tests: CUSPWELL_TEST_ENGINE=MySQL runs it on a
// MariaDB server. When no server is given (CUSPWELL_TEST_MYSQL_* unset), a throw-away one is
// started on loopback with scripts/mariadb-test-server.sh, as the test command starts one, and
// stopped when the process ends. Call once in main(), before the benchmarks run; false (with a
// message on stderr) when the server could not be started.
bool prepareBenchEngine();
TestProgramFolder::Engine benchEngine();
