/*
 * Turns kills into experience totals for a table view. A kill makes sure the library has an entry
 * for its key, copies that entry into the current and all-kills lists where it is absent, and
 * raises the count in both. The mode picks the list that the view reads and the total is summed
 * over. After a kill, an edit, a reset or a mode change, expSignal carries the new total and the
 * seconds since the last reset.
 */
#include "hud/exp/explookup.h"

#include "common/savefile.h"
#include "common/timesource.h"

#include <QDir>
#include <QFile>
#include <QRegExp>
#include <QTextStream>

#include <limits>

namespace {

enum column { colArea = 0, colName = 1, colExpPerKill = 2, colKills = 3, colTotal = 4, colCount = 5 };

// Totals are ints on the signal and in the table; a large typed-in value times many kills
// must not overflow, so the product is formed wide and held at the int range.
int clampToInt(qint64 value)
{
    // For example, 3,000,000 per kill over 1,000 kills gives 3,000,000,000, which is held at
    // 2,147,483,647.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

qint64 entryTotal(const expEntry &e)
{
    // The cast comes before the multiplication; cast afterwards, the product could already have
    // overflowed as an int.
    return static_cast<qint64>(e.expPerKill) * e.kills;
}

// Entries compare by key alone, so one with nothing but its key set is enough for indexOf to find
// the full record.
expEntry probe(const QString &key)
{
    expEntry e;
    e.key = key;
    return e;
}

QString defaultLibraryPath()
{
    return QDir::currentPath() + "/expList.dvk";
}

} // namespace

explookup::explookup() : QAbstractTableModel(), libraryPath(defaultLibraryPath()), mode(modeAll)
{
    init();
}

explookup::explookup(QObject *parent)
    : QAbstractTableModel(parent), libraryPath(defaultLibraryPath()), mode(modeAll)
{
    init();
}

explookup::explookup(const QString &path) : QAbstractTableModel(), libraryPath(path), mode(modeAll)
{
    init();
}

void explookup::init()
{
    loadLibrary();
    resetCurrent();
}

const QList<expEntry> *explookup::shownList() const
{
    switch (mode) {
    case modeAll:
        return &allList;
    case modeCurrent:
        return &currentList;
    case modeLibrary:
        return &libraryList;
    default:
        return nullptr;
    }
}

int explookup::rowCount(const QModelIndex &) const
{
    const QList<expEntry> *list = shownList();
    return list ? list->size() : 0;
}

int explookup::columnCount(const QModelIndex &) const
{
    return colCount;
}

QVariant explookup::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const QList<expEntry> *list = shownList();
    if (!list || !index.isValid() || index.row() < 0 || index.row() >= list->size())
        return QVariant();
    const expEntry &e = list->at(index.row());
    switch (index.column()) {
    case colArea:
        return e.area;
    case colName:
        return e.name;
    case colExpPerKill:
        return e.expPerKill;
    case colKills:
        return e.kills;
    default:
        // The total is worked out at each read rather than stored, so a new count or value needs
        // no second update.
        return clampToInt(entryTotal(e));
    }
}

bool explookup::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.column() != colExpPerKill || role != Qt::EditRole)
        return true;
    const QList<expEntry> *list = shownList();
    if (!list || !index.isValid() || index.row() < 0 || index.row() >= list->size())
        return true;

    const int newValue = value.toInt();
    const QString key = list->at(index.row()).key;
    // Each list holds its own copy of the entry, so the value goes to every list that has the key.
    // A creature not killed yet is only in the library, and its first kill copies the new value
    // from there.
    for (QList<expEntry> *target : {&allList, &currentList, &libraryList}) {
        const int row = target->indexOf(probe(key));
        if (row >= 0)
            (*target)[row].expPerKill = newValue;
    }
    calculateExp();
    return true;
}

QVariant explookup::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    switch (section) {
    case colArea:
        return tr("Area");
    case colName:
        return tr("NPC Name");
    case colExpPerKill:
        return tr("ExpPerKill");
    case colKills:
        return tr("Kills");
    case colTotal:
        return tr("Total");
    default:
        return QVariant();
    }
}

Qt::ItemFlags explookup::flags(const QModelIndex &index) const
{
    if (index.column() == colExpPerKill)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

// The key must already be in the library, as the copy is taken from there without a check; addKill
// sees to that first.
int explookup::enterList(QList<expEntry> &list, int listMode, const QString &key)
{
    int row = list.indexOf(probe(key));
    if (row >= 0)
        return row;
    row = list.size();
    const bool shown = mode == listMode;
    // A view must hear of the row before the list grows, and only if this list is the one on show.
    if (shown)
        beginInsertRows(QModelIndex(), row, row);
    // Kills are not counted in the library, so the copy starts at 0 kills with the library's
    // experience per kill.
    list.append(libraryList.at(libraryList.indexOf(probe(key))));
    if (shown)
        endInsertRows();
    return row;
}

void explookup::addKill(QString area, QString name)
{
    const QString key = area + "." + name;

    // A creature new to the library enters with 0 experience per kill, so its kills add nothing to
    // the total until a value is typed in.
    if (libraryList.indexOf(probe(key)) < 0) {
        expEntry e;
        e.key = key;
        e.area = area;
        e.name = name;
        const int row = libraryList.size();
        const bool shown = mode == modeLibrary;
        if (shown)
            beginInsertRows(QModelIndex(), row, row);
        libraryList.append(e);
        if (shown)
            endInsertRows();
    }

    ++currentList[enterList(currentList, modeCurrent, key)].kills;
    ++allList[enterList(allList, modeAll, key)].kills;

    if (const QList<expEntry> *list = shownList()) {
        const int row = list->indexOf(probe(key));
        if (row >= 0)
            emit dataChanged(index(row, colArea), index(row, colTotal));
    }
    calculateExp();
}

void explookup::calculateExp()
{
    const QList<expEntry> &list =
        mode == modeAll ? allList : (mode == modeCurrent ? currentList : libraryList);
    // An empty list reports 0 seconds too, however long ago the last reset was.
    if (list.isEmpty()) {
        emit expSignal(0, 0);
        return;
    }
    qint64 sum = 0;
    for (const expEntry &e : list)
        sum += entryTotal(e);
    const qint64 secs = startTime.secsTo(timeSource::now());
    emit expSignal(clampToInt(sum), clampToInt(secs));
}

void explookup::setMode(int newMode)
{
    // Set first, since index, rowCount and calculateExp all go by the mode.
    mode = newMode;
    const QModelIndex topLeft = index(0, 0);
    const QModelIndex bottomRight = index(rowCount() - 1, columnCount() - 1);
    calculateExp();
    // An empty list has no cells to announce; the layout change below still redraws.
    if (topLeft.isValid())
        emit dataChanged(topLeft, bottomRight);
    emit layoutChanged();
}

void explookup::resetCurrent()
{
    const bool shown = mode == modeCurrent;
    if (shown)
        beginResetModel();
    currentList.clear();
    if (shown)
        endResetModel();
    // The clock restarts for every mode, though only the current list is emptied: the seconds sent
    // with the all-kills total also count from here.
    startTime = timeSource::now();
    calculateExp();
}

void explookup::loadLibrary()
{
    // Emptied before the file is looked for, so a missing or unreadable file leaves all three
    // lists empty.
    libraryList.clear();
    currentList.clear();
    allList.clear();

    if (!QFile::exists(libraryPath))
        return;
    QFile file(libraryPath);
    if (!file.open(QIODevice::ReadOnly))
        return;

    // "North.Wolf|250" gives area North, name Wolf and 250. The area ends at the first dot, so a
    // name may hold dots; the name ends at the first bar after that dot.
    QRegExp rx("([^.]*)\\.([^|]*)\\|([0-9]*)", Qt::CaseSensitive);
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // The pattern matches exactly when a "|" follows the first "."; other lines are
        // skipped before the search, which would try every start of a long line in vain.
        const int dot = line.indexOf('.');
        if (dot == -1 || line.indexOf('|', dot + 1) == -1)
            continue;
        if (rx.indexIn(line) == -1)
            continue;
        expEntry e;
        e.area = rx.cap(1);
        e.name = rx.cap(2);
        e.key = e.area + "." + e.name;
        e.expPerKill = rx.cap(3).toInt();
        libraryList.append(e);
    }
}

void explookup::saveLibrary()
{
    // A save that fails part way leaves the previous library whole.
    saveFile file(defaultLibraryPath());
    if (!file.isOpen())
        return;
    QTextStream out(file.device());
    // Kill counts are not written, so entries load with 0 kills.
    for (const expEntry &e : qAsConst(libraryList))
        out << e.area << "." << e.name << "|" << e.expPerKill << Qt::endl;
    file.commit(out);
}
