#ifndef WINDOWKEEPER_H
#define WINDOWKEEPER_H

#include <QFlags>
#include <Qt>

class QWidget;

// Mends what some X11 window managers do to a top-level window, as the X server shows it.
// Each fix answers one fault of one or more managers and acts only where the server shows that
// fault; off X11 nothing is attached.
class windowKeeper
{
public:
    enum fix {
        // Qt's idea of where the window stands, against where the server has it.
        place = 0x1,
        // A stay-on-top or stay-on-bottom state the manager lost.
        stacking = 0x2,
        // A shown window the server holds withdrawn for good.
        remap = 0x4,
        // Click-through: the empty input shape, on the window and on the frame put around it.
        inputShape = 0x8,
        // Frame extents a manager left on a window it maps again without a frame.
        frameExtents = 0x10,
        // A shown window the manager holds hidden from its mapping on.
        heldHidden = 0x20,
        // A window made frameless that stands where its client area stood inside the frame.
        frameGone = 0x40,
        // A frameless window the manager maps lower than asked, by a title bar it does not have.
        titleBarDrop = 0x80,
        // A window placed by its frame's corner that the manager frames a pixel off that corner.
        frameOffByBorder = 0x100,
        // A framed window shown again quickly with its frame where its client area stood.
        frameShifted = 0x200,
        // An overlay: declared to the manager before its first map as a window that floats over
        // other programs, stays off task bars and pagers and takes no focus when shown.
        overlay = 0x400,
    };
    Q_DECLARE_FLAGS(fixes, fix)

    static constexpr fixes overlayFixes =
        fixes(place | stacking | remap | inputShape | frameExtents | heldHidden | frameGone | titleBarDrop |
              frameOffByBorder | frameShifted | overlay);
    static constexpr fixes mainWindowFixes = fixes(place | stacking | frameExtents | frameOffByBorder);

    // Attaches the fixes to a top-level widget, which owns what is attached.
    static void attach(QWidget *window, fixes wanted);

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

Q_DECLARE_OPERATORS_FOR_FLAGS(windowKeeper::fixes)

#endif
