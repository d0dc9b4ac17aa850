#ifndef WINDOWSYSTEM_H
#define WINDOWSYSTEM_H

// Runs the program on X11, through XWayland under a Wayland session, unless the user chose a
// platform (QT_QPA_PLATFORM or -platform). Qt 5.15 would pick its wayland platform there, where
// no window can place itself or stay on top and every window reads its place as 0,0. Without an
// X display there is nothing to run on but Wayland, so Qt's own choice stands. Must be called
// before the QApplication is made.
void preferX11Platform(int argc, char *argv[]);

#endif
