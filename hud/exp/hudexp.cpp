/*
 * Shows the kill table and its experience total, and passes kills and button presses on to the
 * model. The model answers a kill, an edit, a reset or a mode change with expSignal, and updateExp
 * turns that into the label's text. The mode button's text is the window's own record of the mode,
 * so it has to change in step with the model's.
 */
#include "hud/exp/hudexp.h"

#include "hud/stats/leveltables.h"
#include "ui_hudexp.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>

namespace {

// These labels double as state: the button's text is compared with them to choose the next mode
// and to decide whether the elapsed time is shown, so it must equal one of them exactly.
const char *const modeAllText = "Mode (ALL)";
const char *const modeCurrentText = "Mode (CURRENT)";
const char *const modeLibraryText = "Mode (LIBRARY)";

} // namespace

hudExp::hudExp(QWidget *parent) : hudWindow(parent), advLevel(-1), ui(new Ui::hudExp)
{
    ui->setupUi(this);
    // The top row reaches the top-right corner, where the title buttons float: the form starts
    // below them. Beside them the row would make the overlay wider than its form at most fonts.
    ui->gridLayout->setContentsMargins(0, titleButtonRoom().height(), 0, 0);
    ui->tblExpLookup->setModel(&model);
    ui->tblExpLookup->verticalHeader()->hide();
    // The model was built before this point, so the total it sends while being constructed does
    // not arrive here; the label keeps the form's text until the next signal.
    connect(&model, SIGNAL(expSignal(int, int)), this, SLOT(updateExp(int, int)));
}

hudExp::~hudExp()
{
    delete ui;
}

void hudExp::addKill(QString area, QString name)
{
    model.addKill(area, name);
}

void hudExp::setAdventurerLevel(int level)
{
    // Only stored: the percentage on the label follows at the next total the model sends.
    advLevel = level;
}

void hudExp::updateExp(int value, int secspassed)
{
    QString text = QString::number(value);
    if (ui->btnExpMode->text() == QLatin1String(modeCurrentText)) {
        // The parts are not padded with zeros: 3725 seconds and a value of 500 give "1:2:5
        // 500".
        text = QString::number(secspassed / 3600) + ":" + QString::number((secspassed / 60) % 60) + ":" +
               QString::number(secspassed % 60) + "    " + text;
    }
    if (advLevel != -1) {
        // Levels the tables do not cover have no span; the share is left out rather than
        // divided by zero.
        const qint64 span = adventurerExpToNextLevel(advLevel);
        if (span > 0) {
            // The division is whole, so the share is cut, not rounded, to hundredths of a percent:
            // 500 of a span of 20,000 gives 250, shown as "(2.50%)". The product is formed in 64
            // bits because a value above 214,748 times 10,000 no longer fits an int.
            const qint64 hundredths = static_cast<qint64>(value) * 10000 / span;
            text += "(" + QString::number(hundredths / 100.0, 'f', 2) + "%)";
        }
    }
    ui->lblTotalExp->setText(text);
}

void hudExp::on_btnExpMode_clicked()
{
    // The text changes first, so the total that the mode change sends already finds it.
    const QString current = ui->btnExpMode->text();
    // Each press moves one step, from all to current to library and back to all; a text that
    // matches none of the labels changes nothing.
    if (current == QLatin1String(modeAllText)) {
        ui->btnExpMode->setText(tr(modeCurrentText));
        model.setMode(explookup::modeCurrent);
    } else if (current == QLatin1String(modeCurrentText)) {
        ui->btnExpMode->setText(tr(modeLibraryText));
        model.setMode(explookup::modeLibrary);
    } else if (current == QLatin1String(modeLibraryText)) {
        ui->btnExpMode->setText(tr(modeAllText));
        model.setMode(explookup::modeAll);
    }
}

void hudExp::on_btnExpResetCurrent_clicked()
{
    // The reset sends a new total itself, so the label needs no update here.
    model.resetCurrent();
}

void hudExp::on_btnExpSaveLibrary_clicked()
{
    model.saveLibrary();
}

void hudExp::showHelp(QPoint)
{
    const QString text =
        tr("Experience Window\n"
           "This window will show you the estimated experience you're gaining, using a lookup list "
           "and the chatlogs\n"
           "The experience file is expList.dvk, and is stored in your main HUD directory if you want "
           "to share it\n"
           "This tab has 3 modes, changable by the top-left button\n"
           "Current: Every kill since the list was last reset via the reset current button\n"
           "Library: A list of all entries in your library\n"
           "ALL: A list of every kill in this log file\n"
           "If you have used /stats, it will also show a % by the current exp amount, showing what % "
           "of a level it thinks you've earned with those kills\n"
           "\n"
           "Function:\n"
           "As things die near you, they will show up on the list\n"
           "If they already have an entry in the library, it will load them from that\n"
           "However if it is not currently in the library, they will make a new entry and they will "
           "have a value of 0 in the ExpPerKill column\n"
           "In this situation, you will have to set it yourself!\n"
           "\n"
           "Setting EXP Values:\n"
           "To do that, turn off -all- skills (set to maintain), then record your exp value.\n"
           "Then go kill the creature you're wanting to find out about, and record the new "
           "experience value.\n"
           "Subtract Value #2 from Value #1 and that gives you the experience per kill.\n"
           "To enter this into the hud, double-click the 0 in the exp per kill column next to the "
           "appropriate monster, then type in your number\n"
           "Be sure to hit SAVE LIBRARY afterwards!\n");

    QMessageBox box(QMessageBox::NoIcon, tr("EXP Help"), text, QMessageBox::Ok, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // When this window stays on top, the box must as well, or the window could cover it while exec
    // waits for it to be closed.
    if (isOnTop())
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}
