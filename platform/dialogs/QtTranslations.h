#pragma once

class QCoreApplication;

// Loads Qt's own Arabic texts (standard buttons, file dialogs, input validation) into the
// application; false when the translation files are not installed.
bool installArabicQtTranslations(QCoreApplication& app);
