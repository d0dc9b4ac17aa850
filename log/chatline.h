#ifndef CHATLINE_H
#define CHATLINE_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class QTextCodec;

// The game's chat line format, kept apart from the window so that it can be tested and
// fuzzed on its own: a "[date] body" split, the ordered marker tests and the few fields
// cut out of a body.
namespace chatLine {

// A line is dated when it starts with "[" and its first "]" stands at index 29 or less.
struct parts
{
    bool dated = false;
    QString dateText;
    QString body;
};
parts split(const QString &line);

// The three date forms the game has used, tried in order; invalid when none fits.
QDateTime parseDate(const QString &dateText);

// What a dated line's body is, by the first marker test that holds.
enum class route {
    location,
    combat,
    salvage,
    sale,
    crafting,
    inventory,
    fishing,
    logOff,
    logOn,
    skillGain,
    stats,
    chat,
    noDamage,
    unmatched
};
route classify(const QString &body);
bool isCombat(const QString &body);

// The location of an "Entering ..." body.
QString enteredLocation(const QString &body);

// The creature of a "X has been slain by Y" body; nothing when the marker with its
// trailing blank is missing or stands at the very start.
std::optional<QString> slainName(const QString &body);

bool isWhisperTo(const QString &body, const QString &characterName);

// The debug list's text for a dated line that no test claimed.
QString unmatchedText(const QDateTime &date, const QString &body);

// Item, material and amount of a salvage line, cut by the game's fixed punctuation.
struct salvage
{
    QString item;
    QString material;
    QString amountText;
};
salvage parseSalvage(const QString &line);

// Splits raw log bytes into whole lines. Bytes after the last line end stay in `pending`
// until a later call brings their end, since the game may still be writing that line.
// Lines lose their "\n" or "\r\n", as QTextStream::readLine does; `headerDone` tracks
// whether the file's start (and a byte order mark there) has been decoded.
class lineSplitter
{
public:
    explicit lineSplitter(QTextCodec *codec = nullptr);

    QStringList feed(const QByteArray &bytes);
    // The unfinished rest as a line of its own, for a file that will not grow any more.
    QString flush();
    void reset();

    bool hasPending() const { return !pending.isEmpty(); }

private:
    QString decode(const char *data, int size);

    QTextCodec *codec;
    QByteArray pending;
    bool headerDone = false;
};

} // namespace chatLine

#endif
