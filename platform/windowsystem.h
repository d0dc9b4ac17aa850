#ifndef WINDOWSYSTEM_H
#define WINDOWSYSTEM_H

#include <QObject>

// Runs the program on X11, through XWayland under a Wayland session, unless the user chose a
// platform (QT_QPA_PLATFORM or -platform). Qt 5.15 would pick its wayland platform there, where
// no window can place itself or stay on top and every window reads its place as 0,0. Without an
// X display there is nothing to run on but Wayland, so Qt's own choice stands. Must be called
// before the QApplication is made.
void preferX11Platform(int argc, char *argv[]);

// Gives every top-level window a base size of 0x0 as its native window is made, before it is
// mapped. At a display scale Qt writes a resize increment into WM_NORMAL_HINTS together with the
// base size, and an unset base size goes out as -1x-1, which fluxbox reads as a window of
// 65535x65535. Installed on the application, it covers every window the program makes.
class sizeHintsFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
