#include "accounts/AccountsLog.h"

// Warnings and worse print by default; debug and info only when the logging rules ask for them.
Q_LOGGING_CATEGORY(lcAccounts, "cuspwell.accounts", QtWarningMsg)
