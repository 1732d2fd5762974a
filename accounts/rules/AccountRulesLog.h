#pragma once

#include <QLoggingCategory>

// Errors of the account rules that pass without a message are logged here at info level: silent in a
// normal run, shown with QT_LOGGING_RULES="cuspwell.accounts.rules.info=true" (or "cuspwell.*.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcAccountRules)
