/*
 * Tests the settings dialog through its real widgets: fill a settingsStore, build a ConfigDialog
 * on it, change widgets, press OK or Cancel, then look at the store and at settings.cfg. The
 * dialog loads the store when it is built, so a test has to fill the store first. Two things from
 * outside are replaced in init for each test: the folder chooser, which answers chooserAnswer and
 * logs its calls in chooserCalls, and the current time. Whole stores are compared as text through
 * storeFields, so a change to a field nobody touched shows up too.
 */
#include <QtTest>
#include <QtWidgets>

#include "common/timesource.h"
#include "settingshelpers.h"
#include "testsupport.h"
#include "ui_configdialog.h"

namespace {

// What the folder chooser was asked, and what it answers.
struct chooserCall
{
    QWidget *parent;
    QString caption;
    QString startFolder;
    QFileDialog::Options options;
};
// Shared by the replaced chooser and the tests. init empties both, so counts and answers start
// afresh for every data row.
QList<chooserCall> chooserCalls;
QString chooserAnswer;

// Finds a widget by type and object name at any depth below the dialog. A miss ends the whole test
// program through qFatal, so callers can use the result without a null check.
template <typename T> T *child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(name);
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Clicks the real button rather than calling accept, so the button box's connections are tested as
// well. The click works on a dialog that was never shown, and its slots have run when it returns,
// so the caller can check the store on the next line.
void pressOk(ConfigDialog &d)
{
    child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

void pressCancel(ConfigDialog &d)
{
    child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
}

QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A game folder with chat logs of the given characters, below the working folder.
QString makeGameFolder(const workingFolder &folder, const QString &name, const QStringList &characters)
{
    // For "game" and "Hero" this writes an empty "game/ChatLogs/SotAChatLog_Hero_2016-02-03.txt".
    // The contents do not matter, as the dialog takes the names from the file names.
    for (const QString &c : characters)
        folder.write(name + "/ChatLogs/SotAChatLog_" + c + "_2016-02-03.txt", "");
    // With no characters the loop writes nothing, so the folder itself has to be made here. On an
    // existing folder mkpath simply succeeds.
    QDir().mkpath(folder.filePath(name));
    // The slash at the end matters: tests compare this text directly with APPDATAPATH and the path
    // label, which both carry it.
    return folder.filePath(name) + "/";
}

} // namespace

// Each test declares its working folder, then the store, then the dialog. Destruction runs the
// other way round, so the dialog goes before the store it points to, and the folder goes last.
class tst_ConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formWidgets_data();
    void formWidgets();
    void formSettings();
    void textsReadWhole_data();
    void textsReadWhole();

    void loadsEveryField();
    void checkBoxesBothWays_data();
    void checkBoxesBothWays();
    void clampsToWidgetRanges_data();
    void clampsToWidgetRanges();
    void pastDayDates_data();
    void pastDayDates();
    void togglingPastLogsSwitchesBothDates();

    void okStoresEveryFieldAndWritesFile();
    void cancelChangesNothing();
    void okWithoutChangesKeepsFile_data();
    void okWithoutChangesKeepsFile();
    void numberFieldsWithoutNumbers();

    void characterList_data();
    void characterList();
    void characterSelection_data();
    void characterSelection();

    void folderChooser_data();
    void folderChooser();
    void chosenFolderStoredByOk_data();
    void chosenFolderStoredByOk();
};

void tst_ConfigDialog::init()
{
    chooserCalls.clear();
    chooserAnswer.clear();
    // Stands in for the real folder dialog, which would wait for a user. It notes the arguments
    // and returns whatever chooserAnswer holds at the time of the click, so a test sets the answer
    // before it presses the button.
    ConfigDialog::chooseDirectory = [](QWidget *parent, const QString &caption, const QString &start,
                                       QFileDialog::Options options) {
        chooserCalls.append({parent, caption, start, options});
        return chooserAnswer;
    };
    // Fixes "today" as 2026-03-04, the date that pastDayDates and okWithoutChangesKeepsFile expect
    // wherever past logs are off.
    timeSource::setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 15)));
}

void tst_ConfigDialog::cleanup()
{
    // Replaces the fixed time of init with a null one, so it does not stay in force after the
    // test.
    timeSource::setNow(QDateTime());
}

void tst_ConfigDialog::formWidgets_data()
{
    // In the order the form creates them; a layout cell is row, column, row span, column span.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("layoutName");
    QTest::addColumn<QList<int>>("cell");
    QTest::addColumn<QString>("text");

    using C = QList<int>;
    // The row's tag doubles as the widget's object name: formWidgets reads it back with
    // currentDataTag. Two rows with the same name would therefore test the same widget.
    const auto row = [](const char *name, const char *cls, const char *layout, C cell, const QString &text) {
        QTest::newRow(name) << cls << layout << cell << text;
    };
    row("spnEventHours", "QSpinBox", "gridLayout", C{5, 4, 1, 1}, "");
    row("chkTrackPlayerOnStart", "QCheckBox", "gridLayout", C{5, 0, 1, 4},
        "Start with \"track player on map\" on");
    row("sldVolume", "QSlider", "gridLayout", C{0, 6, 1, 1}, "");
    row("buttonBox", "QDialogButtonBox", "gridLayout", C{12, 5, 1, 2}, "");
    row("chkStartOnTop", "QCheckBox", "gridLayout", C{12, 3, 1, 2}, "Start with \"always on top\" on");
    row("chkCurrentDay", "QCheckBox", "gridLayout", C{1, 0, 1, 7},
        "Parse Current Day - This reads the current log as it comes in, aka Live.");
    row("chkCriticalHits", "QCheckBox", "gridLayout", C{2, 0, 1, 7},
        "Show Critical Hits Seperate - Critical hits have a + added after the skill name. Ex: Stone Fist+");
    row("chkKillingBlow", "QCheckBox", "gridLayout", C{3, 0, 1, 7},
        "Show Killing Blow skill - This adds an entry for every killing blow/death.");
    row("lblVolume", "QLabel", "gridLayout", C{0, 4, 1, 2}, "Volume");
    row("cmbCharName", "QComboBox", "gridLayout", C{0, 1, 1, 3}, "");
    row("lblCharacterName", "QLabel", "gridLayout", C{0, 0, 1, 1}, "Character Name");
    row("lblEventhours", "QLabel", "gridLayout", C{5, 6, 1, 1}, "Show events occuring in next x hours");
    row("txtDefaultSave", "QLineEdit", "gridLayout", C{9, 3, 1, 4}, "");
    row("btnChangeAppDataPath", "QPushButton", "gridLayout", C{10, 3, 1, 1}, "Change Appdata Dir");
    // The text here is what the form holds; formWidgets leaves it uncompared because the dialog
    // puts the game folder's path in this label.
    row("lblAppDataPath", "QLabel", "gridLayout", C{10, 4, 1, 3}, "TextLabel");
    row("grpSales", "QGroupBox", "gridLayout", C{6, 6, 1, 1}, "Sales Notifications");
    row("chkSalesPopup", "QCheckBox", "gridLayout_5", C{0, 0, 1, 1}, "Popup");
    row("chkSalesSound", "QCheckBox", "gridLayout_5", C{0, 1, 1, 1}, "Sound");
    row("spnSalesTime", "QSpinBox", "gridLayout_5", C{0, 2, 1, 1}, "");
    row("lblLogonLogoffSpinboxTxt_2", "QLabel", "gridLayout_5", C{0, 3, 1, 1}, "Popup Time(Secs)");
    row("groupPast", "QGroupBox", "gridLayout", C{9, 0, 4, 3}, "Past Logs");
    row("chkPastDay", "QCheckBox", "gridLayout_3", C{0, 0, 1, 1}, "Read Past Logs");
    row("label", "QLabel", "gridLayout_3", C{1, 0, 1, 1}, "Start date for past logs");
    row("dateStart", "QDateEdit", "gridLayout_3", C{2, 0, 1, 1}, "");
    row("label_2", "QLabel", "gridLayout_3", C{3, 0, 1, 1}, "End date for past logs");
    row("dateEnd", "QDateEdit", "gridLayout_3", C{4, 0, 1, 1}, "");
    row("grpLogonLogoff", "QGroupBox", "gridLayout", C{6, 0, 1, 6}, "Logon/Logoff Notifications");
    row("chkLogonLogoffSound", "QCheckBox", "gridLayout_4", C{0, 1, 1, 1}, "Sound");
    row("chkLogonLogoffPopup", "QCheckBox", "gridLayout_4", C{0, 0, 1, 1}, "Popup");
    row("spnLogonLogoffTime", "QSpinBox", "gridLayout_4", C{0, 2, 1, 1}, "");
    row("lblLogonLogoffSpinboxTxt", "QLabel", "gridLayout_4", C{0, 3, 1, 1}, "Popup Time(Secs)");
    row("label_5", "QLabel", "gridLayout", C{7, 6, 1, 1}, "Default Save Path for Exporting");
    row("groupBox", "QGroupBox", "gridLayout", C{11, 3, 1, 4},
        "Performance Tuning - Probably shouldn't touch");
    row("label_3", "QLabel", "gridLayout_2", C{0, 0, 1, 1}, "Max Display Lines");
    row("txtMaxDisplay", "QLineEdit", "gridLayout_2", C{2, 0, 1, 1}, "");
    row("txtLinesToClear", "QLineEdit", "gridLayout_2", C{2, 1, 1, 1}, "");
    row("label_4", "QLabel", "gridLayout_2", C{0, 1, 1, 1}, "Lines to clear when Full");
    row("grpWhisper", "QGroupBox", "gridLayout", C{7, 0, 1, 5}, "Whisper Notification");
    row("chkWhisperSound", "QCheckBox", "gridLayout_6", C{0, 1, 1, 1}, "Sound");
    row("chkWhisperPopup", "QCheckBox", "gridLayout_6", C{0, 0, 1, 1}, "Popup");
    row("spnWhisperTime", "QSpinBox", "gridLayout_6", C{0, 2, 1, 1}, "");
    row("lblLogonLogoffSpinboxTxt_3", "QLabel", "gridLayout_6", C{0, 3, 1, 1}, "Popup Time(Secs)");
}

// Looks up one widget by the row's tag and checks its exact class, its empty tool tip, its cell
// and its text. The class name is compared as a string, so a subclass put in its place would fail.
void tst_ConfigDialog::formWidgets()
{
    QFETCH(QString, className);
    QFETCH(QString, layoutName);
    QFETCH(QList<int>, cell);
    QFETCH(QString, text);

    workingFolder folder;
    settingsStore s;
    ConfigDialog d(&s);
    const QString name = QTest::currentDataTag();
    auto *w = d.findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(QString(w->metaObject()->className()), className);
    QVERIFY(w->toolTip().isEmpty());

    auto *layout = d.findChild<QGridLayout *>(layoutName);
    QVERIFY(layout);
    // indexOf answers -1 for a widget that is not directly in this layout, so a widget moved to
    // another group fails here and never reaches getItemPosition.
    const int index = layout->indexOf(w);
    QVERIFY(index >= 0);
    int r, c, rs, cs;
    layout->getItemPosition(index, &r, &c, &rs, &cs);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{r, c, rs, cs}), cell);

    // Buttons and check boxes, labels and group boxes each have their own text property. Spin
    // boxes, line edits and the other kinds match no branch, so the empty text in their rows is
    // not compared.
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        QCOMPARE(button->text(), text);
    else if (auto *label = qobject_cast<QLabel *>(w); label && name != "lblAppDataPath")
        QCOMPARE(label->text(), text);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        QCOMPARE(group->title(), text);
}

void tst_ConfigDialog::formSettings()
{
    workingFolder folder;
    settingsStore s;
    ConfigDialog d(&s);

    QCOMPARE(d.objectName(), QString("ConfigDialog"));
    QCOMPARE(d.windowTitle(), QString("Dialog"));
    QCOMPARE(d.size(), QSize(662, 422));
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(d.findChild<QGridLayout *>("gridLayout") == d.layout());

    // The widgets of the form in their order of creation.
    const QStringList order = {"spnEventHours",
                               "chkTrackPlayerOnStart",
                               "sldVolume",
                               "buttonBox",
                               "chkStartOnTop",
                               "chkCurrentDay",
                               "chkCriticalHits",
                               "chkKillingBlow",
                               "lblVolume",
                               "cmbCharName",
                               "lblCharacterName",
                               "lblEventhours",
                               "txtDefaultSave",
                               "btnChangeAppDataPath",
                               "lblAppDataPath",
                               "grpSales",
                               "chkSalesPopup",
                               "chkSalesSound",
                               "spnSalesTime",
                               "lblLogonLogoffSpinboxTxt_2",
                               "groupPast",
                               "chkPastDay",
                               "label",
                               "dateStart",
                               "label_2",
                               "dateEnd",
                               "grpLogonLogoff",
                               "chkLogonLogoffSound",
                               "chkLogonLogoffPopup",
                               "spnLogonLogoffTime",
                               "lblLogonLogoffSpinboxTxt",
                               "label_5",
                               "groupBox",
                               "label_3",
                               "txtMaxDisplay",
                               "txtLinesToClear",
                               "label_4",
                               "grpWhisper",
                               "chkWhisperSound",
                               "chkWhisperPopup",
                               "spnWhisperTime",
                               "lblLogonLogoffSpinboxTxt_3"};
    // findChildren lists children in the order they were added and goes down into each child
    // before its next sibling, so "grpSales" is followed by its own widgets. Names outside the
    // list, such as those of the parts inside Qt's widgets, are dropped. A missing, doubled or
    // reordered widget fails, while a new one has to be added to the list to be noticed.
    QStringList created;
    for (QWidget *w : d.findChildren<QWidget *>()) {
        if (order.contains(w->objectName()))
            created << w->objectName();
    }
    QCOMPARE(created, order);

    auto *hours = child<QSpinBox>(&d, "spnEventHours");
    QCOMPARE(hours->minimum(), 6);
    QCOMPARE(hours->maximum(), 99999);
    QCOMPARE(hours->suffix(), QString());
    auto *volume = child<QSlider>(&d, "sldVolume");
    QCOMPARE(volume->orientation(), Qt::Horizontal);
    QCOMPARE(volume->minimum(), 0);
    QCOMPARE(volume->maximum(), 100);
    QCOMPARE(volume->singleStep(), 5);
    auto *box = child<QDialogButtonBox>(&d, "buttonBox");
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // The three notification groups are built alike.
    const QList<QStringList> groups = {
        {"grpSales", "gridLayout_5", "chkSalesPopup", "chkSalesSound", "spnSalesTime"},
        {"grpLogonLogoff", "gridLayout_4", "chkLogonLogoffPopup", "chkLogonLogoffSound",
         "spnLogonLogoffTime"},
        {"grpWhisper", "gridLayout_6", "chkWhisperPopup", "chkWhisperSound", "spnWhisperTime"}};
    // Each entry holds, in this order, the group box, its layout, the popup box, the sound box and
    // the spin box; the indexes 0 to 4 below rely on it.
    for (const QStringList &g : groups) {
        // Held to 50 px high, or to what its contents need where that is more.
        auto *group = child<QGroupBox>(&d, qPrintable(g[0]));
        // A group that needs 42 px keeps the cap of 50, and one that needs 61 px under a larger
        // font gets 61. The expected value is worked out from the widget, so the test does not
        // hang on one font.
        QCOMPARE(group->maximumSize(), QSize(QWIDGETSIZE_MAX, qMax(50, group->minimumSizeHint().height())));
        auto *inner = d.findChild<QGridLayout *>(g[1]);
        QCOMPARE(inner->spacing(), 1);
        QCOMPARE(inner->contentsMargins(), QMargins(1, 1, 1, 1));
        // Held to 50 px wide, or to the text's width where that is more.
        for (const QString &box : {g[2], g[3]}) {
            auto *check = child<QCheckBox>(&d, qPrintable(box));
            QCOMPARE(check->maximumSize(), QSize(qMax(50, check->sizeHint().width()), QWIDGETSIZE_MAX));
        }
        auto *spin = child<QSpinBox>(&d, qPrintable(g[4]));
        QCOMPARE(spin->maximumSize(), QSize(75, QWIDGETSIZE_MAX));
        // These limits and those of the hours box and the volume slider are the ones
        // clampsToWidgetRanges counts on.
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 99);
    }
    // This group must have no cap at all: QWIDGETSIZE_MAX is Qt's value for an unlimited size.
    QCOMPARE(child<QGroupBox>(&d, "groupPast")->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Left margin from the style, the others 2.
    auto *tuning = d.findChild<QGridLayout *>("gridLayout_2");
    QCOMPARE(tuning->spacing(), 2);
    // The margin differs between styles, so it is asked from the dialog's style for the layout's
    // own parent instead of being written as a number.
    const int styleMargin =
        d.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, tuning->parentWidget());
    QCOMPARE(tuning->contentsMargins(), QMargins(styleMargin, 2, 2, 2));
}

void tst_ConfigDialog::textsReadWhole_data()
{
    // The platform's font, the X11 default of 9 pt and a large desktop font, and large fonts
    // from a "style.css" for a player with poor sight.
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("sheet");
    // A size of 0 leaves the application font as it is, and an empty sheet sets no style, so each
    // row changes at most one of the two.
    QTest::newRow("platform font") << 0 << QString();
    QTest::newRow("7 pt") << 7 << QString();
    QTest::newRow("9 pt") << 9 << QString();
    QTest::newRow("14 pt") << 14 << QString();
    QTest::newRow("16 pt") << 16 << QString();
    QTest::newRow("style.css 14 pt") << 0 << QString("* { font-size: 14pt; }");
    QTest::newRow("style.css 16 pt") << 0 << QString("* { font-size: 16pt; }");
}

// Builds the dialog under one font or style sheet and checks that no text is cut short and no
// control is squeezed. It then compares every named widget's largest size with that of the bare
// form.
void tst_ConfigDialog::textsReadWhole()
{
    QFETCH(int, pointSize);
    QFETCH(QString, sheet);
    const QFont platformFont = QApplication::font();
    // The font and the style sheet belong to the whole application, and a failing QVERIFY returns
    // early. The guard restores both on every way out, so later tests do not inherit a large font.
    // Being declared before the dialog, it runs after the dialog is gone.
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(platformFont);
        qApp->setStyleSheet(QString());
    });
    if (pointSize > 0) {
        QFont font = platformFont;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    // Set before the dialog is built, so the sizes its constructor sees already belong to the
    // final font.
    qApp->setStyleSheet(sheet);

    workingFolder folder;
    settingsStore s;
    ConfigDialog d(&s);
    d.show();
    // Both helpers below skip widgets that are not visible. On a dialog that was never shown they
    // would return empty lists, and the checks would pass without having looked at anything.
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    const QStringList cut = textsCutShort(&d);
    QVERIFY2(cut.isEmpty(), qPrintable("cut short: " + cut.join(", ")));
    const QStringList squeezed = squeezedControls(&d);
    QVERIFY2(squeezed.isEmpty(), qPrintable("squeezed: " + squeezed.join(", ")));

    // Beside the untouched form, only a cap below a widget's smallest size (its text's width for
    // a button or a label) was raised, and only to that size.
    QDialog plain;
    // setupUi on an ordinary QDialog gives the form as designed, without anything the ConfigDialog
    // constructor changes afterwards.
    Ui_ConfigDialog form;
    form.setupUi(&plain);
    for (const QWidget *original : plain.findChildren<QWidget *>()) {
        // Unnamed widgets and Qt's inner "qt_" parts cannot be matched by a name of their own in
        // the other dialog.
        if (original->objectName().isEmpty() || original->objectName().startsWith("qt_"))
            continue;
        const auto *w = d.findChild<QWidget *>(original->objectName());
        QVERIFY(w);
        QSize smallest = w->minimumSizeHint().expandedTo(w->minimumSize());
        if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w))
            smallest.setWidth(qMax(smallest.width(), w->sizeHint().width()));
        // expandedTo takes the larger value in each direction. A check box capped at 50 px whose
        // text needs 72 must now allow 72, while one that needs 40 must still have its 50. A cap
        // raised further than needed fails as well.
        QVERIFY2(w->maximumSize() == original->maximumSize().expandedTo(smallest),
                 qPrintable(w->objectName()));
    }
}

// The three popup times, the volume and the hours all differ, so a widget filled from the wrong
// member shows up. "Hero" is the second name in the list, which tells a real selection from a
// combo box that merely shows its first item.
void tst_ConfigDialog::loadsEveryField()
{
    workingFolder folder;
    settingsStore s;
    s.APPDATAPATH = makeGameFolder(folder, "game", {"Archer", "Hero"});
    s.CHARACTERNAME = "Hero";
    s.DEFAULTSAVEPATH = "C:/Exports";
    s.MAXDISPLAYLINES = 501;
    // The field is a plain line edit, so even a negative number is shown as it is stored, without
    // the clamping that the spin boxes do.
    s.LINESTOCLEARWHENFULL = -52;
    s.SALESTIME = 3;
    s.WHISPERTIME = 4;
    s.LOGONLOGOFFTIME = 6;
    s.VOLUME = 35;
    s.SHOWEVENTSINXHOURS = 170;
    ConfigDialog d(&s);

    QCOMPARE(child<QComboBox>(&d, "cmbCharName")->currentText(), QString("Hero"));
    QCOMPARE(child<QLineEdit>(&d, "txtDefaultSave")->text(), QString("C:/Exports"));
    QCOMPARE(child<QLineEdit>(&d, "txtMaxDisplay")->text(), QString("501"));
    QCOMPARE(child<QLineEdit>(&d, "txtLinesToClear")->text(), QString("-52"));
    QCOMPARE(child<QSpinBox>(&d, "spnSalesTime")->value(), 3);
    QCOMPARE(child<QSpinBox>(&d, "spnWhisperTime")->value(), 4);
    QCOMPARE(child<QSpinBox>(&d, "spnLogonLogoffTime")->value(), 6);
    QCOMPARE(child<QSlider>(&d, "sldVolume")->value(), 35);
    QCOMPARE(child<QSpinBox>(&d, "spnEventHours")->value(), 170);
    QCOMPARE(child<QLabel>(&d, "lblAppDataPath")->text(), s.APPDATAPATH);
}

void tst_ConfigDialog::checkBoxesBothWays_data()
{
    // Box i starts checked when bit `bit` of i is set: over the four rows any two boxes differ at
    // least once, so a box wired to another box's member shows.
    QTest::addColumn<int>("bit");
    // Four bits number up to 16 boxes, enough for the twelve of the test. Past 16, two boxes could
    // share all their bits and a mix-up between them would go unseen.
    for (int bit = 0; bit < 4; ++bit)
        QTest::addRow("bit %d", bit) << bit;
}

// Ties each check box to its store member through a pointer, so one loop sets the start values and
// another checks the result. Every box is clicked once, which must leave every member as the
// opposite of what it was.
void tst_ConfigDialog::checkBoxesBothWays()
{
    QFETCH(int, bit);

    workingFolder folder;
    settingsStore s;
    const QList<QPair<const char *, bool *>> boxes = {{"chkStartOnTop", &s.STARTALWAYSONTOP},
                                                      {"chkCurrentDay", &s.PARSECURRENTDAY},
                                                      {"chkPastDay", &s.PARSEPASTDAY},
                                                      {"chkSalesSound", &s.SALESSOUND},
                                                      {"chkSalesPopup", &s.SALESPOPUP},
                                                      {"chkWhisperSound", &s.WHISPERSOUND},
                                                      {"chkWhisperPopup", &s.WHISPERPOPUP},
                                                      {"chkLogonLogoffSound", &s.LOGONLOGOFFSOUND},
                                                      {"chkLogonLogoffPopup", &s.LOGONLOGOFFPOPUP},
                                                      {"chkTrackPlayerOnStart", &s.STARTTRACKPLAYER},
                                                      {"chkCriticalHits", &s.SEPERATECRITICALHITS},
                                                      {"chkKillingBlow", &s.SHOWKILLINGBLOWSKILL}};
    // Has to happen before the dialog is built, since the boxes take their state from the store at
    // that moment.
    for (int i = 0; i < boxes.size(); ++i)
        *boxes[i].second = (i >> bit) & 1;
    ConfigDialog d(&s);

    for (int i = 0; i < boxes.size(); ++i) {
        auto *box = child<QCheckBox>(&d, boxes[i].first);
        QVERIFY2(box->isChecked() == bool((i >> bit) & 1), boxes[i].first);
        box->click();
    }
    pressOk(d);
    // Box 5 in the row for bit 1: (5 >> 1) & 1 is 0, so it starts unchecked, the click checks it,
    // and OK must store true.
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(*boxes[i].second == !((i >> bit) & 1), boxes[i].first);
}

void tst_ConfigDialog::clampsToWidgetRanges_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");

    QTest::newRow("sales time below") << "SALESTIME"
                                      << "spnSalesTime" << 0 << 1;
    QTest::newRow("sales time above") << "SALESTIME"
                                      << "spnSalesTime" << 150 << 99;
    QTest::newRow("whisper time below") << "WHISPERTIME"
                                        << "spnWhisperTime" << -4 << 1;
    QTest::newRow("logon time above") << "LOGONLOGOFFTIME"
                                      << "spnLogonLogoffTime" << 500 << 99;
    QTest::newRow("event hours below") << "SHOWEVENTSINXHOURS"
                                       << "spnEventHours" << 2 << 6;
    // 5000 lies far above the 99 of the popup times, so this row fails if the hours box is given
    // their range.
    QTest::newRow("event hours in range above 99") << "SHOWEVENTSINXHOURS"
                                                   << "spnEventHours" << 5000 << 5000;
    QTest::newRow("event hours above") << "SHOWEVENTSINXHOURS"
                                       << "spnEventHours" << 100000 << 99999;
    QTest::newRow("volume below") << "VOLUME"
                                  << "sldVolume" << -3 << 0;
    QTest::newRow("volume above") << "VOLUME"
                                  << "sldVolume" << 130 << 100;
}

// A stored number outside a widget's range is pulled to the nearest limit when the dialog loads
// it, and OK writes that limit back. Opening the settings and pressing OK thus turns a sales time
// of 150 into 99.
void tst_ConfigDialog::clampsToWidgetRanges()
{
    QFETCH(QString, member);
    QFETCH(QString, widget);
    QFETCH(int, stored);
    QFETCH(int, shown);

    workingFolder folder;
    settingsStore s;
    // On a const map, operator[] answers a null pointer for a missing key, so every member named
    // in the data rows needs an entry here.
    const QMap<QString, int *> members = {{"SALESTIME", &s.SALESTIME},
                                          {"WHISPERTIME", &s.WHISPERTIME},
                                          {"LOGONLOGOFFTIME", &s.LOGONLOGOFFTIME},
                                          {"SHOWEVENTSINXHOURS", &s.SHOWEVENTSINXHOURS},
                                          {"VOLUME", &s.VOLUME}};
    *members[member] = stored;
    ConfigDialog d(&s);
    const auto *w = d.findChild<QWidget *>(widget);
    const auto *spin = qobject_cast<const QSpinBox *>(w);
    // The widget is either a spin box or the volume slider, which have no shared class that offers
    // value(), hence the two casts.
    QCOMPARE(spin ? spin->value() : qobject_cast<const QSlider *>(w)->value(), shown);

    pressOk(d);
    QCOMPARE(*members[member], shown);
}

void tst_ConfigDialog::pastDayDates_data()
{
    QTest::addColumn<bool>("pastDay");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QDate>("shownBegin");
    QTest::addColumn<QDate>("shownEnd");

    const QDate today(2026, 3, 4);
    // The second date carries 13:30 to show that the time of day is dropped: with past logs on, OK
    // stores it as 2016-02-05 00:00.
    const QDateTime feb3(QDate(2016, 2, 3), QTime(0, 0)), feb5(QDate(2016, 2, 5), QTime(13, 30));
    // With past logs off the stored dates are ignored and both fields show today, even though the
    // store holds valid ones.
    QTest::newRow("past logs off: today") << false << feb3 << feb5 << today << today;
    QTest::newRow("past logs off, dates unset") << false << QDateTime() << QDateTime() << today << today;
    QTest::newRow("past logs on: stored dates")
        << true << feb3 << feb5 << QDate(2016, 2, 3) << QDate(2016, 2, 5);
    // An invalid date leaves its field at 2000-01-01, where a QDateEdit starts. The two fields are
    // filled independently, so the end date still shows the stored day.
    QTest::newRow("past logs on, invalid dates: initial date")
        << true << QDateTime() << feb5 << QDate(2000, 1, 1) << QDate(2016, 2, 5);
}

// Checks the dates shown, that the fields can be edited only with past logs on, and what OK
// stores. With past logs off, OK therefore replaces the stored range with today's date.
void tst_ConfigDialog::pastDayDates()
{
    QFETCH(bool, pastDay);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(QDate, shownBegin);
    QFETCH(QDate, shownEnd);

    workingFolder folder;
    settingsStore s;
    s.PARSEPASTDAY = pastDay;
    s.PARSEPASTDAYBEGIN = begin;
    s.PRASEPASTDAYEND = end;
    ConfigDialog d(&s);
    auto *start = child<QDateEdit>(&d, "dateStart");
    auto *stop = child<QDateEdit>(&d, "dateEnd");
    QCOMPARE(start->date(), shownBegin);
    QCOMPARE(stop->date(), shownEnd);
    QCOMPARE(start->isEnabled(), pastDay);
    QCOMPARE(stop->isEnabled(), pastDay);

    // OK stores the shown dates at midnight, also with past logs off.
    pressOk(d);
    QCOMPARE(s.PARSEPASTDAYBEGIN, QDateTime(shownBegin, QTime(0, 0)));
    QCOMPARE(s.PRASEPASTDAYEND, QDateTime(shownEnd, QTime(0, 0)));
    QCOMPARE(s.PARSEPASTDAY, pastDay);
}

void tst_ConfigDialog::togglingPastLogsSwitchesBothDates()
{
    workingFolder folder;
    settingsStore s;
    ConfigDialog d(&s);
    auto *box = child<QCheckBox>(&d, "chkPastDay");
    auto *start = child<QDateEdit>(&d, "dateStart");
    auto *stop = child<QDateEdit>(&d, "dateEnd");

    // A fresh store has past logs off, so the first click checks the box and the second clears it.
    // Nothing is stored in between: the fields must follow the box at once, without OK.
    box->click();
    QVERIFY(start->isEnabled());
    QVERIFY(stop->isEnabled());
    box->click();
    QVERIFY(!start->isEnabled());
    QVERIFY(!stop->isEnabled());
}

void tst_ConfigDialog::okStoresEveryFieldAndWritesFile()
{
    workingFolder folder;
    settingsStore s;
    s.APPDATAPATH = makeGameFolder(folder, "game", {"Archer", "Hero"});
    s.CHARACTERNAME = "Hero";
    // The dialog has no widget for window positions. They are filled in here to show that OK
    // leaves them alone and still writes them to the file.
    s.MAINWINDOWSETTINGS = "1,2,3,4,100,1";
    s.COMBATWINDOWSETTINGS = "5,6,7,8,90,1,0";
    ConfigDialog d(&s);

    child<QComboBox>(&d, "cmbCharName")->setCurrentText("Archer");
    child<QLineEdit>(&d, "txtDefaultSave")->setText("C:/Exports");
    child<QLineEdit>(&d, "txtMaxDisplay")->setText("501");
    child<QLineEdit>(&d, "txtLinesToClear")->setText("52");
    for (const char *name :
         {"chkStartOnTop", "chkCurrentDay", "chkPastDay", "chkSalesSound", "chkSalesPopup", "chkWhisperSound",
          "chkWhisperPopup", "chkLogonLogoffSound", "chkLogonLogoffPopup", "chkTrackPlayerOnStart",
          "chkCriticalHits", "chkKillingBlow"})
        child<QCheckBox>(&d, name)->setChecked(true);
    child<QDateEdit>(&d, "dateStart")->setDate(QDate(2016, 2, 3));
    child<QDateEdit>(&d, "dateEnd")->setDate(QDate(2016, 2, 5));
    child<QSpinBox>(&d, "spnSalesTime")->setValue(3);
    child<QSpinBox>(&d, "spnWhisperTime")->setValue(4);
    child<QSpinBox>(&d, "spnLogonLogoffTime")->setValue(6);
    child<QSlider>(&d, "sldVolume")->setValue(35);
    child<QSpinBox>(&d, "spnEventHours")->setValue(170);

    // Taken after the widgets were changed but before OK, this is the whole store in its old
    // state. The changes are laid over it, so every field not listed below must come through OK
    // exactly as it was.
    QMap<QString, QString> expected = storeFields(s);
    const QMap<QString, QString> changes = {{"CHARACTERNAME", "Archer"},
                                            {"DEFAULTSAVEPATH", "C:/Exports"},
                                            {"MAXDISPLAYLINES", "501"},
                                            {"LINESTOCLEARWHENFULL", "52"},
                                            {"STARTALWAYSONTOP", "1"},
                                            {"PARSECURRENTDAY", "1"},
                                            {"PARSEPASTDAY", "1"},
                                            {"SALESSOUND", "1"},
                                            {"SALESPOPUP", "1"},
                                            {"WHISPERSOUND", "1"},
                                            {"WHISPERPOPUP", "1"},
                                            {"LOGONLOGOFFSOUND", "1"},
                                            {"LOGONLOGOFFPOPUP", "1"},
                                            {"STARTTRACKPLAYER", "1"},
                                            {"SEPERATECRITICALHITS", "1"},
                                            {"SHOWKILLINGBLOWSKILL", "1"},
                                            {"PARSEPASTDAYBEGIN", "2016-02-03 00:00"},
                                            {"PRASEPASTDAYEND", "2016-02-05 00:00"},
                                            {"SALESTIME", "3"},
                                            {"WHISPERTIME", "4"},
                                            {"LOGONLOGOFFTIME", "6"},
                                            {"VOLUME", "35"},
                                            {"SHOWEVENTSINXHOURS", "170"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        expected.insert(it.key(), it.value());

    // Proves that the file read further down was written by this OK and was not there before.
    QVERIFY(!QFile::exists(folder.filePath("settings.cfg")));
    pressOk(d);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(storeFields(s), expected);

    // The file holds the same: read into a store with the same game folder default.
    settingsStore fromFile;
    // No folder was chosen, so the file does not carry the game folder's path. The second store
    // needs the same starting value, or that one field would differ.
    fromFile.APPDATAPATH = s.APPDATAPATH;
    // Reading the settings may open a settings dialog, which would hold up the test. The answerer
    // would cancel it from its timer, and the count of 0 below proves that none was opened.
    dialogAnswerer answerer(dialogAnswerer::pressCancel);
    fromFile.readSettingsFile();
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(storeFields(fromFile), expected);
}

void tst_ConfigDialog::cancelChangesNothing()
{
    workingFolder folder;
    settingsStore s;
    s.APPDATAPATH = makeGameFolder(folder, "game", {"Hero"});
    s.CHARACTERNAME = "Hero";
    // Copied before the dialog exists, so a store changed by merely opening the dialog would fail
    // too, not just one changed by Cancel.
    const QMap<QString, QString> before = storeFields(s);
    ConfigDialog d(&s);

    // The chooser is used as well, because picking a folder refreshes the label and the character
    // list straight away; Cancel still has to leave the stored path alone.
    chooserAnswer = makeGameFolder(folder, "other", {"Archer"});
    child<QPushButton>(&d, "btnChangeAppDataPath")->click();
    QCOMPARE(chooserCalls.size(), 1);
    child<QLineEdit>(&d, "txtMaxDisplay")->setText("5");
    child<QCheckBox>(&d, "chkSalesSound")->setChecked(true);
    child<QSpinBox>(&d, "spnSalesTime")->setValue(3);
    child<QCheckBox>(&d, "chkPastDay")->setChecked(true);

    pressCancel(d);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(storeFields(s), before);
    QVERIFY(!QFile::exists(folder.filePath("settings.cfg")));
}

void tst_ConfigDialog::okWithoutChangesKeepsFile_data()
{
    QTest::addColumn<bool>("pastDay");
    QTest::addColumn<bool>("gameFolderSet");
    QTest::newRow("past logs off, default game folder") << false << false;
    QTest::newRow("past logs on, game folder set") << true << true;
}

// Pressing OK on an untouched dialog must give the same file, byte for byte, apart from the past
// log dates when past logs are off.
void tst_ConfigDialog::okWithoutChangesKeepsFile()
{
    QFETCH(bool, pastDay);
    QFETCH(bool, gameFolderSet);

    workingFolder folder;
    const QString game = makeGameFolder(folder, "game", {"Hero"});
    QByteArray file = "CHARACTERNAME=[Hero]\nDEFAULTSAVEPATH=[C:/Exports]\nSALESTIME=[3]\nVOLUME=[35]\n"
                      "MAINWINDOWSETTINGS=[1,2,3,4,100,1]\nVERSION=[0.5.1]\n";
    if (pastDay)
        file += "PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-03]\nPRASEPASTDAYEND=[2016-02-05]\n";
    if (gameFolderSet)
        file += "APPDATAPATH=[" + game.toUtf8() + "]\n";
    folder.write("settings.cfg", file);
    settingsStore s;
    if (!gameFolderSet)
        s.APPDATAPATH = game; // as if it were the computed default
    s.readSettingsFile();
    // The hand-written file lacks many keys. One read and write puts it into the form the store
    // itself writes, and that form is the one to compare with.
    s.writeSettingsFile();
    const QByteArray before = folder.read("settings.cfg");

    ConfigDialog d(&s);
    pressOk(d);
    QByteArray expected = before;
    // With past logs off the dialog shows today in both date fields and OK stores it, so the two
    // empty entries become 2026-03-04. With past logs on, the dates from the file are shown and
    // return unchanged.
    if (!pastDay) {
        expected.replace("PARSEPASTDAYBEGIN=[]", "PARSEPASTDAYBEGIN=[2026-03-04]");
        expected.replace("PRASEPASTDAYEND=[]", "PRASEPASTDAYEND=[2026-03-04]");
    }
    QCOMPARE(folder.read("settings.cfg"), expected);
    // The path is written only when the file itself had set it. A game folder that is just the
    // default must not become a fixed setting through OK.
    QCOMPARE(folder.read("settings.cfg").contains("\nAPPDATAPATH=["), gameFolderSet);
}

void tst_ConfigDialog::numberFieldsWithoutNumbers()
{
    workingFolder folder;
    settingsStore s;
    ConfigDialog d(&s);
    // Text that is not a number and an empty field both end up as 0; the former value of the store
    // is not kept.
    child<QLineEdit>(&d, "txtMaxDisplay")->setText("lots");
    child<QLineEdit>(&d, "txtLinesToClear")->setText("");
    pressOk(d);
    QCOMPARE(s.MAXDISPLAYLINES, 0);
    QCOMPARE(s.LINESTOCLEARWHENFULL, 0);
}

void tst_ConfigDialog::characterList_data()
{
    QTest::addColumn<QStringList>("files"); // below "ChatLogs/"; none at all means no such folder
    QTest::addColumn<QStringList>("names");

    // Hero has two logs but appears once. The all-lowercase file is recognised too, and it sorts
    // first because case is ignored; by character codes "S" would come before "s" and put Hero on
    // top.
    QTest::newRow("sorted without regard to case, each once")
        << QStringList{"SotAChatLog_Hero_2016-02-03.txt", "SotAChatLog_Hero_2016-02-04.txt",
                       "sotachatlog_archer_2016-02-03.txt"}
        << QStringList{"archer", "Hero"};
    // The name may hold underscores itself: everything between the prefix and the underscore
    // before the date belongs to it.
    QTest::newRow("name holding _") << QStringList{"SotAChatLog_Sir_Hero_2016-02-03.txt"}
                                    << QStringList{"Sir_Hero"};
    // Leaving out repeats does respect case, unlike the sorting, so both spellings stay in the
    // list.
    QTest::newRow("names differing in case both kept")
        << QStringList{"SotAChatLog_hero_2016-02-03.txt", "SotAChatLog_Hero_2016-02-04.txt"}
        << QStringList{"hero", "Hero"};
    // A year of two digits or a missing date keeps a file out of the list, as does a name without
    // the prefix.
    QTest::newRow("other files skipped")
        << QStringList{"notes.txt", "SotAChatLog_Hero_16-02-03.txt", "SotAChatLog_Hero.txt",
                       "SotAChatLog_Zed_2016-02-03.txt"}
        << QStringList{"Zed"};
    // The list follows the order of the file names, not of the characters: "old-" sorts before
    // "SotA", so Mage comes ahead of Hero. The row also shows that text before the prefix or after
    // "txt" does not stop a match.
    QTest::newRow("any character before txt, not anchored")
        << QStringList{"SotAChatLog_Hero_2016-02-03_txt", "old-SotAChatLog_Mage_2016-02-03.txt.bak"}
        << QStringList{"Mage", "Hero"};
    // "ChatLogs-keep" is a marker, not a file to create: characterList turns it into an empty
    // ChatLogs folder, which differs from the next row, where that folder does not exist.
    QTest::newRow("empty folder") << QStringList{"ChatLogs-keep"} << QStringList();
    QTest::newRow("no ChatLogs folder") << QStringList() << QStringList();
}

void tst_ConfigDialog::characterList()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);

    workingFolder folder;
    // Makes sure that the game folder exists even in the row without any files, so that row lacks
    // just the ChatLogs folder.
    folder.write("game/keep", "");
    for (const QString &f : files) {
        if (f == "ChatLogs-keep")
            QDir().mkpath(folder.filePath("game/ChatLogs"));
        else
            folder.write("game/ChatLogs/" + f, "");
    }
    settingsStore s;
    s.APPDATAPATH = folder.filePath("game") + "/";
    ConfigDialog d(&s);

    auto *combo = child<QComboBox>(&d, "cmbCharName");
    QCOMPARE(comboTexts(combo), names);
    // Each item carries the name a second time as its data, which has to match the text shown.
    for (int i = 0; i < combo->count(); ++i)
        QCOMPARE(combo->itemData(i).toString(), names[i]);

    // Refilling replaces the list.
    d.fillCharacterNames(folder.filePath("nowhere") + "/");
    // A folder that does not exist empties the list; names from the previous folder must not
    // linger. Filling it again then gives the same names without doubling them.
    QCOMPARE(combo->count(), 0);
    d.fillCharacterNames(s.APPDATAPATH);
    QCOMPARE(comboTexts(combo), names);
}

// The stored name has to match an item exactly, case included. Without a match nothing is selected
// (index -1), and OK then stores an empty name in place of the old one, so "Mage" is lost.
void tst_ConfigDialog::characterSelection_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("storedByOk");

    QTest::newRow("name in the list") << "Hero" << 1 << "Hero";
    QTest::newRow("name in other case") << "hero" << -1 << "";
    QTest::newRow("name not in the list") << "Mage" << -1 << "";
    QTest::newRow("no name") << "" << -1 << "";
}

void tst_ConfigDialog::characterSelection()
{
    QFETCH(QString, stored);
    QFETCH(int, current);
    QFETCH(QString, storedByOk);

    workingFolder folder;
    settingsStore s;
    s.APPDATAPATH = makeGameFolder(folder, "game", {"Archer", "Hero"});
    s.CHARACTERNAME = stored;
    ConfigDialog d(&s);
    QCOMPARE(child<QComboBox>(&d, "cmbCharName")->currentIndex(), current);
    pressOk(d);
    QCOMPARE(s.CHARACTERNAME, storedByOk);
}

void tst_ConfigDialog::folderChooser_data()
{
    // Paths are below the working folder; "" is a cancelled chooser.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("current");

    // The path is cut where "ChatLogs" begins, so choosing the log folder itself gives the same
    // result as choosing the game folder above it.
    QTest::newRow("the ChatLogs folder") << "other/ChatLogs"
                                         << "other/"
                                         << "Hero" << QStringList{"Archer", "Hero"} << "Hero";
    // The chooser's answer has no slash at the end, and the dialog adds it.
    QTest::newRow("the game folder") << "other"
                                     << "other/"
                                     << "Hero" << QStringList{"Archer", "Hero"} << "Hero";
    // After a new folder was chosen, a stored name that is not in the list falls back to the first
    // item. This differs from opening the dialog, where such a name leaves nothing selected.
    QTest::newRow("stored name missing: first item") << "other"
                                                     << "other/"
                                                     << "Mage" << QStringList{"Archer", "Hero"} << "Archer";
    // The replaced chooser may answer any path, so this one need not exist; "other/" is what must
    // be left of it.
    QTest::newRow("cut at the first ChatLogs") << "other/ChatLogs/ChatLogs"
                                               << "other/"
                                               << "Hero" << QStringList{"Archer", "Hero"} << "Hero";
    // The cut works on the text, not on whole folder names, so "otherChatLogsOld/x" leaves "other"
    // without a slash, and the list is empty.
    QTest::newRow("ChatLogs inside a name") << "otherChatLogsOld/x"
                                            << "other"
                                            << "Hero" << QStringList() << "";
    QTest::newRow("cancelled") << ""
                               << "game/"
                               << "Hero" << QStringList{"Hero"} << "Hero";
}

// Chooses a folder through the button and checks what the chooser was asked, then what the label,
// the list and the selection show. The store must stay as it was throughout, because a choice
// counts only once OK is pressed.
void tst_ConfigDialog::folderChooser()
{
    QFETCH(QString, chosen);
    QFETCH(QString, label);
    QFETCH(QString, storedName);
    QFETCH(QStringList, listed);
    QFETCH(QString, current);

    workingFolder folder;
    settingsStore s;
    s.APPDATAPATH = makeGameFolder(folder, "game", {"Hero"});
    makeGameFolder(folder, "other", {"Archer", "Hero"});
    s.CHARACTERNAME = storedName;
    const QMap<QString, QString> before = storeFields(s);
    ConfigDialog d(&s);
    const QString root = folder.path() + "/";

    // A cancelled QFileDialog returns a null string, so the empty entry of the data is passed on
    // as one.
    chooserAnswer = chosen.isEmpty() ? QString() : root + chosen;
    child<QPushButton>(&d, "btnChangeAppDataPath")->click();

    QCOMPARE(chooserCalls.size(), 1);
    QCOMPARE(chooserCalls[0].parent, &d);
    QCOMPARE(chooserCalls[0].caption, QString("Find your Shroud of the Avatar Appdata Directory"));
    QCOMPARE(chooserCalls[0].startFolder, s.APPDATAPATH);
    QCOMPARE(chooserCalls[0].options, QFileDialog::Options(QFileDialog::ShowDirsOnly));
    QCOMPARE(child<QLabel>(&d, "lblAppDataPath")->text(), root + label);
    auto *combo = child<QComboBox>(&d, "cmbCharName");
    QCOMPARE(comboTexts(combo), listed);
    QCOMPARE(combo->currentText(), current);
    QCOMPARE(storeFields(s), before);

    // A second choice starts from the store's folder again, not from the label's.
    chooserAnswer.clear();
    child<QPushButton>(&d, "btnChangeAppDataPath")->click();
    QCOMPARE(chooserCalls.size(), 2);
    // The same start folder as for the first call is expected, though the label may show another
    // folder by now.
    QCOMPARE(chooserCalls[1].startFolder, s.APPDATAPATH);
}

void tst_ConfigDialog::chosenFolderStoredByOk_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("taken");

    QTest::newRow("other folder, OK") << "other" << true << true;
    QTest::newRow("other folder, Cancel") << "other" << false << false;
    // Choosing the folder already in use does not count as setting it: appDataPathSet stays false
    // and the path stays out of the file, although OK writes the file.
    QTest::newRow("same folder again, OK") << "game" << true << false;
}

void tst_ConfigDialog::chosenFolderStoredByOk()
{
    QFETCH(QString, chosen);
    QFETCH(bool, ok);
    QFETCH(bool, taken);

    workingFolder folder;
    settingsStore s;
    const QString game = makeGameFolder(folder, "game", {"Hero"});
    s.APPDATAPATH = game;
    ConfigDialog d(&s);
    // The answer lacks the slash at the end, so "game" equals the stored path only once the dialog
    // has added it. The "other" folder is never created here, and OK is still expected to take it.
    chooserAnswer = folder.filePath(chosen);
    child<QPushButton>(&d, "btnChangeAppDataPath")->click();

    if (ok)
        pressOk(d);
    else
        pressCancel(d);

    QCOMPARE(s.APPDATAPATH, taken ? folder.filePath(chosen) + "/" : game);
    QCOMPARE(s.appDataPathSet, taken);
    // OK writes the file whether or not a new folder was taken, and Cancel never creates it.
    QCOMPARE(QFile::exists(folder.filePath("settings.cfg")), ok);
    QCOMPARE(
        folder.read("settings.cfg").contains("\nAPPDATAPATH=[" + folder.filePath(chosen).toUtf8() + "/]"),
        taken);
}

QTEST_MAIN(tst_ConfigDialog)
#include "tst_configdialog.moc"
