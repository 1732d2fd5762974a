#include "shell/ShellLog.h"

// Warnings and worse print by default; debug and info only when the logging rules ask for them.
Q_LOGGING_CATEGORY(lcShell, "cuspwell.shell", QtWarningMsg)
