/*
 * Passes the base delegate's locale-aware text through BidiText, changing only what is displayed.
 */
#include "platform/grid/LatinRunDelegate.h"

#include "platform/dialogs/BidiText.h"

QString LatinRunDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return BidiText::isolateLatinRuns(QStyledItemDelegate::displayText(value, locale));
}
