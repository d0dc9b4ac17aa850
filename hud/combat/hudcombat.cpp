#include "hud/combat/hudcombat.h"

#include "hud/combat/combattracker.h"
#include "ui_hudcombat.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

hudCombat::hudCombat(QWidget *parent, settingsStore *settings)
    : hudWindow(parent), newTabButton(nullptr), counter(0), ui(new Ui::hudCombat), settings(settings),
      current(nullptr), defaultTracker(nullptr), batchRunning(false)
{
    ui->setupUi(this);
    // The title buttons float over the top right of the tab row. Their room as the corner
    // widget keeps every tab clear of them; shifting the tab bar would slide its first tab
    // under whatever stands at its left.
    ui->tabCombat->setCornerWidget(makeTitleButtonRoom(ui->tabCombat), Qt::TopRightCorner);

    auto *table = new QTableWidget();
    ui->tabCombat->addTab(table, "Default");
    current = new combatTracker("Homebase", table, settings);
    trackers.append(current);
    defaultTracker = current;

    newTabButton = new QToolButton(this);
    newTabButton->setText("+");
    ui->tabCombat->setCornerWidget(newTabButton, Qt::TopLeftCorner);
    connect(newTabButton, SIGNAL(clicked()), this, SLOT(newLocationButton()));
}

hudCombat::~hudCombat()
{
    delete ui;
    qDeleteAll(trackers);
    trackers.clear();
}

QString hudCombat::currentLocation() const
{
    return current->name();
}

void hudCombat::addCombatLine(QString line)
{
    // Both tables read the line alike, so it is read once.
    const std::optional<combatTracker::lineUpdate> update = combatTracker::readLine(line, settings);
    if (!update)
        return;
    if (current != defaultTracker)
        defaultTracker->apply(*update);
    current->apply(*update);
}

void hudCombat::disableSorting()
{
    batchRunning = true;
    current->setSortingEnabled(false);
    defaultTracker->setSortingEnabled(false);
    // Any other tracker may become current before the batch ends.
    for (combatTracker *tracker : qAsConst(trackers))
        if (tracker != current && tracker != defaultTracker)
            tracker->setSortingEnabled(false);
}

void hudCombat::enableSorting()
{
    batchRunning = false;
    current->setSortingEnabled(true);
    defaultTracker->setSortingEnabled(true);
    for (combatTracker *tracker : qAsConst(trackers))
        if (tracker != current && tracker != defaultTracker)
            tracker->setSortingEnabled(true);
}

void hudCombat::setLocation(QString name)
{
    for (combatTracker *tracker : qAsConst(trackers)) {
        if (tracker->name() == name) {
            current = tracker;
            return;
        }
    }
    addTracker(name);
}

void hudCombat::newLocationButton()
{
    ++counter;
    addTracker("New " + QString::number(counter));
}

// New tabs enter just after "Default", so the newest location stands leftmost.
void hudCombat::addTracker(const QString &name)
{
    auto *table = new QTableWidget();
    ui->tabCombat->insertTab(1, table, name);
    current = new combatTracker(name, table, settings);
    if (batchRunning)
        current->setSortingEnabled(false);
    trackers.append(current);
    ui->tabCombat->setCurrentIndex(1);
}
