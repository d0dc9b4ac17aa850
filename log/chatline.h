#ifndef CHATLINE_H
#define CHATLINE_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QTextCodec;
class QTextDecoder;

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

// Splits raw log bytes into whole lines. Text after the last line end stays pending until
// a later call brings its end, since the game may still be writing that line; a character cut
// by a read waits in the decoder for its other bytes. Lines lose their "\n" or "\r\n", as
// QTextStream::readLine does. A byte order mark at the file's start (UTF-8, UTF-16 or UTF-32,
// either byte order) picks that encoding, as QTextStream does; other files decode with
// `codec`, by default the locale's.
class lineSplitter
{
public:
    explicit lineSplitter(QTextCodec *codec = nullptr);
    ~lineSplitter();

    QStringList feed(const QByteArray &bytes);
    // The unfinished rest as a line of its own, for a file that will not grow any more.
    QString flush();
    // For the start of another file.
    void reset();

    bool hasPending() const;

private:
    bool startDecoding(bool final);
    QString decode(const QByteArray &bytes);

    QTextCodec *codec;
    QTextCodec *fileCodec = nullptr;       // the mark's, or `codec`
    std::unique_ptr<QTextDecoder> decoder; // none until the file's start has been seen
    QByteArray start;                      // the file's first bytes while they may still be a byte order mark
    QString pending;
};

} // namespace chatLine

#endif
