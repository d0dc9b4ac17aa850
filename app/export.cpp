// The Export and Help menus: the table or list on screen as CSV, and the About and Credits boxes.

#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>

#include "app/mainwindow.h"
#include "common/savefile.h"
#include "ui_mainwindow.h"

namespace {

// The first value of saveFileNameHook. getSaveFileName takes further defaulted parameters, so its
// own address would not fit the hook's four-parameter type. A cancelled dialog returns an empty
// name.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

// Compares the exact class name, so a subclass does not match as it would with inherits().
// exportableWidget needs this to tell a plain QWidget page from the many classes derived from
// QWidget.
bool isClass(const QObject *object, const char *name)
{
    return qstrcmp(object->metaObject()->className(), name) == 0;
}

// The table or list on the current page, looking into a page's one inner tab widget; none on the
// pages of buttons.
QWidget *exportableWidget(QTabWidget *tabs)
{
    // With no tabs the current index is -1, for which widget() returns null.
    QWidget *widget = tabs->widget(tabs->currentIndex());
    if (!widget)
        return nullptr;

    // findChildren searches all depths, and a tab widget brings its own tab bar. Only a page with
    // exactly one of each is narrowed to its inner current page; with two inner tab widgets the
    // whole page is searched.
    const QList<QTabWidget *> innerTabs = widget->findChildren<QTabWidget *>();
    if (widget->findChildren<QTabBar *>().size() == 1 && innerTabs.size() == 1)
        widget = innerTabs.first()->widget(innerTabs.first()->currentIndex());

    // The search covers all depths, so one pass settles it: found is either a table or list, which
    // ends the loop by its class, or null. A page that is itself a table skips the loop.
    while (widget && isClass(widget, "QWidget")) {
        QWidget *found = nullptr;
        for (QWidget *child : widget->findChildren<QWidget *>()) {
            if (isClass(child, "QTableWidget") || isClass(child, "QListWidget")) {
                found = child;
                break;
            }
        }
        widget = found;
    }
    // Also turns away a page of some other class, which never entered the loop.
    if (!widget || !(isClass(widget, "QTableWidget") || isClass(widget, "QListWidget")))
        return nullptr;
    return widget;
}

// Writes the cells only, without the header labels. Three columns give two commas a row, and a
// cell holding "a,b" comes out as "a\,b"; the replacement works on a copy, so the table keeps its
// text.
void writeTable(QTextStream &out, const QTableWidget *table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            // A cell without an item is written as empty.
            const QTableWidgetItem *cell = table->item(row, column);
            QString text = cell ? cell->data(Qt::DisplayRole).toString() : QString();
            out << text.replace(",", "\\,");
            if (column < table->columnCount() - 1)
                out << ",";
        }
        out << "\n";
    }
}

// One item per line, with commas left as they are.
void writeList(QTextStream &out, const QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->data(Qt::DisplayRole).toString() << "\n";
}

void runAboutBox(const QString &text, bool onTop)
{
    QMessageBox box(QMessageBox::NoIcon, QObject::tr("About"), text, QMessageBox::Ok, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box has no parent to keep it in front, so it needs the hint itself when the main window
    // stays on top. Flags are changed before exec() because changing them hides a visible window.
    if (onTop)
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

MainWindow::saveFileNameFunction MainWindow::saveFileNameHook = askSaveFileName;

// The source is picked before a name is asked for, so a page with nothing to export opens no
// dialog.
void MainWindow::exportCurrentVisibleAsCSV()
{
    QWidget *source = exportableWidget(ui->tabMainTab);
    if (!source)
        return;

    const QString fileName =
        saveFileNameHook(this, tr("Save as csv"), settings.DEFAULTSAVEPATH, tr("CSV (*.csv)"));
    // An export that fails part way leaves a file of that name as it was.
    saveFile file(fileName, QIODevice::Text);
    if (!file.isOpen())
        return;

    QTextStream out(file.device());
    // The casts are sound because exportableWidget returns only these two exact classes or null.
    if (isClass(source, "QTableWidget"))
        writeTable(out, static_cast<QTableWidget *>(source));
    else
        writeList(out, static_cast<QListWidget *>(source));
    // QTextStream buffers its output, so text may still be waiting in it here; commit is given the
    // stream for that reason.
    file.commit(out);
}

void MainWindow::showAboutDialog()
{
    const QString text = "Tarnwick\n"
                         "Version " +
                         QString::number(versionMajor) + "." + QString::number(versionMinor) + "." +
                         QString::number(versionPatch) +
                         "\n"
                         "\n"
                         "Contact the developer:\n"
                         "In-game: none, the developer has no in-game contact.\n"
                         "Forums: none, the developer has no forum account.\n"
                         "Payment: none, Tarnwick takes no donations.\n"
                         "Donation page: none, Tarnwick takes no donations.\n";
    // Reads the stacking that toggleOnTop last set, at the moment the box opens.
    runAboutBox(text, windowFlags() & Qt::WindowStaysOnTopHint);
}

void MainWindow::showCreditsDialog()
{
    // Titles and numbers follow the sound generator's own list.
    const QString generator = " by the Tarnwick sound generator\n";
    // The line end closing the generator text puts each resource path on a line of its own.
    const QString text = "Sound Credits:\n"
                         "All sounds were synthesised for Tarnwick by its own sound generator, which the "
                         "build runs; none comes from elsewhere.\n"
                         "Control point Warning Sound: Two calm blips (2)" +
                         generator + ":/warning1.wav\n" +
                         "Control point Wave Sound: Rising major arpeggio (1)" + generator + ":/wave.wav\n" +
                         "Sales Sound: Coin ring (4)" + generator + ":/sale.wav\n" +
                         "Message Sound: Two-note chime (5)" + generator + ":/message.wav\n" +
                         "Clock Alarm Sound: Two-tone call (8)" + generator + ":/clockAlarm.wav\n" +
                         "Logoff Sound: Falling tone pair (7)" + generator + ":/logoff.wav\n" +
                         "Logon Sound: Rising tone pair (6)" + generator + ":/logon.wav\n";
    runAboutBox(text, windowFlags() & Qt::WindowStaysOnTopHint);
}
