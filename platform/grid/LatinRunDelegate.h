#pragma once

#include <QString>
#include <QStyledItemDelegate>

// Right-to-left grids show "500 mg" as "mg 500": the number and the unit are ordered as two runs
// of the Arabic line. Latin text (letters, digits and the spaces and signs between them) is kept
// as one left-to-right run by isolating it (U+2066 ... U+2069); a text without right-to-left
// letters (a file name) is isolated whole. The stored value is unchanged.
namespace LatinRuns {
QString isolated(const QString& text);
} // namespace LatinRuns

// A cell delegate that shows its texts with LatinRuns::isolated.
//     grid->setFieldDelegate("Code", new LatinRunDelegate(grid));
class LatinRunDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
