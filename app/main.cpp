#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSplashScreen>
#include <QTextStream>

#include "app/mainwindow.h"
#include "platform/windowsystem.h"

int main(int argc, char *argv[])
{
    preferX11Platform(argc, argv);
    QApplication app(argc, argv);
    sizeHintsFilter sizeHints;
    app.installEventFilter(&sizeHints);

    // A real style sheet, a whole theme included, is some tens of kilobytes. Qt parses one in
    // seconds per megabyte before any window shows, so a larger file is not applied.
    constexpr qint64 maxStyleSheetSize = 256 * 1024;
    QFile styleFile(QDir::currentPath() + "/style.css");
    if (styleFile.exists() && styleFile.size() <= maxStyleSheetSize &&
        styleFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream styleStream(&styleFile);
        app.setStyleSheet(styleStream.read(maxStyleSheetSize));
    }

    QSplashScreen splash(QPixmap(":/Splash.png"));
    splash.show();

    MainWindow w;

    splash.showMessage("Doing nothing", Qt::AlignLeft, Qt::black);
    QCoreApplication::processEvents();
    splash.showMessage("Doing more nothing", Qt::AlignLeft, Qt::black);
    QCoreApplication::processEvents();

    splash.close();
    w.show();
    return app.exec();
}
