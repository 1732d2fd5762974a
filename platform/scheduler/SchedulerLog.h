#pragma once

#include <QLoggingCategory>

// Errors of the scheduler that pass without a message are logged here at info level: silent in a
// normal run, shown with QT_LOGGING_RULES="cuspwell.platform.scheduler.info=true"
// (or "cuspwell.*.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcScheduler)
