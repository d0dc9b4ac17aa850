/*
 * Checks the dialog that describes a new map point: its state when opened, the grid cell and
 * caption of its widgets, the values its getters read from them, their limits, and the result of
 * closing it. Each test builds a dialog of its own and reaches the widgets by object name, so
 * renaming one in the form breaks the tests. A slot ending in _data fills the table for its
 * namesake, which then runs once per row.
 */
#include "hud/map/addmappoint.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

class TestAddMapPoint : public QObject
{
    Q_OBJECT

private slots:
    void opensWithFormDefaults();
    void layout_data();
    void layout();
    void valuesFromWidgets();
    void scaleAndFontSizeLimits_data();
    void scaleAndFontSizeLimits();
    void closing_data();
    void closing();
};

void TestAddMapPoint::opensWithFormDefaults()
{
    AddMapPoint dialog;
    QCOMPARE(dialog.windowTitle(), QString("Dialog"));
    QCOMPARE(dialog.size(), QSize(407, 268));
    QCOMPARE(dialog.pointName(), QString());
    QCOMPARE(dialog.showText(), false);
    QCOMPARE(dialog.imageName(), QString());
    // The getter gives hundredths of the slider's value, so a scale of 1 is the slider at 100.
    QCOMPARE(dialog.imageScale(), 1.0f);
    QCOMPARE(dialog.fontSize(), 12);
    QCOMPARE(dialog.findChild<QSlider *>("sldScale")->tickPosition(), QSlider::TicksAbove);
    QCOMPARE(dialog.findChild<QSlider *>("sldScale")->tickInterval(), 25);
}

void TestAddMapPoint::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("cell"); // column, row, column span, row span

    QTest::newRow("name label") << "lblPointName"
                                << "Name of Point" << QRect(1, 0, 1, 1);
    // The empty text is a filler: captions are compared for labels and check boxes alone.
    QTest::newRow("name") << "txtPointName"
                          << "" << QRect(2, 0, 3, 1);
    QTest::newRow("show text") << "chkShowText"
                               << "Show text of Name below point on map" << QRect(1, 2, 2, 1);
    QTest::newRow("font size label") << "lblFontSize"
                                     << "Font Size" << QRect(3, 2, 1, 1);
    QTest::newRow("font size") << "spnFontSize"
                               << "" << QRect(4, 2, 1, 1);
    QTest::newRow("image label") << "lblImageName"
                                 << "Image Name (filename without .png)" << QRect(1, 3, 1, 1);
    QTest::newRow("image") << "txtImage"
                           << "" << QRect(2, 3, 3, 1);
    QTest::newRow("scale label") << "lblScale"
                                 << "Image Scale ( 1% <--> 200% )" << QRect(1, 4, 1, 1);
    QTest::newRow("scale") << "sldScale"
                           << "" << QRect(2, 4, 1, 1);
    QTest::newRow("buttons") << "buttonBox"
                             << "" << QRect(2, 6, 1, 1);
}

void TestAddMapPoint::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, cell);

    AddMapPoint dialog;
    auto *grid = dialog.findChild<QGridLayout *>("gridLayout");
    QWidget *widget = dialog.findChild<QWidget *>(name);
    // Stops on a missing grid or widget before either pointer is used below.
    QVERIFY(grid && widget);
    const int index = grid->indexOf(widget);
    QVERIFY(index >= 0);
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // Packed in the table's order: the name field at row 0, column 2, three columns wide, becomes
    // QRect(2, 0, 3, 1).
    QCOMPARE(QRect(column, row, columnSpan, rowSpan), cell);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        QCOMPARE(box->text(), text);
}

void TestAddMapPoint::valuesFromWidgets()
{
    AddMapPoint dialog;
    dialog.findChild<QLineEdit *>("txtPointName")->setText("Old Mill, east");
    dialog.findChild<QCheckBox *>("chkShowText")->setChecked(true);
    dialog.findChild<QLineEdit *>("txtImage")->setText("mill");
    dialog.findChild<QSlider *>("sldScale")->setValue(75);
    dialog.findChild<QSpinBox *>("spnFontSize")->setValue(16);

    QCOMPARE(dialog.pointName(), QString("Old Mill, east"));
    QVERIFY(dialog.showText());
    QCOMPARE(dialog.imageName(), QString("mill"));
    QCOMPARE(dialog.imageScale(), 0.75f);
    QCOMPARE(dialog.fontSize(), 16);
}

void TestAddMapPoint::scaleAndFontSizeLimits_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("spin");
    QTest::addColumn<int>("fontSize");

    QTest::newRow("lowest") << 1 << 0.01f << 4 << 4;
    QTest::newRow("highest") << 200 << 2.0f << 20 << 20;
    // The widgets clamp what is set: slider 0 becomes 1 and gives 0.01, spin box 3 becomes 4.
    QTest::newRow("below the ranges") << 0 << 0.01f << 3 << 4;
    // Likewise 500 falls back to 200, a scale of 2, and 21 to 20.
    QTest::newRow("above the ranges") << 500 << 2.0f << 21 << 20;
}

void TestAddMapPoint::scaleAndFontSizeLimits()
{
    QFETCH(int, slider);
    QFETCH(int, spin);

    AddMapPoint dialog;
    dialog.findChild<QSlider *>("sldScale")->setValue(slider);
    dialog.findChild<QSpinBox *>("spnFontSize")->setValue(spin);
    // QTEST fetches the expected value from the column it names, so "scale" and "fontSize" need no
    // QFETCH above.
    QTEST(dialog.imageScale(), "scale");
    QTEST(dialog.fontSize(), "fontSize");
}

void TestAddMapPoint::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");

    QTest::newRow("ok") << "ok" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "cancel" << int(QDialog::Rejected);
    QTest::newRow("escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("window closed") << "close" << int(QDialog::Rejected);
}

void TestAddMapPoint::closing()
{
    QFETCH(QString, how);

    AddMapPoint dialog(nullptr);
    // exec() below returns only once the dialog is closed, so the answer is queued first and runs
    // inside the dialog's own event loop. A call made after exec() would come too late, and one
    // made before it would act on a dialog that is not open yet.
    QTimer::singleShot(50, &dialog, [&] {
        auto *box = dialog.findChild<QDialogButtonBox *>("buttonBox");
        if (how == "ok")
            box->button(QDialogButtonBox::Ok)->click();
        else if (how == "cancel")
            box->button(QDialogButtonBox::Cancel)->click();
        else if (how == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    });
    QTEST(dialog.exec(), "result");
}

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAddMapPoint)
#include "test_addmappoint.moc"
