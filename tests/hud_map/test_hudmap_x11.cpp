// The map overlay on the X server: a large background at a high scale is drawn over the whole
// view, whether the scale comes from a real drag of the scale sliders or from the map file; the
// add-point dialog opens above the overlay when the overlay stays on top.

#include "hud/map/hudmap.h"
#include "mapfixture.h"
#include "xtestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <memory>

namespace {

const QColor backgroundColour(40, 160, 60);

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QPoint handleCentre(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance();
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    return slider->mapToGlobal(handle.center());
}

// Drags a slider's handle with the mouse past the right end of its groove.
void dragToEnd(QSlider *slider)
{
    const QPoint from = handleCentre(slider);
    xtest::drag(from, QPoint(slider->mapToGlobal(QPoint(slider->width() + 40, 0)).x(), from.y()));
}

void writeBackground(const workingFolder &folder, const QString &name, int side)
{
    QDir().mkpath(folder.filePath("icons"));
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(backgroundColour);
    image.save(folder.filePath("icons/" + name + "-background.png"), "PNG");
}

} // namespace

class testHudMapX11 : public QObject
{
    Q_OBJECT

private slots:
    void largeBackgroundFillsView_data();
    void largeBackgroundFillsView();
    void dialogAboveOnTopOverlay_data();
    void dialogAboveOnTopOverlay();
};

void testHudMapX11::largeBackgroundFillsView_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QByteArray>("headerScale");
    QTest::addColumn<bool>("dragSliders"); // to their end, 1000 %
    QTest::addColumn<int>("percent");

    QTest::newRow("2048 px dragged to 1000 %") << 2048 << QByteArray("1") << true << 1000;
    QTest::newRow("4000 px at 500 % from the map file") << 4000 << QByteArray("5") << false << 500;
}

void testHudMapX11::largeBackgroundFillsView()
{
    XTEST_REQUIRE_X11();
    QFETCH(int, side);
    QFETCH(QByteArray, headerScale);
    QFETCH(bool, dragSliders);
    QFETCH(int, percent);

    workingFolder folder;
    folder.copyIcons();
    writeBackground(folder, "Big", side);
    folder.write("maps/Big.csv", "Big,B,0," + headerScale + "," + headerScale + ",0,0\n");

    hudMap overlay;
    overlay.setGeometry(150, 150, 600, 500);
    QVERIFY(xtest::showAndWait(&overlay));
    overlay.findChild<QCheckBox *>("chkAdvancedMapOptions")->setChecked(true);
    xtest::settle();

    auto *scaleX = overlay.findChild<QSlider *>("sldBackgroundScaleX");
    auto *scaleY = overlay.findChild<QSlider *>("sldBackgroundScaleY");
    // "Reload" loads the map again and sets the sliders from its file.
    xtest::click(globalRect(overlay.findChild<QPushButton *>("btnReload")).center());
    if (dragSliders) {
        dragToEnd(scaleX);
        dragToEnd(scaleY);
    }
    QCOMPARE(scaleX->value(), percent);
    QCOMPARE(scaleY->value(), percent);

    auto *view = overlay.findChild<QGraphicsView *>("grphMap");
    view->centerOn(view->sceneRect().center());
    xtest::settle();
    const QImage shown = xtest::grab(globalRect(view->viewport()));
    xtest::keepShot(xtest::grab(globalRect(&overlay)),
                    QString("map-background-%1-%2").arg(side).arg(percent));
    const int pixels = shown.width() * shown.height();
    QVERIFY2(xtest::countNear(shown, backgroundColour) > pixels * 9 / 10,
             qPrintable(QString("%1 of %2 pixels show the background")
                            .arg(xtest::countNear(shown, backgroundColour))
                            .arg(pixels)));

    // The background item still holds the image as loaded.
    for (QGraphicsItem *item : view->scene()->items())
        if (item->zValue() == -5000)
            QCOMPARE(qgraphicsitem_cast<QGraphicsPixmapItem *>(item)->pixmap().size(), QSize(side, side));
}

void testHudMapX11::dialogAboveOnTopOverlay_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shot");

    QTest::newRow("add point") << "btnMapAddPoint"
                               << "map-add-point";
    QTest::newRow("save map") << "btnMapSave"
                              << "map-save";
}

void testHudMapX11::dialogAboveOnTopOverlay()
{
    XTEST_REQUIRE_X11();
    QFETCH(QString, button);
    QFETCH(QString, shot);
    workingFolder folder;
    folder.copyIcons();
    writeBackground(folder, "Town", 200);
    folder.write("maps/Town.csv", "Town,T,0,1,1,0,0\n");

    // Over the middle of the screen, where a dialog without an owner opens.
    hudMap overlay;
    overlay.setGeometry(400, 200, 1100, 700);
    overlay.setOnTop(true);
    QVERIFY(xtest::showAndWait(&overlay));
    overlay.findChild<QCheckBox *>("chkAdvancedMapOptions")->setChecked(true);
    xtest::settle();

    double shown = -1;
    QString name;
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || shown >= 0)
            return;
        shown = 0;
        xtest::settle(400);
        const QRect rect = globalRect(dialog);
        xtest::keepShot(xtest::grab(rect.united(globalRect(&overlay))), shot);
        // What the screen shows where the dialog stands is the dialog.
        shown = xtest::sameShare(xtest::grab(rect).convertToFormat(QImage::Format_RGB32),
                                 dialog->grab().toImage().convertToFormat(QImage::Format_RGB32));
        QTimer::singleShot(0, [dialog, &name] {
            // Typed keys reach the dialog's field that has the focus.
            xtest::key("ctrl+a");
            xtest::type("Camp");
            auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            name = field && dialog->isAncestorOf(field) ? field->text() : QString();
            dialog->reject();
        });
    });
    driver.start(50);
    xtest::click(globalRect(overlay.findChild<QPushButton *>(button)).center());
    QTRY_VERIFY_WITH_TIMEOUT(shown >= 0 && !QApplication::activeModalWidget(), 20000);
    driver.stop();
    QVERIFY2(shown > 0.95, qPrintable(QString("%1 of the dialog shows").arg(shown)));
    QCOMPARE(name, QString("Camp"));
}

QTEST_MAIN(testHudMapX11)
#include "test_hudmap_x11.moc"
