// The title buttons float over every overlay's form at its top right. At every size its layout
// takes and at large and small fonts, no button lies over a widget of the form, and the buttons
// stay where they always stand. On the X server a real click on the right edge of the experience
// overlay's "Save Library" reaches that button.

#include "hud/clock/hudclock.h"
#include "hud/combat/hudcombat.h"
#include "hud/exp/hudexp.h"
#include "hud/map/hudmap.h"
#include "hud/stats/hudstats.h"
#include "notify/notificationmanager.h"
#include "settings/settingsstore.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const char *const titleButtonNames[] = {"closeButton", "pinButton", "settingsButton", "helpButton"};

QList<QPushButton *> shownTitleButtons(const QWidget *overlay)
{
    QList<QPushButton *> buttons;
    for (const char *name : titleButtonNames) {
        auto *button = overlay->findChild<QPushButton *>(name, Qt::FindDirectChildrenOnly);
        if (button && button->isVisible())
            buttons << button;
    }
    return buttons;
}

// Widgets that draw nothing and take no click: the forms' empty spacer labels and the room kept
// for the buttons.
bool drawsNothing(const QWidget *widget)
{
    if (widget->objectName() == "titleButtonRoom")
        return true;
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && label->text().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull();
}

bool holdsSomethingEmpty(const QWidget *widget)
{
    for (const QWidget *child : widget->findChildren<QWidget *>())
        if (child->isVisible() && drawsNothing(child))
            return true;
    return false;
}

// Every shown widget of the form that a title button lies over, as "name at x,y wxh under button".
// A widget that holds one of those that draw nothing (a tab widget around its corner room) is
// left to its shown parts: its tab bar, pages and corner buttons.
QStringList coveredWidgets(const QWidget *overlay)
{
    const QList<QPushButton *> buttons = shownTitleButtons(overlay);
    QStringList covered;
    for (const QWidget *widget : overlay->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() ||
            buttons.contains(qobject_cast<QPushButton *>(const_cast<QWidget *>(widget))) ||
            drawsNothing(widget) || holdsSomethingEmpty(widget))
            continue;
        const QRect place(widget->mapTo(overlay, QPoint(0, 0)), widget->size());
        for (const QPushButton *button : buttons) {
            if (place.intersects(button->geometry()))
                covered << QStringLiteral("%1 (%2) at %3,%4 %5x%6 under %7")
                               .arg(widget->objectName(), widget->metaObject()->className())
                               .arg(place.x())
                               .arg(place.y())
                               .arg(place.width())
                               .arg(place.height())
                               .arg(button->objectName());
        }
    }
    return covered;
}

// The buttons' own places: right to left from 5 px inside the top-right corner, without gaps.
QString misplacedButton(const QWidget *overlay)
{
    int right = overlay->width() - 5;
    QList<QPushButton *> buttons = shownTitleButtons(overlay);
    for (const QPushButton *button : buttons) {
        if (button->geometry().topLeft() != QPoint(right - 13, 5))
            return QStringLiteral("%1 at %2,%3 in a window %4 wide")
                .arg(button->objectName())
                .arg(button->x())
                .arg(button->y())
                .arg(overlay->width());
        right -= 13;
    }
    return QString();
}

struct overlays
{
    settingsStore settings;
    notificationManager notifications;

    std::unique_ptr<hudWindow> make(const QString &which)
    {
        if (which == "experience")
            return std::make_unique<hudExp>();
        if (which == "map")
            return std::make_unique<hudMap>();
        if (which == "statistics")
            return std::make_unique<hudStats>();
        if (which == "clock")
            return std::make_unique<hudClock>(nullptr, &settings, &notifications);
        return std::make_unique<hudCombat>(nullptr, &settings);
    }
};

} // namespace

class testTitleButtonRoom : public QObject
{
    Q_OBJECT

private slots:
    void nothingUnderTheButtons_data();
    void nothingUnderTheButtons();
    void saveLibraryTakesAClickAtItsRightEdge_data();
    void saveLibraryTakesAClickAtItsRightEdge();
};

void testTitleButtonRoom::nothingUnderTheButtons_data()
{
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<QString>("sheet"); // the application's, as read from "style.css"
    QTest::addColumn<QSize>("size");    // empty: the smallest the layout takes
    QTest::addColumn<int>("extraTabs"); // combat tabs added with "+"

    const struct
    {
        const char *name;
        const char *sheet;
    } fonts[] = {{"platform font", ""},
                 {"14 pt", "* { font-size: 14pt; }"},
                 {"16 pt", "* { font-size: 16pt; }"},
                 {"6 pt", "* { font-size: 6pt; }"}};
    const struct
    {
        const char *name;
        QSize size;
    } sizes[] = {{"smallest", QSize()}, {"480x300", QSize(480, 300)}, {"1100x700", QSize(1100, 700)}};
    for (const char *overlay : {"experience", "map", "statistics", "clock", "combat"})
        for (const auto &font : fonts)
            for (const auto &size : sizes)
                QTest::addRow("%s, %s, %s", overlay, font.name, size.name)
                    << overlay << font.sheet << size.size << 0;
    for (const auto &font : fonts)
        QTest::addRow("combat with 5 tabs, %s, smallest", font.name)
            << "combat" << font.sheet << QSize() << 4;
}

void testTitleButtonRoom::nothingUnderTheButtons()
{
    QFETCH(QString, overlay);
    QFETCH(QString, sheet);
    QFETCH(QSize, size);
    QFETCH(int, extraTabs);

    workingFolder folder;
    folder.copyIcons();
    qApp->setStyleSheet(sheet);
    const auto plainSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    overlays make;
    std::unique_ptr<hudWindow> window = make.make(overlay);
    if (extraTabs > 0) {
        auto *plus = window->findChild<QToolButton *>();
        QVERIFY(plus);
        for (int i = 0; i < extraTabs; ++i)
            plus->click();
    }
    window->move(100, 100);
    QVERIFY(xtest::showAndWait(window.get()));
    // Qt holds a window to the smallest size its layout takes.
    window->resize(size.isEmpty() ? QSize(1, 1) : size);
    xtest::settle();
    if (!size.isEmpty()) {
        // At a fractional display scale the server's whole pixels can hold a window a pixel
        // short of the size asked.
        const QSize asked = size.expandedTo(window->minimumSize());
        QVERIFY2(qAbs(window->width() - asked.width()) <= 1 && qAbs(window->height() - asked.height()) <= 1,
                 qPrintable(QString("%1x%2").arg(window->width()).arg(window->height())));
    }

    const QString misplaced = misplacedButton(window.get());
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    QCOMPARE(shownTitleButtons(window.get()).size(), overlay == "clock" ? 3 : 4);
    const QStringList covered = coveredWidgets(window.get());
    if (!covered.isEmpty() && xtest::onX11())
        xtest::keepShot(xtest::grab(window.get()),
                        QString("title-buttons-%1-fault").arg(QTest::currentDataTag()));
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join("; ")));
}

void testTitleButtonRoom::saveLibraryTakesAClickAtItsRightEdge_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("platform font") << QString();
    QTest::newRow("16 pt") << QString("* { font-size: 16pt; }");
}

void testTitleButtonRoom::saveLibraryTakesAClickAtItsRightEdge()
{
    XTEST_REQUIRE_X11();
    QFETCH(QString, sheet);

    workingFolder folder;
    folder.copyIcons();
    qApp->setStyleSheet(sheet);
    const auto plainSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    hudExp window;
    window.setGeometry(200, 200, 400, 300);
    QVERIFY(xtest::showAndWait(&window));
    // The window manager may map the window first and place it a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(window.mapToGlobal(QPoint(0, 0)), QPoint(200, 200), 5000);
    xtest::settle(300);

    auto *save = window.findChild<QPushButton *>("btnExpSaveLibrary");
    QVERIFY(save);
    QCOMPARE(save->text(), QString("Save Library"));
    QVERIFY2(save->width() >= save->sizeHint().width(), "Save Library reads cut short");
    QSignalSpy saved(save, &QAbstractButton::clicked);
    QSignalSpy helped(window.findChild<QPushButton *>("helpButton"), &QAbstractButton::clicked);

    // Its last column of pixels, at the height of the title buttons.
    const QPoint edge =
        save->mapToGlobal(QPoint(save->width() - 2, qBound(0, 12 - save->y(), save->height() - 1)));
    xtest::click(edge);
    xtest::keepShot(xtest::grab(&window), QString("save-library-%1").arg(QTest::currentDataTag()));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(helped.count(), 0);
    QVERIFY(QFile::exists(folder.filePath("expList.dvk")));
}

QTEST_MAIN(testTitleButtonRoom)
#include "test_titlebuttonroom.moc"
