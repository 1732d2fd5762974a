#pragma once

#include <QString>

class QCoreApplication;

// Loads Qt's own Arabic texts (standard buttons, file dialogs, input validation) into the
// application; false when the translation files are not installed. Their captions come without
// a shortcut underline (see withoutArabicMnemonic).
bool installArabicQtTranslations(QCoreApplication& app);

// A caption with Arabic letters loses its mnemonic marks ("&نعم" -> "نعم", "&&" -> "&"): the
// underline would cut the joined letters apart. Other captions are returned as they are.
QString withoutArabicMnemonic(const QString& caption);
