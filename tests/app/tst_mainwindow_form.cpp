// The main window's form on its own: object names, texts, states and menus as set up.

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "ui_mainwindow.h"

// Sets the generated form up on a plain QMainWindow, so what is checked is the form itself,
// without settings or the application's own window class. Objects are mostly looked up by name,
// which makes a renamed widget fail here. Qt Test runs a _data function before init(), so the
// tables can hold names and expected values but no widget pointers.
class tst_mainwindow_form : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void properties_data();
    void properties();
    void sliders_data();
    void sliders();
    void pagesInOrder_data();
    void pagesInOrder();
    void mainPageGrid_data();
    void mainPageGrid();
    void menusInOrder();
    void salvageTable();

private:
    // Owns the form's widgets through Qt's parent-child tree.
    QMainWindow *window = nullptr;
    // Holds pointers into that tree and owns none of the widgets.
    Ui::MainWindow *ui = nullptr;
};

void tst_mainwindow_form::init()
{
    // A fresh form for every data row: sliders() moves its slider, and no other row may see that.
    window = new QMainWindow;
    ui = new Ui::MainWindow;
    ui->setupUi(window);
}

void tst_mainwindow_form::cleanup()
{
    // Frees just the struct of pointers; the widgets go with the window on the next line.
    delete ui;
    delete window;
}

void tst_mainwindow_form::properties_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    // Names the row after both parts, such as "btnDeco.text", so a failure says which property of
    // which object is wrong. Plain C strings become QString inside the QVariant, which is the type
    // the text properties return.
    auto row = [](const char *object, const char *property, const QVariant &expected) {
        QTest::addRow("%s.%s", object, property) << QString(object) << QByteArray(property) << expected;
    };

    row("MainWindow", "windowTitle", "Tarnwick");
    row("MainWindow", "size", QSize(600, 307));
    // Enums and flags are cast to int here so that properties() takes its numeric branch for them.
    row("MainWindow", "focusPolicy", int(Qt::StrongFocus));
    row("MainWindow", "windowModality", int(Qt::NonModal));
    row("MainWindow", "autoFillBackground", true);

    const struct
    {
        const char *name;
        const char *text;
        bool checkable;
        bool checked;
    } actions[] = {
        {"actionCurrent_Visible_Table_csv", "&Current Visible Table (csv)", false, false},
        {"actionAbout", "About", false, false},
        {"actionConfiguration", "Configuration", false, false},
        {"actionStay_On_Top", "Stay On Top", true, true},
        {"actionFrameless", "Frameless", true, false},
        {"actionScroll_to_bottom_on_chat_log_debug", "Scroll to bottom on chat/log/debug", true, true},
        {"actionHide_Menu_bar_when_frameless", "Hide Main Tab when Frameless", true, true},
        {"actionCredits", "Credits", false, false},
    };
    // Three rows for every action. Whether it is checkable is tested apart from its state, since
    // an action that cannot be checked also reports unchecked.
    for (const auto &a : actions) {
        row(a.name, "text", a.text);
        row(a.name, "checkable", a.checkable);
        row(a.name, "checked", a.checked);
    }

    row("lblClickThrough", "text", "<html><head/><body><p>Click</p><p>through</p></body></html>");
    row("lblOpacity_2", "text", "Opacity");
    row("lblOpacity", "text", "Opacity");

    const struct
    {
        const char *button;
        const char *text;
        const char *box;
    } overlays[] = {
        {"btnMapWindow", "Map", "chkMapClickthrough"},
        {"btnExpWindow", "Experience", "chkExpClickthrough"},
        {"btnStatsWindow", "Statistics", "chkStatsClickthrough"},
        {"btnClockWindow", "Clock", "chkClockClickthrough"},
        {"btnCombatWindow", "Combat", "chkCombatClickthrough"},
        {"btnDeco", "Deco", nullptr},
    };
    for (const auto &o : overlays) {
        row(o.button, "text", o.text);
        row(o.button, "checkable", true);
        row(o.button, "checked", false);
        // The deco button has no click-through box, so it adds no rows for one.
        if (o.box) {
            row(o.box, "text", "");
            row(o.box, "checked", false);
        }
    }

    row("chkControlPoint15Second", "text", "15 Second Audio Warning before Waves");
    row("chkControlPoint15Second", "checked", true);
    row("chkControlPoint30Second", "text", "30 Second Audio Warning before Waves");
    row("chkControlPoint30Second", "checked", true);
    row("chkControlPointNoisy", "text", "Audio Warning on Wave Start");
    row("chkControlPointNoisy", "checked", true);
    row("lblControlPointStatus", "text", "Timer Off");
    row("lblControlPointStatus", "alignment", int(Qt::AlignCenter));
    row("btnControlPoint", "text", "Start Control Point Timer");
    row("btnControlPoint", "checkable", false);

    const int noEdit = int(QAbstractItemView::NoEditTriggers);
    // The pair that Qt's item views start with, so these lists keep the default, while those with
    // `noEdit` cannot be edited by the user at all.
    const int defaultEdit = int(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    const struct
    {
        const char *name;
        int margin;
        int edit;
        int selection;
    } lists[] = {
        {"listLog", 32, noEdit, QAbstractItemView::MultiSelection},
        {"listChat", 32, noEdit, QAbstractItemView::ExtendedSelection},
        {"listSkillGain", 16, defaultEdit, QAbstractItemView::ExtendedSelection},
        {"listLoginsLogoffs", 16, defaultEdit, QAbstractItemView::ExtendedSelection},
        {"listVendors", 16, defaultEdit, QAbstractItemView::SingleSelection},
        {"listDebug", 32, noEdit, QAbstractItemView::ExtendedSelection},
        {"listCraftingFishing", 16, noEdit, QAbstractItemView::ExtendedSelection},
        {"listCraftingCrafting", 16, noEdit, QAbstractItemView::ExtendedSelection},
    };
    for (const auto &l : lists) {
        row(l.name, "autoScrollMargin", l.margin);
        row(l.name, "editTriggers", l.edit);
        row(l.name, "selectionMode", l.selection);
    }
    row("listSkillGain", "wordWrap", true);
    row("listSkillGain", "isWrapping", false);
    row("listDebug", "verticalScrollMode", int(QAbstractItemView::ScrollPerItem));

    row("tabMainTab", "currentIndex", 0);
    row("tabMainTab", "autoFillBackground", true);
    row("tabCraftingTab", "currentIndex", 0);
    row("menuBar", "autoFillBackground", true);
    row("statusBar", "enabled", true);
}

void tst_mainwindow_form::properties()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    // findChild() searches the descendants and never returns the object it is called on, so the
    // window needs its own case.
    QObject *found = object == "MainWindow" ? window : window->findChild<QObject *>(object);
    QVERIFY2(found, qPrintable("no object " + object));
    QCOMPARE(found->objectName(), object);
    // An unknown property name gives an invalid QVariant, so a misspelt name in the table fails on
    // the next check instead of being compared.
    const QVariant actual = found->property(property.constData());
    QVERIFY2(actual.isValid(), "no such property");
    // The type of the expected value picks the comparison. An enum property such as focusPolicy
    // carries its own type in the QVariant, so it is converted to int before comparing, and
    // `isNumber` catches a property that has no numeric form.
    if (expected.userType() == QMetaType::Int) {
        // Enums and flags compare as numbers.
        bool isNumber = false;
        const int number = actual.toInt(&isNumber);
        QVERIFY(isNumber);
        QCOMPARE(number, expected.toInt());
    } else {
        QCOMPARE(actual, expected);
    }
}

void tst_mainwindow_form::sliders_data()
{
    QTest::addColumn<QString>("name");
    // The main window's slider and those of the five overlays; the deco grid has none.
    for (const char *name : {"sldOpacity", "sldMapOpacity", "sldExpOpacity", "sldStatsOpacity",
                             "sldClockOpacity", "sldCombatOpacity"})
        QTest::newRow(name) << QString(name);
}

void tst_mainwindow_form::sliders()
{
    QFETCH(QString, name);
    auto *slider = window->findChild<QSlider *>(name);
    QVERIFY(slider);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    // The range is in percent, so 20 to 100 stands for a window opacity of 0.2 to 1.0.
    QCOMPARE(slider->minimum(), 20);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(slider->singleStep(), 5);
    QCOMPARE(slider->pageStep(), 5);
    QCOMPARE(slider->value(), 100);
    // Position and value can differ while a handle is dragged with tracking off, so both are
    // checked.
    QCOMPARE(slider->sliderPosition(), 100);

    // Nothing can make a window more transparent than 0.2 from the form.
    slider->setValue(0);
    QCOMPARE(slider->value(), 20);
    // The same clamp at the upper end: 150 becomes 100.
    slider->setValue(150);
    QCOMPARE(slider->value(), 100);
}

void tst_mainwindow_form::pagesInOrder_data()
{
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("texts");

    // The order gives each page its index, counted from 0: "Crafting" is 7 and "Tools" is 8, the
    // numbers that contextMenu_data() in the controls test expects. Moving a page here changes
    // them.
    QTest::newRow("main") << "tabMainTab" << QStringList{"tabControlMain", "tabLog",           "tabChat",
                                                         "tabSkillGain",   "tabLoginsLogoffs", "tabVendors",
                                                         "tabDebug",       "tabCrafting",      "tabTools"}
                          << QStringList{"Main",  "Log",      "Chat",     "SkillGain", "Logon/Logoffs",
                                         "Sales", "DebugTab", "Crafting", "Tools"};
    QTest::newRow("crafting") << "tabCraftingTab"
                              << QStringList{"tabCraftingSalvage", "tabCraftingFishing",
                                             "tabCraftingCrafting"}
                              << QStringList{"Salvage", "Fishing", "Crafting"};
}

void tst_mainwindow_form::pagesInOrder()
{
    QFETCH(QString, tabs);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, texts);

    auto *tabWidget = window->findChild<QTabWidget *>(tabs);
    QVERIFY(tabWidget);
    QStringList actualPages, actualTexts;
    // Collects the pages first and compares whole lists, so a missing, extra or swapped page
    // fails, not just a renamed one.
    for (int i = 0; i < tabWidget->count(); ++i) {
        actualPages << tabWidget->widget(i)->objectName();
        actualTexts << tabWidget->tabText(i);
    }
    QCOMPARE(actualPages, pages);
    QCOMPARE(actualTexts, texts);
    QCOMPARE(tabWidget->currentIndex(), 0);
}

void tst_mainwindow_form::mainPageGrid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowSpan");

    // This label spans rows 0 and 1, which is why the overlays' rows start at 2.
    QTest::newRow("lblClickThrough") << "lblClickThrough" << 0 << 1 << 2;
    QTest::newRow("lblOpacity_2") << "lblOpacity_2" << 0 << 2 << 1;
    // Each key stands for three widgets on one grid row: "Map" gives btnMapWindow in column 0,
    // chkMapClickthrough in column 1 and sldMapOpacity in column 2, all on row 2. The row numbers
    // have gaps, so they are listed and not counted up.
    const struct
    {
        const char *key;
        int row;
    } rows[] = {{"Map", 2}, {"Exp", 3}, {"Stats", 6}, {"Clock", 7}, {"Combat", 10}};
    for (const auto &r : rows) {
        // As a QString it can be joined with the literals by +, which two C strings cannot.
        const QString key = r.key;
        QTest::addRow("btn%sWindow", r.key) << "btn" + key + "Window" << r.row << 0 << 1;
        QTest::addRow("chk%sClickthrough", r.key) << "chk" + key + "Clickthrough" << r.row << 1 << 1;
        QTest::addRow("sld%sOpacity", r.key) << "sld" + key + "Opacity" << r.row << 2 << 1;
    }
    QTest::newRow("btnDeco") << "btnDeco" << 11 << 0 << 1;
}

void tst_mainwindow_form::mainPageGrid()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowSpan);

    QWidget *widget = window->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The widget must sit directly on the main page, not in a nested container, for the grid
    // lookup below to concern it.
    QCOMPARE(widget->parentWidget(), ui->tabControlMain);
    int r, c, rs, cs;
    // The layout finds items by index, so the widget is first turned into its index; the position
    // and spans come back through the four pointers.
    ui->gridLayout_3->getItemPosition(ui->gridLayout_3->indexOf(widget), &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rs, rowSpan);
    // Not in the table because it is the same for every row: none of these widgets spans columns.
    QCOMPARE(cs, 1);
}

void tst_mainwindow_form::menusInOrder()
{
    // QMainWindow::menuBar() creates an empty bar when none has been set, so comparing pointers
    // proves that the form's own bar was installed. The same goes for the status bar.
    QCOMPARE(window->menuBar(), ui->menuBar);
    QCOMPARE(window->statusBar(), ui->statusBar);

    QStringList titles, menus;
    QList<QStringList> actions;
    for (QAction *menuAction : ui->menuBar->actions()) {
        QMenu *menu = menuAction->menu();
        // Every entry in the bar has to open a menu; a bare action there would fail at this point.
        QVERIFY(menu);
        titles << menu->title();
        menus << menu->objectName();
        QStringList names;
        for (QAction *action : menu->actions()) {
            // Rules out separators, so `names` holds real actions only and the lists below are the
            // full content of the menus.
            QVERIFY2(!action->isSeparator(), "no separators");
            names << action->objectName();
        }
        actions << names;
    }
    QCOMPARE(titles, (QStringList{"&Export", "View", "Options", "Help"}));
    // Titles, object names and action lists are matched by position, so "&Export" belongs to
    // menuBacon and "Help" to menuAbout. Code refers to the object names, which do not follow the
    // titles.
    QCOMPARE(menus, (QStringList{"menuBacon", "menuView", "menuOptions", "menuAbout"}));
    QCOMPARE(actions, (QList<QStringList>{
                          {"actionCurrent_Visible_Table_csv"},
                          {"actionStay_On_Top", "actionFrameless", "actionScroll_to_bottom_on_chat_log_debug",
                           "actionHide_Menu_bar_when_frameless"},
                          {"actionConfiguration"},
                          {"actionAbout", "actionCredits"},
                      }));
}

void tst_mainwindow_form::salvageTable()
{
    QTableWidget *table = ui->tblCraftingSalvage;
    QCOMPARE(table->columnCount(), 5);
    // The form supplies the columns only; rows are left to whoever fills the table.
    QCOMPARE(table->rowCount(), 0);
    // With sorting on, Qt may move a row as soon as its cell in the sorted column is set. Code
    // that fills a row cell by cell has to allow for that.
    QVERIFY(table->isSortingEnabled());
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    // The order of the headers fixes the column numbers, from 0 for the item to 4 for the average.
    QCOMPARE(headers,
             (QStringList{"Salvaged Item", "Salvage Recovered", "Amount", "Count", "Average per Item"}));
}

QTEST_MAIN(tst_mainwindow_form)
#include "tst_mainwindow_form.moc"
