#include "shell/ScreenTabs.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

ScreenTabs::ScreenTabs(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("dxTabbedMDIManager1"));
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    // Clicks on the tabs reach the tab bar, not this widget, hence the filter.
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::tabCloseRequested, this, &ScreenTabs::closeTabAt);

    auto* listButton = new QToolButton(this);
    listButton->setObjectName(QStringLiteral("btnTabList"));
    listButton->setText(QStringLiteral("▾"));
    listButton->setPopupMode(QToolButton::InstantPopup);
    auto* listMenu = new QMenu(listButton);
    listButton->setMenu(listMenu);
    // Rebuilt at every opening, so added, moved and renamed tabs show correctly.
    connect(listMenu, &QMenu::aboutToShow, this, [this, listMenu] {
        listMenu->clear();
        for (int i = 0; i < count(); ++i) {
            QAction* item = listMenu->addAction(tabText(i));
            // The page may be deleted between opening the menu and choosing the item.
            QPointer<QWidget> page = widget(i);
            connect(item, &QAction::triggered, this, [this, page] {
                if (page)
                    setCurrentWidget(page);
            });
        }
    });
    setCornerWidget(listButton, Qt::TopLeftCorner);
}

void ScreenTabs::addScreenTab(QWidget* window)
{
    window->setWindowFlag(Qt::Window, false);
    // Followed from the start: a screen names itself when it is first shown (the chart's patient).
    connect(window, &QWidget::windowTitleChanged, this, [this, window](const QString& title) {
        const int at = indexOf(window);
        if (at >= 0) {
            setTabText(at, title);
            setTabToolTip(at, title);
        }
    });
    const int index = addTab(window, window->windowTitle());
    setCurrentIndex(index);
    window->show();
    // The caption may have changed while the tab was being made.
    setTabText(index, window->windowTitle());
    setTabToolTip(index, window->windowTitle());
    emit pageAdded(window);
}

QList<QWidget*> ScreenTabs::windows() const
{
    QList<QWidget*> result;
    for (int i = 0; i < count(); ++i)
        result << widget(i);
    return result;
}

void ScreenTabs::closeTabLater(QWidget* window)
{
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, this, [this, target] {
        if (target)
            closeTab(target);
    });
}

bool ScreenTabs::closeTab(QWidget* window)
{
    QPointer<QWidget> target(window);
    // A window that asks about typed text on closing asks in front of the user; one that closes
    // without a question is never painted in front, as nothing is painted before the previous
    // tab is current again.
    QPointer<QWidget> previous(currentWidget());
    if (previous != target && indexOf(target) >= 0)
        setCurrentWidget(target);
    if (!target->close()) {
        // It keeps what was typed in it: the user sees it again.
        if (target && indexOf(target) >= 0)
            setCurrentWidget(target);
        return false;
    }
    if (!target)
        return true; // it freed itself on closing
    const int at = indexOf(target);
    if (at >= 0)
        removeTab(at);
    target->deleteLater();
    if (previous && previous != target && indexOf(previous) >= 0)
        setCurrentWidget(previous);
    return true;
}

void ScreenTabs::closeTabAt(int index)
{
    if (QWidget* page = widget(index))
        closeTabLater(page);
}

bool ScreenTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            const int index = tabBar()->tabAt(mouse->position().toPoint());
            if (index >= 0) {
                closeTabAt(index);
                return true;
            }
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
