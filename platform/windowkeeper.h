#ifndef WINDOWKEEPER_H
#define WINDOWKEEPER_H

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// What the X11 window manager is told of a top-level window, and the few mends of what managers
// do to it. The keeper holds what the program asked for (shown, the frame's corner, stacking,
// frame, click-through), compares it with what the X server reports and puts right only a
// difference nobody asked for. One keeper a window, its child; off X11 none is attached, and a
// window takes its flags as Qt sets them.
class windowKeeper : public QObject
{
    Q_OBJECT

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
    // The keeper attached to a window, or none.
    static windowKeeper *of(const QWidget *window);

    // Gives a top-level widget new window flags, on the native window it has, shown or hidden:
    // QWidget::setWindowFlags would unmap a shown one, and after a change of stacking Qt makes a
    // new native window at the next show. A shown window is changed in place, as a message to the
    // manager; a frame that comes or goes leaves the frame's corner and the client's size where
    // they were. A window not made yet takes the flags as QWidget::setWindowFlags sets them.
    static void setFlags(QWidget *window, Qt::WindowFlags flags);

    // Makes the native window of a window the keeper holds, if it has none: the one it keeps for
    // life, made without the stacking the keeper asks for itself. Called as the window is about
    // to show, once its visual is settled.
    static void makeNative(QWidget *window);

    // Calls `then` once the window is minimised on the desktop that is shown, as the manager's
    // notifications of the window's states and of the current desktop say it, for as long as Qt
    // reports the window minimised. Qt reports a window minimised on its IconicState alone, which
    // managers also give every window of a desktop not shown, and set the states that tell the
    // two apart one after another.
    static void whenMinimisedOnShownDesktop(QWidget *window, std::function<void()> then);

    // The name the running window manager gives itself (_NET_WM_NAME of its check window), empty
    // where none says. For a mend of a fault that only one manager shows, and the X server not.
    static QString managerName();

protected:
    explicit windowKeeper(QWidget *window);
    // The flags of a window that has its native window, changed on it.
    virtual void change(Qt::WindowFlags flags) = 0;
    virtual void awaitMinimise(std::function<void()> then) = 0;
};

#endif
