#include "platform/windowsystem.h"

#include <QByteArray>
#include <QPlatformSurfaceEvent>
#include <QWindow>

void preferX11Platform(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Qt takes "--platform" as "-platform", with the name in the next argument.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}

bool sizeHintsFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Sent once the native window exists and before anything maps it, also when a widget's
    // native window is made anew.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated)
        if (auto *window = qobject_cast<QWindow *>(watched))
            if (window->isTopLevel()) {
                const QSize base = window->baseSize();
                if (base.width() < 0 || base.height() < 0)
                    window->setBaseSize(base.expandedTo(QSize(0, 0)));
            }
    return false;
}
