#ifndef STATUSTIPRELAY_H
#define STATUSTIPRELAY_H

#include <QObject>

class QStatusBar;
class QWidget;

// Brings the status tips of context menus to the main window's status bar. A menu opened with
// exec() is a window of its own, and a status tip stops at the first window it reaches, so the
// tips of the main window's and the overlays' context menus would end in the menus themselves.
// The relay watches the given windows and the menus they make for their tips.
class statusTipRelay : public QObject
{
public:
    statusTipRelay(QStatusBar *statusBar, QObject *parent);

    void watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStatusBar *statusBar;
};

#endif
