#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What a run of typed characters makes of a date box's value, without the box: the sections of a
// numeric display format ("yyyy/MM/dd HH:mm"), the characters typed so far and the value they give.
// Typing starts at the first section it covers (the selected ones); a first run of digits longer
// than that section holds is a whole date, typed from the first section. A full section moves on
// to the next one; a separator ends a section early ("1985/4/12"), and one typed right after a
// full section is taken as done ("1985/04/12" as "19850412"). Sections not typed keep their value.
//     auto typing = DateTyping::forFormat("yyyy/MM/dd");
//     typing->begin(0, 2, box->dateTime());
//     for (QChar c : u"1985/04/12") typing->type(c);
//     typing->value(); // 1985-04-12, at the time the box had
class DateTyping
{
public:
    enum class Field { Year, Month, Day, Hour, Minute, Second };
    struct Section
    {
        Field field;
        QString token; // as in the format: "yyyy", "MM", "d"
        int width = 2; // most digits it takes
    };

    // Nothing when the format shows something that is not typed as a number (month or day names,
    // AM/PM, a two-digit year, quoted text).
    static std::optional<DateTyping> forFormat(const QString& format);

    const QList<Section>& sections() const { return m_sections; }
    // The text the format shows for `value`, and where each section lies in it ([begin, end)).
    QString textOf(const QDateTime& value, QList<std::pair<int, int>>* spans = nullptr) const;
    // The section at a text position of `text` (a position in a separator: the section after
    // it when `preferNext`, else the one before it).
    int sectionAt(const QString& text, const QDateTime& shown, int position, bool preferNext) const;

    // Starts typing over the sections first..last of `kept` (its time spec is the box's: a local
    // time that does not exist moves forward to the first minute of that day that does).
    void begin(int first, int last, const QDateTime& kept);
    bool isTyping() const { return m_typing; }
    void end() { m_typing = false; m_typed.clear(); }
    // Adds a character; false (and nothing changes) when the typing could then become no date.
    bool type(QChar c);
    // Takes back the last character; false when nothing is typed.
    bool backspace();
    QString typed() const { return m_typed; }
    // The last section the typing has reached; -1 before anything is typed.
    int lastTypedSection() const;
    const QDateTime& kept() const { return m_kept; }

    // The value typed so far (sections not typed from the kept value); invalid while the typing
    // is no whole value yet ("198", "1985/0").
    QDateTime value() const;
    // What a box shows while typing: the sections before the typing and those after it from
    // `current`, the typed ones as typed; `cursor` gets the position just after the typing.
    QString shownText(const QDateTime& current, int* cursor = nullptr) const;

    static bool isSeparator(QChar c);

private:
    struct Part
    {
        int section = 0;
        QString digits;
        bool closed = false; // ended by a separator or by its width
        int number() const { return digits.toInt(); }
    };
    struct Parsed
    {
        bool ok = false;
        int first = 0;
        int lastCovered = 0;
        QList<Part> parts;
    };

    Parsed parse(const QString& typed) const;
    Parsed parseFrom(const QString& typed, int first, int lastCovered) const;
    bool acceptable(const Parsed& parsed) const;
    bool completeValue(const Part& part) const;
    bool couldBecomeValue(const Part& part) const;
    std::pair<int, int> rangeOf(Field field) const;

    QList<Section> m_sections;
    QStringList m_literals; // m_literals[i] comes before section i; the last one ends the text
    bool m_typing = false;
    int m_first = 0;
    int m_last = 0;
    QDateTime m_kept;
    QString m_typed;
};
