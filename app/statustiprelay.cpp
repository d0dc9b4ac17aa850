#include "app/statustiprelay.h"

#include <QChildEvent>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>

statusTipRelay::statusTipRelay(QStatusBar *statusBar, QObject *parent) : QObject(parent), statusBar(statusBar)
{
}

void statusTipRelay::watch(QWidget *window)
{
    window->installEventFilter(this);
}

bool statusTipRelay::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildPolished:
        // A menu is polished before it first shows; by then it is a whole QMenu. Its submenus
        // are its children and are watched the same way.
        if (auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child()))
            menu->installEventFilter(this);
        break;
    case QEvent::StatusTip:
        // A menu opened with exec() sends the tip to its action's parent: the menu, or the
        // overlay that made the action.
        statusBar->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        break;
    default:
        break;
    }
    return false;
}
