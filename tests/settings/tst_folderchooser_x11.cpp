// The settings dialog's folder chooser on the X server: opened by a real click on "Change
// Appdata Dir" in the stay-on-top dialog, the real chooser stands above it, shows, takes the
// keyboard, and its answer reaches the dialog.

#include "settings/configdialog.h"
#include "settings/settingsstore.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The window manager's stacking order, bottom to top, as X window ids.
QList<WId> stacking()
{
    QList<WId> ids;
    const QString out = xtest::xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
    const int hash = out.indexOf('#');
    for (const QString &id : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids << id.trimmed().toULong(nullptr, 16);
    return ids;
}

// The frame or client window that the window manager lists for a top-level widget.
int stackIndex(const QList<WId> &order, const QWidget *window)
{
    return order.indexOf(window->window()->winId());
}

} // namespace

class tst_folderchooser_x11 : public QObject
{
    Q_OBJECT

private slots:
    void chooserAboveDialog();
};

void tst_folderchooser_x11::chooserAboveDialog()
{
    XTEST_REQUIRE_X11();
    workingFolder folder;
    folder.write("game/ChatLogs/SotAChatLog_Hero_2016-02-03.txt", "");
    folder.write("other/ChatLogs/SotAChatLog_Archer_2016-02-03.txt", "");
    settingsStore settings;
    settings.APPDATAPATH = folder.filePath("game") + "/";
    settings.CHARACTERNAME = "Hero";

    QString caption, startFolder, label, failure;
    int below = -1, above = -1;
    double chooserShown = 0;
    bool chooserFocused = false;
    QString typed;
    int stage = 0; // 0 the settings dialog, 1 the chooser, 2 the settings dialog again, 3 done
    bool busy = false;
    QPointer<QFileDialog> chooser;
    QPointer<ConfigDialog> dialog;

    // Both dialogs run event loops of their own; this drives them from inside.
    QTimer driver;
    QElapsedTimer clock;
    clock.start();
    connect(&driver, &QTimer::timeout, [&] {
        if (busy)
            return;
        busy = true;
        QWidget *modal = QApplication::activeModalWidget();
        // A step that never comes fails the test instead of leaving it waiting in a dialog.
        if (clock.elapsed() > 30000) {
            if (auto *open = qobject_cast<QDialog *>(modal))
                open->reject();
            busy = false;
            return;
        }
        if (stage == 0 && qobject_cast<ConfigDialog *>(modal) && modal->isVisible()) {
            dialog = qobject_cast<ConfigDialog *>(modal);
            xtest::settle(300);
            stage = 1;
            const QPoint at = globalRect(dialog->findChild<QPushButton *>("btnChangeAppDataPath")).center();
            QTimer::singleShot(0, [at] { xtest::click(at); });
        } else if (stage == 1 && qobject_cast<QFileDialog *>(modal) && modal->isVisible()) {
            chooser = qobject_cast<QFileDialog *>(modal);
            xtest::settle(500);
            caption = chooser->windowTitle();
            startFolder = chooser->directory().absolutePath();
            const QList<WId> order = stacking();
            below = stackIndex(order, dialog);
            above = stackIndex(order, chooser);
            chooserFocused = QGuiApplication::focusWindow() == chooser->windowHandle();
            const QRect shownRect = globalRect(chooser);
            xtest::keepShot(xtest::grab(shownRect.united(globalRect(dialog))), "folder-chooser");
            // What the screen shows where the chooser stands is the chooser.
            chooserShown = xtest::sameShare(xtest::grab(shownRect).convertToFormat(QImage::Format_RGB32),
                                            chooser->grab().toImage().convertToFormat(QImage::Format_RGB32));
            stage = 2;
            QTimer::singleShot(0, [&] {
                // Typed into the chooser's name field, which has the keyboard.
                xtest::type("../other");
                if (chooser)
                    if (auto *name = chooser->findChild<QLineEdit *>("fileNameEdit"))
                        typed = name->text();
                xtest::key("Return");
            });
        } else if (stage == 2 && modal == dialog && !chooser) {
            label = dialog->findChild<QLabel *>("lblAppDataPath")->text();
            stage = 3;
            QTimer::singleShot(0, [] { xtest::key("Escape"); });
        }
        busy = false;
    });
    driver.start(50);
    settings.runConfigDialog();
    driver.stop();

    QCOMPARE(stage, 3);
    QCOMPARE(caption, QString("Find your Shroud of the Avatar Appdata Directory"));
    QCOMPARE(startFolder, QDir(settings.APPDATAPATH).absolutePath());
    QVERIFY2(below >= 0 && above > below,
             qPrintable(QString("stacking: dialog %1, chooser %2").arg(below).arg(above)));
    QVERIFY2(chooserShown > 0.95, qPrintable(QString("%1 of the chooser shows").arg(chooserShown)));
    QVERIFY(chooserFocused);
    QCOMPARE(typed, QString("../other"));
    // The answer went to the label as before; Escape then left the store as it was.
    QCOMPARE(label, folder.filePath("other") + "/");
    QCOMPARE(settings.APPDATAPATH, folder.filePath("game") + "/");
}

QTEST_MAIN(tst_folderchooser_x11)
#include "tst_folderchooser_x11.moc"
