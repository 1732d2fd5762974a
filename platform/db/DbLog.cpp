#include "platform/db/DbLog.h"

// Warnings and worse print by default; debug and info only when the logging rules ask for them.
Q_LOGGING_CATEGORY(lcDb, "cuspwell.platform.db", QtWarningMsg)
