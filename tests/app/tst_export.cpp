// The Export menu's CSV of the table or list on screen, and the About and Credits boxes.

#include <QMessageBox>
#include <QtTest>

#include "mainwindowaccess.h"
#include "testsupport.h"

namespace {

// What the export asked the file dialog, and what the dialog answers.
struct dialogCall
{
    // Counted so that a page with nothing to export can be shown to open no dialog at all.
    int calls = 0;
    QWidget *parent = nullptr;
    QString caption, folder, filter;
    // A null string stands for a cancelled dialog, as QFileDialog::getSaveFileName returns it.
    QString answer;
};
// fakeDialog is a free function with no object to write into, so its record lives here and init
// clears it before each row.
dialogCall lastDialog;

// Takes the place of the save dialog: it records the arguments and returns the prepared answer at
// once, so no window waits for a user.
QString fakeDialog(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    ++lastDialog.calls;
    lastDialog.parent = parent;
    lastDialog.caption = caption;
    lastDialog.folder = folder;
    lastDialog.filter = filter;
    return lastDialog.answer;
}

// Appends one row, and the table takes ownership of the items. Sorting must be off while cells are
// set, as a sorted table could move the row halfway and the remaining cells would land in another
// one.
void addSalvageRow(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

} // namespace

class tst_export : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Cleared before each row, or the call count and answer of the row before would carry
        // over.
        lastDialog = dialogCall();
        previousHook = MainWindowTestAccess::saveFileNameHook();
        MainWindowTestAccess::saveFileNameHook() = fakeDialog;
    }
    // The hook is static and shared by all main windows, so it is put back after each row,
    // including a failed one.
    void cleanup() { MainWindowTestAccess::saveFileNameHook() = previousHook; }

    void csv_data();
    void csv();
    void boxes_data();
    void boxes();

private:
    MainWindowTestAccess::saveFileNameFunction previousHook = nullptr;
};

void tst_export::csv_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("answer"); // the file name the dialog gives, below the working folder
    // Kept apart from "written" because a cancelled dialog or an unwritable file was asked for and
    // still leaves no file.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("written"); // null: no file

    QTest::newRow("log, commas unchanged")
        << "log"
        << "out.csv" << true << QByteArray("[1/2/2016 3:04:05 PM] a, b and c\nsecond line\n");
    // The expected cell has a backslash before its comma, since commas separate the cells here;
    // list lines, as in the row above, keep theirs bare.
    QTest::newRow("salvage table in its row order")
        << "salvage"
        << "out.csv" << true
        << QByteArray("Bronze Shield,Copper\\, Tin,4,2,2\nIron Sword,Iron Ingot,3,1,3\n");
    // QByteArray("") is empty but not null: an empty file is expected, unlike QByteArray(), which
    // stands for no file.
    QTest::newRow("salvage table without rows") << "salvage empty"
                                                << "out.csv" << true << QByteArray("");
    QTest::newRow("fishing list") << "fishing"
                                  << "out.csv" << true << QByteArray("caught a trout\ncaught a pike\n");
    QTest::newRow("crafting list") << "crafting"
                                   << "out.csv" << true << QByteArray("made a chair\n");
    QTest::newRow("empty list") << "chat empty"
                                << "out.csv" << true << QByteArray("");
    QTest::newRow("main page") << "main"
                               << "out.csv" << false << QByteArray();
    QTest::newRow("tools page") << "tools"
                                << "out.csv" << false << QByteArray();
    QTest::newRow("dialog cancelled") << "log"
                                      << "" << true << QByteArray();
    // The folders in this name do not exist, so the file cannot be created.
    QTest::newRow("file cannot be written") << "log"
                                            << "missing/folder/out.csv" << true << QByteArray();
}

void tst_export::csv()
{
    QFETCH(QString, page);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(QByteArray, written);

    workingFolder folder;
    // The folder is set to one only this test uses, so the comparison of the dialog's start folder
    // below shows that the setting was followed.
    folder.writeSettings("DEFAULTSAVEPATH=[" + folder.filePath("exports").toUtf8() + "]\n");
    // A file from an earlier export is replaced whole.
    folder.write("out.csv", "stale content that is longer than any export\n");
    // Rows that expect no file start without one, so its existence at the end can only come from
    // the export.
    if (written.isNull())
        QFile::remove(folder.filePath("out.csv"));
    lastDialog.answer = answer.isEmpty() ? QString() : folder.filePath(answer);

    startedWindow w;
    Ui::MainWindow *ui = w.ui();
    // The lists are filled for every page, so exporting the wrong one would show up as wrong
    // content.
    ui->listLog->addItems({"[1/2/2016 3:04:05 PM] a, b and c", "second line"});
    ui->listCraftingFishing->addItems({"caught a trout", "caught a pike"});
    ui->listCraftingCrafting->addItem("made a chair");
    // Emptied so that the "chat empty" row does not depend on what the window put there at
    // startup.
    ui->listChat->clear();

    if (page == "log") {
        ui->tabMainTab->setCurrentWidget(ui->tabLog);
    } else if (page.startsWith("salvage")) {
        // The "salvage empty" row skips the filling but still shows the same page.
        if (page == "salvage") {
            addSalvageRow(ui->tblCraftingSalvage, {"Iron Sword", "Iron Ingot", "3", "1", "3"});
            addSalvageRow(ui->tblCraftingSalvage, {"Bronze Shield", "Copper, Tin", "4", "2", "2"});
            // Bronze Shield was added second and moves to the top, so the expected text holds only
            // if the export follows the row order on screen.
            ui->tblCraftingSalvage->sortItems(0, Qt::AscendingOrder);
        }
        // Salvage sits on an inner tab, so both the outer and the inner one must be switched to
        // bring it on screen.
        ui->tabMainTab->setCurrentWidget(ui->tabCrafting);
        ui->tabCraftingTab->setCurrentWidget(ui->tabCraftingSalvage);
    } else if (page == "fishing" || page == "crafting") {
        ui->tabMainTab->setCurrentWidget(ui->tabCrafting);
        ui->tabCraftingTab->setCurrentWidget(page == "fishing" ? ui->tabCraftingFishing
                                                               : ui->tabCraftingCrafting);
    } else if (page == "chat empty") {
        ui->tabMainTab->setCurrentWidget(ui->tabChat);
    } else if (page == "main") {
        ui->tabMainTab->setCurrentWidget(ui->tabControlMain);
    } else if (page == "tools") {
        ui->tabMainTab->setCurrentWidget(ui->tabTools);
    }

    // trigger runs the export before it returns, and the fake dialog does not wait, so the results
    // can be checked straight away.
    ui->actionCurrent_Visible_Table_csv->trigger();

    QCOMPARE(lastDialog.calls, asked ? 1 : 0);
    if (asked) {
        QCOMPARE(lastDialog.parent, w.get());
        QCOMPARE(lastDialog.caption, QString("Save as csv"));
        QCOMPARE(lastDialog.folder, folder.filePath("exports"));
        QCOMPARE(lastDialog.filter, QString("CSV (*.csv)"));
    }
    QCOMPARE(QFile::exists(folder.filePath("out.csv")), !written.isNull());
    if (!written.isNull())
        QCOMPARE(folder.read("out.csv"), written);
}

void tst_export::boxes_data()
{
    QTest::addColumn<bool>("credits");
    QTest::addColumn<bool>("onTop");

    QTest::newRow("about") << false << false;
    QTest::newRow("about, on top") << false << true;
    QTest::newRow("credits") << true << false;
    QTest::newRow("credits, on top") << true << true;
}

// Both boxes are plain, selectable text above other windows exactly when the main window is.
void tst_export::boxes()
{
    QFETCH(bool, credits);
    QFETCH(bool, onTop);

    workingFolder folder;
    folder.writeSettings();
    startedWindow w;
    // Set before the box opens, since the box's flags are compared with this state.
    w.ui()->actionStay_On_Top->setChecked(onTop);

    QString title, text;
    Qt::WindowFlags flags;
    Qt::TextInteractionFlags interaction;
    QMessageBox::StandardButtons buttons;
    // The icon and the parent start with values the box must not have, so the checks below pass
    // only if they were really read from it.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QWidget *parent = w.get();
    // Set up before the trigger because the box's exec blocks there; the timer of the answerer
    // fires inside that wait. The properties are copied out, as the box may be gone once exec has
    // returned.
    answerer read(answerer::modal, [&](QWidget *open) {
        auto *box = qobject_cast<QMessageBox *>(open);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        flags = box->windowFlags();
        interaction = box->textInteractionFlags();
        buttons = box->standardButtons();
        icon = box->icon();
        parent = box->parentWidget();
        // Closes the box, which lets exec and with it the trigger below return.
        box->accept();
    });
    (credits ? w.ui()->actionCredits : w.ui()->actionAbout)->trigger();

    QCOMPARE(read.answered, 1);
    QCOMPARE(title, QString("About"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(interaction, Qt::TextInteractionFlags(Qt::TextSelectableByMouse));
    QCOMPARE(parent, nullptr);
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QCOMPARE(flags.testFlag(Qt::WindowStaysOnTopHint), onTop);

    QVERIFY(text.endsWith('\n'));
    const QStringList lines = text.split('\n');
    if (!credits) {
        // Eight lines of text and the empty piece that split leaves behind the final line break.
        QCOMPARE(lines.size(), 9);
        // The version is spelled out here, so it has to be raised together with the constants in
        // settingsstore.h.
        QCOMPARE(lines.mid(0, 4), (QStringList{"Tarnwick", "Version 0.5.1", "", "Contact the developer:"}));
        QVERIFY(lines[4].startsWith("In-game: "));
        QVERIFY(lines[5].startsWith("Forums: "));
        // Nobody here holds a game character, forum account or donation page: each line says so.
        for (int i = 4; i < 8; ++i)
            QVERIFY2(lines[i].contains(": none"), qPrintable(lines[i]));
        return;
    }

    const QStringList labels{"Control point Warning Sound",
                             "Control point Wave Sound",
                             "Sales Sound",
                             "Message Sound",
                             "Clock Alarm Sound",
                             "Logoff Sound",
                             "Logon Sound"};
    // Matched to the labels by position, so both lists must keep the same order.
    const QStringList resources{":/warning1.wav",   ":/wave.wav",   ":/sale.wav", ":/message.wav",
                                ":/clockAlarm.wav", ":/logoff.wav", ":/logon.wav"};
    // For seven sounds this is 17: a heading, a line on their origin, two lines for each sound and
    // the empty piece after the last line break.
    QCOMPARE(lines.size(), 2 + 2 * labels.size() + 1);
    QCOMPARE(lines[0], QString("Sound Credits:"));
    // The sounds come from the project's own generator, under no licence the project lacks.
    QVERIFY(lines[1].contains("Tarnwick by its own sound generator"));
    QVERIFY2(!text.contains("licen", Qt::CaseInsensitive), qPrintable(lines[1]));
    // Captures the label, a name and a number in parentheses; only the label is compared, the
    // other two just have to be there.
    const QRegExp credit("(.+): (.+) \\((\\d+)\\) by the Tarnwick sound generator");
    for (int i = 0; i < labels.size(); ++i) {
        QVERIFY2(credit.exactMatch(lines[2 + 2 * i]), qPrintable(lines[2 + 2 * i]));
        QCOMPARE(credit.cap(1), labels[i]);
        QCOMPARE(lines[3 + 2 * i], resources[i]);
        // The ":/" paths are Qt resources built into the program, so this shows that each credited
        // sound is really included.
        QVERIFY2(QFile::exists(resources[i]), qPrintable(resources[i]));
    }
}

QTEST_MAIN(tst_export)
#include "tst_export.moc"
