#include "hud/combat/hudcombat.h"
#include "settings/settingsstore.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {
const QString hit = "Bob attacks Wolf and hits, dealing 10 points of damage from Slash.";

// The overlay with what a test reads of it: its tabs and the count of the one test row.
struct overlayFixture
{
    settingsStore settings;
    hudCombat overlay{nullptr, &settings};
    QTabWidget *tabs = overlay.findChild<QTabWidget *>("tabCombat");

    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    }

    QTableWidget *table(int index) const { return qobject_cast<QTableWidget *>(tabs->widget(index)); }

    // Count of the row the hit line makes; 0 when the tab has none.
    int hits(int index) const
    {
        const QTableWidget *t = table(index);
        for (int row = 0; row < t->rowCount(); ++row)
            if (t->item(row, 0)->text() == "Bob")
                return t->item(row, 4)->data(Qt::EditRole).toInt();
        return 0;
    }

    void pressPlus() const { qobject_cast<QToolButton *>(tabs->cornerWidget(Qt::TopLeftCorner))->click(); }
};
} // namespace

class testHudCombat : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void linesBeforeALocation();
    void linesAfterALocation();
    void locationSeenBefore();
    void homebaseAsLocation();
    void plusTabs();
    void emptyLocationName();
    void trackerMadeDuringBatch();
};

void testHudCombat::form()
{
    overlayFixture f;
    QCOMPARE(f.overlay.objectName(), QString("hudCombat"));
    QCOMPARE(f.overlay.size(), QSize(400, 300));
    QCOMPARE(f.overlay.windowTitle(), QString("Form"));
    QVERIFY(f.overlay.isFrameless());
    QVERIFY(!f.overlay.parentWidget());
    QVERIFY(f.tabs);
    // The room for the title buttons is a corner widget of their width, not a shift of the bar.
    QVERIFY(f.tabs->styleSheet().isEmpty());
    QVERIFY(f.tabs->cornerWidget(Qt::TopRightCorner));
    QCOMPARE(f.tabs->cornerWidget(Qt::TopRightCorner)->sizeHint().width(), 60);
    QVERIFY(!f.tabs->tabBarAutoHide());
    QCOMPARE(f.tabTexts(), QStringList{"Default"});
    QCOMPARE(f.table(0)->columnCount(), 6);
    auto *plus = qobject_cast<QToolButton *>(f.tabs->cornerWidget(Qt::TopLeftCorner));
    QVERIFY(plus);
    QCOMPARE(plus->text(), QString("+"));
}

void testHudCombat::linesBeforeALocation()
{
    overlayFixture f;
    QCOMPARE(f.overlay.currentLocation(), QString("Homebase"));
    f.overlay.addCombatLine(hit);
    QCOMPARE(f.hits(0), 1);
    QCOMPARE(f.table(0)->rowCount(), 1);
}

void testHudCombat::linesAfterALocation()
{
    overlayFixture f;
    f.overlay.addCombatLine(hit);
    f.overlay.setLocation("Blood River");
    QCOMPARE(f.overlay.currentLocation(), QString("Blood River"));
    QCOMPARE(f.tabTexts(), QStringList({"Default", "Blood River"}));
    QCOMPARE(f.tabs->currentIndex(), 1);

    f.overlay.addCombatLine(hit);
    f.overlay.addCombatLine(hit);
    QCOMPARE(f.hits(0), 3);
    QCOMPARE(f.hits(1), 2);
}

void testHudCombat::locationSeenBefore()
{
    overlayFixture f;
    f.overlay.setLocation("Ardoris");
    f.overlay.setLocation("Owl's Head");
    f.tabs->setCurrentIndex(0);

    // Choosing a tab by hand does not move where the lines go.
    f.overlay.addCombatLine(hit);
    QCOMPARE(f.hits(1), 1); // Owl's Head, newest first

    f.overlay.setLocation("Ardoris");
    QCOMPARE(f.overlay.currentLocation(), QString("Ardoris"));
    QCOMPARE(f.tabTexts(), QStringList({"Default", "Owl's Head", "Ardoris"}));
    QCOMPARE(f.tabs->currentIndex(), 0);

    f.overlay.addCombatLine(hit);
    QCOMPARE(f.hits(0), 2);
    QCOMPARE(f.hits(1), 1);
    QCOMPARE(f.hits(2), 1);

    // Names compare case-sensitively.
    f.overlay.setLocation("ardoris");
    QCOMPARE(f.tabs->count(), 4);
}

void testHudCombat::homebaseAsLocation()
{
    overlayFixture f;
    f.overlay.setLocation("Ardoris");
    f.overlay.setLocation("Homebase");
    QCOMPARE(f.overlay.currentLocation(), QString("Homebase"));
    QCOMPARE(f.tabs->count(), 2);

    // The default tracker is current: the line counts once.
    f.overlay.addCombatLine(hit);
    QCOMPARE(f.hits(0), 1);
    QCOMPARE(f.hits(1), 0);
}

void testHudCombat::plusTabs()
{
    overlayFixture f;
    f.pressPlus();
    f.pressPlus();
    f.pressPlus();
    QCOMPARE(f.tabTexts(), QStringList({"Default", "New 3", "New 2", "New 1"}));
    QCOMPARE(f.overlay.currentLocation(), QString("New 3"));
    QCOMPARE(f.tabs->currentIndex(), 1);

    f.overlay.addCombatLine(hit);
    QCOMPARE(f.hits(1), 1);
    QCOMPARE(f.hits(0), 1);

    // A "+" name can be entered as a location later.
    f.overlay.setLocation("New 1");
    QCOMPARE(f.tabs->count(), 4);
    f.overlay.addCombatLine(hit);
    QCOMPARE(f.hits(3), 1);

    // A location between presses does not disturb the numbering.
    f.overlay.setLocation("Ardoris");
    f.pressPlus();
    QCOMPARE(f.tabTexts(), QStringList({"Default", "New 4", "Ardoris", "New 3", "New 2", "New 1"}));
}

void testHudCombat::emptyLocationName()
{
    overlayFixture f;
    f.overlay.setLocation("");
    f.overlay.setLocation("Ardoris");
    f.overlay.setLocation("");
    QCOMPARE(f.tabTexts(), QStringList({"Default", "Ardoris", ""}));
    QCOMPARE(f.overlay.currentLocation(), QString());
}

void testHudCombat::trackerMadeDuringBatch()
{
    overlayFixture f;
    f.overlay.setLocation("Ardoris");
    f.overlay.setLocation("Owl's Head");
    f.overlay.disableSorting();
    for (int i = 0; i < f.tabs->count(); ++i)
        QVERIFY(!f.table(i)->isSortingEnabled());

    // Made, re-entered and left during the batch: all stay unsorted until it ends.
    f.overlay.setLocation("Jaanaford");
    QVERIFY(!f.table(1)->isSortingEnabled());
    f.overlay.addCombatLine(hit);
    f.pressPlus();
    QVERIFY(!f.table(1)->isSortingEnabled());
    f.overlay.setLocation("Ardoris");
    f.overlay.addCombatLine(hit);
    for (int i = 0; i < f.tabs->count(); ++i)
        QVERIFY2(!f.table(i)->isSortingEnabled(), qPrintable(f.tabs->tabText(i)));

    f.overlay.enableSorting();
    for (int i = 0; i < f.tabs->count(); ++i)
        QVERIFY2(f.table(i)->isSortingEnabled(), qPrintable(f.tabs->tabText(i)));
    QCOMPARE(f.hits(0), 2);

    // A tracker made after the batch sorts like any other.
    f.pressPlus();
    QVERIFY(f.table(1)->isSortingEnabled());
}

QTEST_MAIN(testHudCombat)
#include "test_hudcombat.moc"
