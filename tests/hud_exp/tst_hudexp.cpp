/*
 * Drives the experience window as a user would, by clicking its buttons and reading its label and
 * table, with the clock set by hand. Kills and edits go through the window or its table model, and
 * the tests check how the total, elapsed time and level share appear in the label. Each test sets
 * up a working folder with the library before it creates the window. The help box is modal and is
 * read by a timer that fires while it is open.
 */
#include "common/timesource.h"
#include "hud/exp/hudexp.h"
#include "testsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const QDateTime startClock(QDate(2026, 3, 14), QTime(20, 0, 0));

// The window owns the widgets, and the pointers are valid only as long as it lives. Members are
// initialised in the order they are declared, so the window has to stay first. A widget whose
// object name has changed gives a null pointer here.
struct expWindow
{
    hudExp window;
    QPushButton *mode = window.findChild<QPushButton *>("btnExpMode");
    QPushButton *reset = window.findChild<QPushButton *>("btnExpResetCurrent");
    QPushButton *save = window.findChild<QPushButton *>("btnExpSaveLibrary");
    QLabel *total = window.findChild<QLabel *>("lblTotalExp");
    QTableView *table = window.findChild<QTableView *>("tblExpLookup");

    // A new window is in ALL mode, so one click gives CURRENT, two LIBRARY and three ALL again.
    void clickMode(int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(mode, Qt::LeftButton);
    }
    int shownRows() const { return table->model()->rowCount(); }
};

} // namespace

class tst_hudexp : public QObject
{
    Q_OBJECT

private slots:
    void init() { timeSource::setNow(startClock); }
    void cleanup() { timeSource::setNow(QDateTime()); }

    void startsInAllMode();
    void label_data();
    void label();
    void modeButtonCycles();
    void levelShowsWithNextTotal();
    void killsThroughTheWindow();
    void resetInCurrentMode();
    void saveButtonWritesLibrary();
    void helpBox_data();
    void helpBox();
};

void tst_hudexp::startsInAllMode()
{
    workingFolder folder;
    folder.write("expList.dvk", "A.Rat|10\n");
    expWindow w;

    // Checks all the lookups by object name once; the other tests use the pointers without asking.
    QVERIFY(w.mode && w.reset && w.save && w.total && w.table);
    QCOMPARE(w.mode->text(), QString("Mode (ALL)"));
    QCOMPARE(w.total->text(), QString("0"));
    QCOMPARE(w.shownRows(), 0);
    QVERIFY(w.table->verticalHeader()->isHidden());
    QVERIFY(w.table->horizontalHeader()->stretchLastSection());
    QCOMPARE(w.window.size(), QSize(400, 300));
}

void tst_hudexp::label_data()
{
    QTest::addColumn<int>("modeClicks");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all, level unknown") << 0 << -1 << 1234 << 3725 << "1234";
    // 3725 s is 1 h, 2 min and 5 s, written without leading zeros. The share can pass 100%: 1234
    // of a span of 1100 is 112.18%.
    QTest::newRow("current with time and share") << 1 << 2 << 1234 << 3725 << "1:2:5    1234(112.18%)";
    // Hours are not carried over into days, so 61 hours stay 61. Level -1 means not known yet and
    // shows no share.
    QTest::newRow("current, hours past a day") << 1 << -1 << 0 << 61 * 3600 << "61:0:0    0";
    QTest::newRow("share at level 100") << 0 << 100 << 300000 << 0 << "300000(2.39%)";
    // 10 of 1100 is 0.909%, which rounding would turn into 0.91.
    QTest::newRow("share is cut, not rounded") << 0 << 2 << 10 << 0 << "10(0.90%)";
    // Only CURRENT mode puts the time in front, so the 59 s do not appear here.
    QTest::newRow("library mode shows no time") << 2 << 2 << 0 << 59 << "0(0.00%)";
    QTest::newRow("level 200 has the last span") << 0 << 200 << 172583595 << 0 << "172583595(0.09%)";
    // Levels the tables do not cover have no span: no share is shown.
    QTest::newRow("level 0 from an unreadable stat") << 1 << 0 << 1234 << 5 << "0:0:5    1234";
    QTest::newRow("level 1") << 0 << 1 << 1234 << 0 << "1234";
    QTest::newRow("level 201") << 0 << 201 << 1234 << 0 << "1234";
}

void tst_hudexp::label()
{
    QFETCH(int, modeClicks);
    QFETCH(int, level);
    QFETCH(int, value);
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    workingFolder folder;
    expWindow w;
    w.clickMode(modeClicks);
    // The level has to be set before updateExp, because setting it does not redraw the label.
    w.window.setAdventurerLevel(level);

    w.window.updateExp(value, seconds);
    QCOMPARE(w.total->text(), expected);
}

void tst_hudexp::modeButtonCycles()
{
    workingFolder folder;
    folder.write("expList.dvk", "A.Rat|10\nA.Bat|7\nA.Owl|3\n");
    expWindow w;
    w.window.addKill("A", "Rat");
    w.window.addKill("A", "Rat");
    w.window.on_btnExpResetCurrent_clicked();
    w.window.addKill("A", "Bat");
    w.window.addKill("A", "Mole");

    // Rows on show per mode: ALL holds Rat, Bat and Mole; CURRENT Bat and Mole; LIBRARY all four.
    const QStringList texts{"Mode (CURRENT)", "Mode (LIBRARY)", "Mode (ALL)"};
    const QList<int> rows{2, 4, 3};
    // CURRENT has one Bat at 7 and a Mole at 0. LIBRARY has no total. ALL has two Rats at 10 and
    // the Bat, so 27. The clock stands still, hence 0:0:0.
    const QStringList totals{"0:0:0    7", "0", "27"};
    QCOMPARE(w.shownRows(), 3);
    for (int i = 0; i < 3; ++i) {
        w.clickMode(1);
        QCOMPARE(w.mode->text(), texts.at(i));
        QCOMPARE(w.shownRows(), rows.at(i));
        // The view follows the model's row count through the layout change.
        QCOMPARE(w.table->verticalHeader()->count(), rows.at(i));
        QCOMPARE(w.total->text(), totals.at(i));
    }

    // A button text the cycle does not know stops the cycle.
    w.mode->setText("Mode");
    // The next mode is chosen from the text on the button. With an unknown text, the click changes
    // neither the text nor the list, which still has the 3 rows of ALL.
    w.clickMode(1);
    QCOMPARE(w.mode->text(), QString("Mode"));
    QCOMPARE(w.shownRows(), 3);
}

void tst_hudexp::levelShowsWithNextTotal()
{
    workingFolder folder;
    folder.write("expList.dvk", "A.Rat|11\n");
    expWindow w;
    w.window.addKill("A", "Rat");
    QCOMPARE(w.total->text(), QString("11"));

    w.window.setAdventurerLevel(2);
    // The label keeps its old text until the next total arrives. The second kill then makes 22,
    // which is 2.00% of the 1100 for level 2.
    QCOMPARE(w.total->text(), QString("11"));
    w.window.addKill("A", "Rat");
    QCOMPARE(w.total->text(), QString("22(2.00%)"));
}

void tst_hudexp::killsThroughTheWindow()
{
    workingFolder folder;
    folder.write("expList.dvk", "Homebase.Skeleton|45\n");
    expWindow w;
    w.clickMode(1);
    // Time counts from the creation of the window and not from the first kill, so the label reads
    // 1:2:5 straight away.
    timeSource::setNow(startClock.addSecs(3725));
    w.window.addKill("Homebase", "Skeleton");
    w.window.addKill("Homebase", "Giant Rat");
    QCOMPARE(w.total->text(), QString("1:2:5    45"));

    const QAbstractItemModel *model = w.table->model();
    QCOMPARE(w.shownRows(), 2);
    QCOMPARE(model->index(1, 1).data().toString(), QString("Giant Rat"));
    QCOMPARE(model->index(1, 2).data().toInt(), 0);

    // Typing the experience per kill into the table counts it at once.
    QVERIFY(model->flags(model->index(1, 2)) & Qt::ItemIsEditable);
    // The edit reaches the label through the model's signal, without another kill: 45 + 12 = 57.
    w.table->model()->setData(model->index(1, 2), 12);
    QCOMPARE(w.total->text(), QString("1:2:5    57"));
}

void tst_hudexp::resetInCurrentMode()
{
    workingFolder folder;
    folder.write("expList.dvk", "A.Rat|10\n");
    expWindow w;
    w.clickMode(1);
    timeSource::setNow(startClock.addSecs(600));
    w.window.addKill("A", "Rat");
    QCOMPARE(w.shownRows(), 1);
    QCOMPARE(w.total->text(), QString("0:10:0    10"));

    QTest::mouseClick(w.reset, Qt::LeftButton);
    QCOMPARE(w.shownRows(), 0);
    QCOMPARE(w.table->verticalHeader()->count(), 0);
    QCOMPARE(w.total->text(), QString("0:0:0    0"));

    // The count starts again from the reset.
    timeSource::setNow(startClock.addSecs(665));
    // The kill comes at 665 s and the reset was at 600 s, so 65 s show as 0:1:5. The total is 10
    // and not 20, since the earlier kill no longer counts.
    w.window.addKill("A", "Rat");
    QCOMPARE(w.total->text(), QString("0:1:5    10"));
}

void tst_hudexp::saveButtonWritesLibrary()
{
    workingFolder folder;
    folder.write("expList.dvk", "A.Rat|10\n");
    expWindow w;
    w.window.addKill("B", "Bat");
    QTest::mouseClick(w.save, Qt::LeftButton);
    QCOMPARE(folder.read("expList.dvk"), QByteArray("A.Rat|10\nB.Bat|0\n"));
}

void tst_hudexp::helpBox_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::newRow("overlay on top") << true;
    QTest::newRow("overlay on bottom") << false;
}

void tst_hudexp::helpBox()
{
    QFETCH(bool, onTop);
    workingFolder folder;
    expWindow w;
    w.window.setOnTop(onTop);

    QString title, text;
    Qt::WindowFlags flags;
    bool answered = false;
    // showHelp does not return while the box is open, so the timer is set up first and fires
    // inside the box's own event loop. It copies what the checks need and then closes the box,
    // which lets showHelp return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        flags = box->windowFlags();
        QVERIFY(box->icon() == QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        QCOMPARE(box->textInteractionFlags(), Qt::TextSelectableByMouse);
        answered = true;
        box->accept();
    });
    w.window.showHelp(QPoint());

    // Comes first because the copied values mean nothing if the timer found no message box.
    QVERIFY(answered);
    QCOMPARE(title, QString("EXP Help"));
    QVERIFY(text.startsWith("Experience Window\nThis window will show you"));
    QVERIFY(text.contains("\n\nFunction:\nAs things die near you"));
    QVERIFY(text.contains("\n\nSetting EXP Values:\nTo do that"));
    QVERIFY(text.endsWith("then type in your number\nBe sure to hit SAVE LIBRARY afterwards!\n"));
    QCOMPARE(text.count('\n'), 21);
    // The box takes over the window's on-top setting, so that an overlay kept on top does not
    // cover it.
    QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), onTop);
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
}

QTEST_MAIN(tst_hudexp)
#include "tst_hudexp.moc"
