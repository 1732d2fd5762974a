#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QGroupBox;
class QSplitter;

// A screen's layout customisation, turned on and off by a click on the caption of one of its group
// boxes: while it is on, the handles of the given splitters can be dragged (LayoutStore saves and
// restores where they stand); while it is off they stay where they are. It starts off.
//     new LayoutCustomiser(group, {splitter}, screen);
class LayoutCustomiser : public QObject
{
    Q_OBJECT
public:
    LayoutCustomiser(QGroupBox* caption, const QList<QSplitter*>& splitters, QObject* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    void toggle() { setOn(!isOn()); }
    // Where the caption's text stands in the group box's own coordinates.
    static QRect captionRect(const QGroupBox* group);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QGroupBox> m_caption;
    QList<QPointer<QSplitter>> m_splitters;
};
