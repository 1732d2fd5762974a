#include "platform/grid/LayoutCustomiser.h"

#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionGroupBox>

LayoutCustomiser::LayoutCustomiser(QGroupBox* caption, const QList<QSplitter*>& splitters, QObject* parent)
    : QObject(parent)
    , m_caption(caption)
{
    for (QSplitter* splitter : splitters)
        m_splitters << splitter;
    if (m_caption)
        m_caption->installEventFilter(this);
    setOn(false);
}

bool LayoutCustomiser::isOn() const
{
    for (const QPointer<QSplitter>& splitter : m_splitters) {
        if (splitter && splitter->count() > 1)
            return splitter->handle(1)->isEnabled();
    }
    return false;
}

void LayoutCustomiser::setOn(bool on)
{
    for (const QPointer<QSplitter>& splitter : m_splitters) {
        if (!splitter)
            continue;
        // Handle 0 stands before the first widget and is never shown.
        for (int i = 1; i < splitter->count(); ++i)
            splitter->handle(i)->setEnabled(on);
    }
}

QRect LayoutCustomiser::captionRect(const QGroupBox* group)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
}

bool LayoutCustomiser::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: the box also gets events while it is being destroyed, when it is no
    // longer a QGroupBox and m_caption must not be read.
    if (event->type() == QEvent::MouseButtonPress && watched == m_caption
        && captionRect(m_caption).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        toggle();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
