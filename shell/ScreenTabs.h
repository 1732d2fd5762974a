#pragma once

#include "data/ScreenOpener.h"

#include <QTabWidget>

// The main window's tab bar of working screens: each tab has a close button, a middle click closes
// a tab, and a corner button lists every tab. A tab shows its window's caption as it changes.
//
// A tab's window is freed only through its close(): a window whose closeEvent refuses (typed text
// that the user keeps) is not freed and its tab stays, shown.
class ScreenTabs : public QTabWidget, public TabHost
{
    Q_OBJECT
public:
    explicit ScreenTabs(QWidget* parent = nullptr);

    void addScreenTab(QWidget* window) override;
    QList<QWidget*> windows() const;
    // Closes and frees the window of a tab, once the current handler has returned; a window that
    // refuses to close stays, with its tab.
    void closeTabLater(QWidget* window);
    // Closes the window of a tab now and frees it once the event loop is back; false (tab kept and
    // made current) when the window refused.
    bool closeTab(QWidget* window);

signals:
    void pageAdded(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeTabAt(int index);
};
