#ifndef WINDOWKEEPER_H
#define WINDOWKEEPER_H

#include <Qt>

class QWidget;

// What the X11 window manager is told of a top-level window, and the few mends of what managers
// do to it. The keeper holds what the program asked for (shown, the frame's corner, stacking,
// frame, click-through), compares it with what the X server reports and puts right only a
// difference nobody asked for. Off X11 nothing is attached.
class windowKeeper
{
public:
    enum role {
        // A window that floats over other programs: declared so before its first map, off task
        // bars and pagers, shown without taking the focus.
        overlay,
        // The program's own window.
        mainWindow,
    };

    // Attaches a keeper to a top-level widget, which owns it.
    static void attach(QWidget *window, role kind);

    // Gives a top-level widget new window flags. A shown window is changed in place, as a message
    // to the manager about the window it has: QWidget::setWindowFlags would unmap it, and for a
    // change of stacking make a new native window. A frame that comes or goes leaves the frame's
    // corner and the client's size where they were. A hidden window takes the flags as
    // QWidget::setWindowFlags sets them.
    static void setFlags(QWidget *window, Qt::WindowFlags flags);

    // Whether the window is minimised on the desktop that is shown. Qt reports a window
    // minimised on its IconicState alone, which managers also give every window of a desktop not
    // shown; it is the desktop switch, not a minimise, that took it away then.
    static bool minimisedOnShownDesktop(const QWidget *window);

    // How long after Qt reports a window minimised the answer above can still change, as the
    // manager finishes setting the window's state: no time off X11.
    static int minimiseSettleMs();
};

#endif
