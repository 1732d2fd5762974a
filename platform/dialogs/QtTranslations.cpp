/*
 * Loads Qt's own Arabic texts and lays a second translator over them that changes some captions. A
 * lookup reaches ProgramTerms first, which answers for its own word or for a caption with a
 * shortcut mark, and otherwise lets the search go on to Qt's catalogue.
 */
#include "platform/dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
bool hasArabicLetter(const QString& text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    }
    return false;
}

// The program's own words where Qt's Arabic differs from what its screens say ("موافق" on every
// dialog of the program, Qt's catalogue has "حسنًا"), and Qt's Arabic captions without their
// shortcut underline.
class ProgramTerms final : public QTranslator
{
public:
    ProgramTerms(const QTranslator* qtTexts, QObject* parent)
        : QTranslator(parent), m_qtTexts(qtTexts)
    {
    }
    // A QTranslator with no file loaded reports itself empty; this one has none, as its texts come
    // from code.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("موافق");
        // Asks the catalogue object directly; going through QCoreApplication::translate() would
        // come back here.
        const QString qtText = m_qtTexts->translate(context, sourceText, disambiguation, n);
        if (qtText.contains(QLatin1Char('&')))
            return withoutArabicMnemonic(qtText);
        // A null string means "not mine", and Qt then tries the next translator.
        return {};
    }

private:
    const QTranslator* m_qtTexts;
};
} // namespace

QString withoutArabicMnemonic(const QString& caption)
{
    // A caption without Arabic letters, such as "&Open", keeps its shortcut mark.
    if (!caption.contains(QLatin1Char('&')) || !hasArabicLetter(caption))
        return caption;
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        // A single mark is dropped: "&موافق" becomes "موافق".
        if (c != QLatin1Char('&')) {
            plain += c;
        } else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            plain += c; // "&&" is an ampersand
            ++i;
        }
    }
    return plain;
}

bool installArabicQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On failure neither translator is installed, since ProgramTerms needs a loaded catalogue to
    // read from.
    if (!translator->load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, asked first.
    QCoreApplication::installTranslator(new ProgramTerms(translator, &app));
    return true;
}
