#ifndef EXPLOOKUP_H
#define EXPLOOKUP_H

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

// One creature in one area. Records are identified by their key alone.
struct expEntry
{
    QString key;
    QString area;
    QString name;
    int expPerKill = 0;
    int kills = 0;

    bool operator==(const expEntry &other) const { return key == other.key; }
};

// Counts kills per area and creature against the experience library ("expList.dvk")
// and shows one of three lists: every kill since start, the kills since the last
// reset, or the library itself.
class explookup : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum { modeAll = 0, modeCurrent = 1, modeLibrary = 2 };

    explookup();
    explicit explookup(QObject *parent);
    explicit explookup(const QString &path);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void addKill(QString area, QString name);
    void calculateExp();
    void setMode(int mode);
    void resetCurrent();
    void loadLibrary();
    void saveLibrary();

signals:
    void expSignal(int totalExp, int secspassed);

private:
    void init();
    const QList<expEntry> *shownList() const;
    // Appends a copy of the library entry for `key` to `list` unless it is there already,
    // announcing the row when that list is on show. Returns the entry's row in `list`.
    int enterList(QList<expEntry> &list, int listMode, const QString &key);

    QDateTime startTime;
    QList<expEntry> libraryList;
    QList<expEntry> currentList;
    QList<expEntry> allList;
    QString libraryPath;
    int mode;
};

#endif
