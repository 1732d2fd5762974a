#pragma once

#include "data/ScreenOpener.h"

#include <QTabWidget>

// The main window's tab bar of working screens: each tab has a close button, a middle click closes
// a tab, and a corner button lists every tab. Closing a tab closes and frees its window.
class ScreenTabs : public QTabWidget, public TabHost
{
    Q_OBJECT
public:
    explicit ScreenTabs(QWidget* parent = nullptr);

    void addScreenTab(QWidget* window) override;
    QList<QWidget*> windows() const;
    // Closes and frees the window of a tab, once the current handler has returned.
    void closeTabLater(QWidget* window);

signals:
    void pageAdded(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeTabAt(int index);
};
