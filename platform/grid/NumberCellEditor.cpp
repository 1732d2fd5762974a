/*
 * Edits numeric cells in a plain line edit whose validator admits only number text. The type of
 * the cell's value decides at creation whether the box is whole or decimal, and that choice
 * travels with the box as a property. Filling also stores the opening text there, so reading can
 * tell an untouched box from a changed one.
 */
#include "platform/grid/NumberCellEditor.h"

#include "platform/db/DisplayFormats.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QValidator>

#include <optional>

namespace {
// Dynamic property names. The first tells these boxes from other line edits, such as the one Qt
// makes for text cells.
const char* const kCellEditor = "cuspwellNumberCell";
const char* const kWhole = "cuspwellWholeNumber";
const char* const kOpenedWith = "cuspwellOpenedWith";

// What a number's text reads as in Latin digits with '.' for its decimal separator.
QString normalised(const QString& text)
{
    QString t = DisplayFormats::latinDigits(text).trimmed();
    const QString decimal = QLocale().decimalPoint();
    // Where the locale writes a decimal comma, "12,5" becomes "12.5".
    if (decimal != QStringLiteral("."))
        t.replace(decimal, QStringLiteral("."));
    return t;
}

std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    // Empty text, a lone "-" and values beyond 64 bits all give nullopt.
    const qint64 value = QLocale::c().toLongLong(normalised(text), &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Lets only the characters of a number in: a sign, digits and, unless whole, one decimal separator.
class NumberTextValidator final : public QValidator
{
public:
    NumberTextValidator(bool whole, QObject* parent)
        : QValidator(parent)
        , m_pattern(whole ? QStringLiteral("^-?[0-9]*$") : QStringLiteral(R"(^-?[0-9]*(\.[0-9]*)?$)"))
        , m_whole(whole)
    {
    }

    State validate(QString& input, int&) const override
    {
        // Invalid makes the line edit refuse the keystroke, as for "1.5" in a whole cell. Text
        // that fits the pattern but cannot be read yet is Intermediate, so typing can go on; a
        // whole number too long for 64 bits also ends up there.
        if (!m_pattern.match(normalised(input)).hasMatch())
            return Invalid;
        const bool readable = m_whole ? wholeNumber(input).has_value() : DisplayFormats::parseNumber(input).has_value();
        return readable ? Acceptable : Intermediate; // "", "-", "."
    }

private:
    QRegularExpression m_pattern;
    bool m_whole;
};

bool isWholeType(int type)
{
    // Bool is not listed, so create() declines such cells.
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
        || type == QMetaType::ULongLong || type == QMetaType::Short || type == QMetaType::UShort;
}

QLineEdit* numberBox(QWidget* editor)
{
    auto* box = qobject_cast<QLineEdit*>(editor);
    return box && box->property(kCellEditor).toBool() ? box : nullptr;
}
} // namespace

namespace NumberCellEditor {

QWidget* create(QWidget* parent, const QModelIndex& index)
{
    const int type = index.data(Qt::EditRole).metaType().id();
    const bool whole = isWholeType(type);
    if (!whole && type != QMetaType::Double && type != QMetaType::Float)
        return nullptr;
    auto* box = new QLineEdit(parent);
    box->setFrame(false);
    box->setProperty(kCellEditor, true);
    box->setProperty(kWhole, whole);
    box->setValidator(new NumberTextValidator(whole, box));
    return box;
}

bool setEditorData(QWidget* editor, const QModelIndex& index)
{
    QLineEdit* box = numberBox(editor);
    if (!box)
        return false;
    const QVariant value = index.data(Qt::EditRole);
    QString text;
    // A null value opens as an empty box, not as 0.
    if (!value.isNull())
        text = box->property(kWhole).toBool() ? QString::number(value.toLongLong())
                                              : DisplayFormats::number(value.toDouble());
    box->setText(text);
    box->setProperty(kOpenedWith, text);
    box->selectAll();
    return true;
}

bool setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index)
{
    QLineEdit* box = numberBox(editor);
    if (!box)
        return false;
    const QString text = box->text();
    // True without writing: the editor counts as handled, whereas false would let the delegate's
    // base class write the text itself.
    if (text == box->property(kOpenedWith).toString())
        return true;
    // Unreadable text leaves the model alone: clearing a whole cell that held 12 gives nullopt,
    // and 12 stays.
    if (box->property(kWhole).toBool()) {
        if (const std::optional<qint64> value = wholeNumber(text))
            model->setData(index, *value, Qt::EditRole);
    } else if (const std::optional<double> value = DisplayFormats::parseNumber(text)) {
        model->setData(index, *value, Qt::EditRole);
    }
    return true;
}

} // namespace NumberCellEditor
