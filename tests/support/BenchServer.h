#pragma once

#include "tests/support/TestProgramFolder.h"

// The engine of a benchmark run, chosen as for the tests: CUSPWELL_TEST_ENGINE=MySQL runs it on a
// MariaDB server. When no server is given (CUSPWELL_TEST_MYSQL_* unset), a throw-away one is
// started on loopback with scripts/mariadb-test-server.sh, as the test command starts one.
// runBenchmarks() (BenchRun.h) calls both ends; stopBenchServer() also runs at exit as a last
// resort.
TestProgramFolder::Engine benchEngine();
// False (with a message on stderr) when the server could not be started.
bool prepareBenchEngine();
// Drops the databases of finished fixtures and stops the server that prepareBenchEngine()
// started, if any. Every fixture on the server must be gone by then.
void stopBenchServer();
