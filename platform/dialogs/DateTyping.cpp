/*
 * Turns keystrokes into a date-time for a box with a purely numeric format. forFormat cuts the
 * format into sections, and begin then fixes which of them the typing replaces and which value
 * supplies the rest. From there the typed characters are the only thing that changes: type and
 * backspace edit that string, while value, shownText and lastTypedSection parse it afresh, so no
 * parsed state can fall out of step. type stores a character only if the text can still grow into
 * a value.
 */
#include "platform/dialogs/DateTyping.h"

#include <QTimeZone>

#include <algorithm>

namespace {
bool isFormatLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

int power10(int exponent)
{
    int result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// The local (or zone) date-time of a day and a time; a time the clocks skip moves forward to the
// first minute of that day that exists.
QDateTime existingMoment(const QDate& day, const QTime& time, const QDateTime& like)
{
    // Builds the candidate in the same time specification as the kept value, since which times
    // exist depends on the zone.
    const auto make = [&like, &day](const QTime& t) {
        switch (like.timeSpec()) {
        case Qt::UTC:
            return QDateTime(day, t, Qt::UTC);
        case Qt::OffsetFromUTC:
            return QDateTime(day, t, Qt::OffsetFromUTC, like.offsetFromUtc());
        case Qt::TimeZone:
            return QDateTime(day, t, like.timeZone());
        case Qt::LocalTime:
            break;
        }
        return QDateTime(day, t);
    };
    const QDateTime exact = make(time);
    if (exact.isValid())
        return exact;
    // The search runs in whole minutes, so seconds are dropped: if 00:00 to 00:59 is skipped,
    // 00:00:30 tries 00:01, 00:02 and so on, and ends at 01:00.
    const QTime firstMinute(time.hour(), time.minute());
    for (int minutes = 1; minutes < 24 * 60; ++minutes) {
        const QTime later = firstMinute.addSecs(minutes * 60);
        // QTime wraps at midnight, so a result earlier than the start means the day is used up.
        if (later < firstMinute)
            break; // past the end of the day
        const QDateTime moved = make(later);
        if (moved.isValid())
            return moved;
    }
    return day.startOfDay();
}
} // namespace

std::optional<DateTyping> DateTyping::forFormat(const QString& format)
{
    DateTyping typing;
    QString literal;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            return std::nullopt; // quoted text
        if (!isFormatLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == c)
            ++end;
        const QString token = format.mid(i, end - i);
        const qsizetype count = token.size();
        // Width 2 holds for each field but the four-digit year, also for one-letter tokens: "d"
        // still takes two digits. What matches no branch below, such as "MMM", "yy" or "hh", makes
        // the whole format unsupported.
        Section section{Field::Year, token, 2};
        if (c == QLatin1Char('y') && count == 4)
            section = {Field::Year, token, 4};
        else if (c == QLatin1Char('M') && count <= 2)
            section.field = Field::Month;
        else if (c == QLatin1Char('d') && count <= 2)
            section.field = Field::Day;
        else if (c == QLatin1Char('H') && count <= 2)
            section.field = Field::Hour;
        else if (c == QLatin1Char('m') && count <= 2)
            section.field = Field::Minute;
        else if (c == QLatin1Char('s') && count <= 2)
            section.field = Field::Second;
        else
            return std::nullopt;
        // Pushed before each section and once more after the loop, so there is one literal more
        // than sections: literal k stands before section k and literal k + 1 after it.
        // "yyyy/MM/dd" gives "", "/", "/", "". The other methods index by this rule.
        typing.m_literals << literal;
        literal.clear();
        typing.m_sections << section;
        i = end;
    }
    if (typing.m_sections.isEmpty())
        return std::nullopt;
    typing.m_literals << literal;
    return typing;
}

QString DateTyping::textOf(const QDateTime& value, QList<std::pair<int, int>>* spans) const
{
    QString text;
    if (spans)
        spans->clear();
    for (int k = 0; k < m_sections.size(); ++k) {
        text += m_literals.at(k);
        const Section& section = m_sections.at(k);
        const bool isDate = section.field == Field::Year || section.field == Field::Month || section.field == Field::Day;
        const QString part = isDate ? value.date().toString(section.token) : value.time().toString(section.token);
        // Spans are half-open: 2024/03/05 gives 0 to 4, 5 to 7 and 8 to 10.
        if (spans)
            spans->append({int(text.size()), int(text.size() + part.size())});
        text += part;
    }
    text += m_literals.last();
    return text;
}

int DateTyping::sectionAt(const QString& text, const QDateTime& shown, int position, bool preferNext) const
{
    QList<std::pair<int, int>> spans;
    // Positions mean something only if the box shows exactly this value in this format; otherwise
    // the caller gets -1.
    if (textOf(shown, &spans) != text)
        return -1;
    for (int k = 0; k < spans.size(); ++k) {
        // The position lies in the literal before section k. In 2024/03/05, position 4 as the
        // start of a selection belongs to the month, but as its end or as a plain cursor to the
        // year.
        if (position < spans.at(k).first)
            return preferNext ? k : std::max(0, k - 1);
        if (position < spans.at(k).second || (!preferNext && position == spans.at(k).second))
            return k;
    }
    return int(spans.size()) - 1;
}

void DateTyping::begin(int first, int last, const QDateTime& kept)
{
    const int count = int(m_sections.size());
    // Both ends are forced into the format and last is never before first, so the section lookups
    // in parse stay in range.
    m_first = std::clamp(first, 0, count - 1);
    m_last = std::clamp(last, m_first, count - 1);
    m_kept = kept;
    m_typed.clear();
    m_typing = true;
}

bool DateTyping::isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c.isPunct() || c.isSymbol(); // not Tab, not a line end
}

bool DateTyping::type(QChar c)
{
    if (!m_typing)
        return false;
    QChar typedChar = c;
    if (c.isDigit()) {
        const int digit = c.digitValue();
        if (digit < 0 || digit > 9)
            return false;
        typedChar = QLatin1Char(char('0' + digit)); // Arabic-Indic digits are kept as Latin ones
    } else if (!isSeparator(c)) {
        return false;
    }
    const QString candidate = m_typed + typedChar;
    // Tested before it is stored, so a refused key leaves the typed text as it was.
    if (!acceptable(parse(candidate)))
        return false;
    m_typed = candidate;
    return true;
}

bool DateTyping::backspace()
{
    if (!m_typing || m_typed.isEmpty())
        return false;
    // Needs no new check: characters come in one at a time, so the shorter text is empty or was
    // accepted before.
    m_typed.chop(1);
    return true;
}

// Decides where the typing starts. With the month selected in yyyy/MM/dd, "12" is a month, but
// "19" cannot be one and becomes the start of a year, as does "120" with its three digits. Going
// on from the month to the day therefore takes a separator, as in "12/03".
DateTyping::Parsed DateTyping::parse(const QString& typed) const
{
    const int last = int(m_sections.size()) - 1;
    if (m_first == 0)
        return parseFrom(typed, m_first, m_last);
    qsizetype run = 0;
    while (run < typed.size() && typed.at(run).isDigit())
        ++run;
    // More digits than the first section holds, or digits it cannot take ("19" for a month), are
    // the start of a whole date, typed from the first section on.
    if (run <= m_sections.at(m_first).width) {
        Parsed inSection = parseFrom(typed, m_first, m_last);
        if (acceptable(inSection))
            return inSection;
    }
    // Returned even when it is not acceptable either, so callers have to check the result.
    return parseFrom(typed, 0, last);
}

// Splits the typed text into one part per section. A part is closed once it is full or a separator
// follows; trailing digits form an open part. "20243/5" gives 2024 and 3 closed and 5 open. Any
// separator will do, whatever the format's literal is. lastCovered is only passed on for the
// display and does not stop the typing from running into later sections.
DateTyping::Parsed DateTyping::parseFrom(const QString& typed, int first, int lastCovered) const
{
    Parsed parsed;
    const int count = int(m_sections.size());
    parsed.first = first;
    parsed.lastCovered = lastCovered;
    int section = parsed.first;
    QString digits;
    bool afterFullSection = false;
    for (const QChar c : typed) {
        if (c.isDigit()) {
            if (section >= count)
                return parsed;
            digits += c;
            // A full section has already moved on by itself, so one separator after it is
            // swallowed: "2024/03" and "202403" read alike. The flag is cleared after that
            // separator, which makes "2024//" unreadable.
            afterFullSection = digits.size() == m_sections.at(section).width;
            if (afterFullSection) {
                parsed.parts.append({section, digits, true});
                digits.clear();
                ++section;
            }
        } else if (isSeparator(c)) {
            if (!digits.isEmpty()) {
                parsed.parts.append({section, digits, true});
                digits.clear();
                ++section;
            } else if (!afterFullSection) {
                return parsed; // a separator with nothing before it
            }
            afterFullSection = false;
        } else {
            return parsed;
        }
    }
    if (!digits.isEmpty())
        parsed.parts.append({section, digits, false});
    parsed.ok = true;
    return parsed;
}

std::pair<int, int> DateTyping::rangeOf(Field field) const
{
    switch (field) {
    case Field::Year:
        return {1, 9999};
    case Field::Month:
        return {1, 12};
    case Field::Day:
        // The widest month; acceptable checks the day against its real month.
        return {1, 31};
    case Field::Hour:
        return {0, 23};
    case Field::Minute:
    case Field::Second:
        break;
    }
    return {0, 59};
}

bool DateTyping::completeValue(const Part& part) const
{
    const Section& section = m_sections.at(part.section);
    // A year counts only with all its digits, so "202" is not taken as the year 202, while "3"
    // alone is a whole month.
    if (section.field == Field::Year && part.digits.size() != section.width)
        return false;
    const auto [low, high] = rangeOf(section.field);
    return part.number() >= low && part.number() <= high;
}

bool DateTyping::couldBecomeValue(const Part& part) const
{
    const Section& section = m_sections.at(part.section);
    const auto [low, high] = rangeOf(section.field);
    const int digits = int(part.digits.size());
    // Tries each length the part may still reach and asks whether any number with these leading
    // digits falls in the range. Month "0" fails at one digit, but at two it covers 0 to 9, which
    // meets 1 to 12. Year "20" is tried at four digits only: 2000 to 2099.
    for (int length = digits; length <= section.width; ++length) {
        if (section.field == Field::Year && length != section.width)
            continue;
        const int scale = power10(length - digits);
        const int smallest = part.number() * scale;
        const int largest = smallest + scale - 1;
        if (largest >= low && smallest <= high)
            return true;
    }
    return false;
}

bool DateTyping::acceptable(const Parsed& parsed) const
{
    if (!parsed.ok)
        return false;
    int year = m_kept.date().year();
    int month = m_kept.date().month();
    int day = 0;
    bool dateKnown = true; // year and month are whole (typed or kept)
    for (const Part& part : parsed.parts) {
        // Closed parts must be values already; an open one only has to be able to become one.
        if (part.closed ? !completeValue(part) : !couldBecomeValue(part))
            return false;
        switch (m_sections.at(part.section).field) {
        case Field::Year:
            if (part.closed)
                year = part.number();
            dateKnown = dateKnown && part.closed;
            break;
        case Field::Month:
            if (part.closed)
                month = part.number();
            dateKnown = dateKnown && part.closed;
            break;
        case Field::Day:
            if (part.closed)
                day = part.number();
            break;
        default:
            break;
        }
    }
    // A day typed whole must be a day of its month ("2023/02/30" is refused at its last digit).
    return day == 0 || !dateKnown || QDate::isValid(year, month, day);
}

int DateTyping::lastTypedSection() const
{
    const Parsed parsed = parse(m_typed);
    return parsed.ok && !parsed.parts.isEmpty() ? parsed.parts.last().section : -1;
}

QDateTime DateTyping::value() const
{
    const Parsed parsed = parse(m_typed);
    if (!m_typing || !parsed.ok || parsed.parts.isEmpty())
        return {};
    // Indexed by int(field) below, so the order here must match the order of the Field
    // enumerators.
    int values[6] = {m_kept.date().year(), m_kept.date().month(), m_kept.date().day(),
                     m_kept.time().hour(), m_kept.time().minute(), m_kept.time().second()};
    bool dayTyped = false;
    for (const Part& part : parsed.parts) {
        // An open part counts as soon as it is a value: "2024/1" is January until a second digit
        // makes it, say, December.
        if (!completeValue(part))
            return {};
        const Field field = m_sections.at(part.section).field;
        values[int(field)] = part.number();
        dayTyped = dayTyped || field == Field::Day;
    }
    if (!dayTyped) // a day kept from another month stays inside the month typed
        values[2] = std::min(values[2], QDate(values[0], values[1], 1).daysInMonth());
    const QDate day(values[0], values[1], values[2]);
    const QTime time(values[3], values[4], values[5]);
    if (!day.isValid() || !time.isValid())
        return {};
    return existingMoment(day, time, m_kept);
}

// Joins three stretches: sections before the typing from the current value, the typed digits as
// they stand, and the sections after it from the current value again. With only the month selected
// in 2024/03/05, typing "3" shows "2024/3/05" with the cursor at 6.
QString DateTyping::shownText(const QDateTime& current, int* cursor) const
{
    const Parsed parsed = parse(m_typed);
    const int count = int(m_sections.size());
    QList<std::pair<int, int>> spans;
    const QString currentText = textOf(current, &spans);
    const auto sectionText = [&](int k) { return currentText.mid(spans.at(k).first, spans.at(k).second - spans.at(k).first); };

    QString out = m_literals.first();
    for (int k = 0; k < parsed.first; ++k)
        out += sectionText(k) + m_literals.at(k + 1);
    int reached = parsed.first - 1;
    for (const Part& part : parsed.parts) {
        out += part.digits;
        // The format's own literal appears as soon as a section closes, whatever separator was
        // typed, which puts the cursor at the next section.
        if (part.closed && part.section < count - 1)
            out += m_literals.at(part.section + 1);
        reached = part.section;
    }
    // Measured before the remaining sections are added, so the cursor stays right behind the
    // typing.
    if (cursor)
        *cursor = int(out.size());
    // Sections that were selected but not yet typed are left out: with everything selected,
    // "20243" shows just "2024/3".
    const int from = std::max(reached, parsed.lastCovered) + 1;
    if (from < count) {
        // A closed part has already added this literal, and it must not appear twice.
        if (!out.endsWith(m_literals.at(from)))
            out += m_literals.at(from);
        for (int k = from; k < count; ++k)
            out += sectionText(k) + m_literals.at(k + 1);
    } else {
        out += m_literals.last();
    }
    return out;
}
