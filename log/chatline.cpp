/*
 * Decodes the bytes of a growing chat log into lines and sorts those lines by what they report.
 * lineSplitter keeps state between reads: feed returns the lines finished so far, flush gives up
 * the unfinished rest, and reset prepares for another file. The remaining functions keep no state:
 * split separates the bracketed date from the body, classify picks a route from the body, and the
 * small extractors cut names and amounts out of it by fixed marker texts.
 */
#include "log/chatline.h"

#include <QTextCodec>

namespace chatLine {

namespace {

bool has(const QString &text, QLatin1String marker)
{
    return text.indexOf(marker, 0, Qt::CaseSensitive) != -1;
}

} // namespace

parts split(const QString &line)
{
    parts p;
    if (!line.startsWith(QLatin1Char('[')))
        return p;
    const int close = line.indexOf(QLatin1Char(']'));
    // At most 28 characters may stand between the brackets; a closing bracket further on is taken
    // as part of the text, and the line stays undated.
    if (close == -1 || close > 29)
        return p;
    p.dated = true;
    p.dateText = line.mid(1, close - 1);
    // Skips the bracket and the blank after it. With the bracket at index 20, the date is the 19
    // characters from index 1 and the body starts at 22; a line that ends at the bracket gives an
    // empty body.
    p.body = line.mid(close + 2);
    return p;
}

// Tries the formats in order and takes the first that fits; the result is an invalid QDateTime
// when none does.
QDateTime parseDate(const QString &dateText)
{
    static const char *const formats[] = {"M/d/yyyy h:mm:ss ap", "M/d/yyyy hh:mm:ss", "MM/dd/yyyy hh:mm:ss"};
    for (const char *format : formats) {
        const QDateTime date = QDateTime::fromString(dateText, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return QDateTime();
}

bool isCombat(const QString &body)
{
    if (has(body, QLatin1String("attacks")) &&
        (has(body, QLatin1String("and hits, dealing")) || has(body, QLatin1String("is out of reach"))))
        return true;
    if (has(body, QLatin1String("tried to attack")) &&
        (has(body, QLatin1String("and missed")) || has(body, QLatin1String("dodges.")) ||
         has(body, QLatin1String("blocked"))))
        return true;
    if (has(body, QLatin1String("is healed")) && has(body, QLatin1String("of health")))
        return true;
    return has(body, QLatin1String("has been slain by")) ||
           has(body, QLatin1String("of damage from Chaotic Feedback")) ||
           has(body, QLatin1String("points of focus by Tap Soul.")) ||
           has(body, QLatin1String("of damage from Tap Soul."));
}

// The first match wins, so the order is part of the result. Crafting and stats lines hold a colon
// themselves and must be tested before the chat rule, which accepts any body with a colon.
route classify(const QString &body)
{
    if (body.indexOf(QLatin1String("Entering")) == 0)
        return route::location;
    if (isCombat(body))
        return route::combat;
    if (has(body, QLatin1String("Successfully salvaged an item")))
        return route::salvage;
    if (has(body, QLatin1String("Good news! The item")) &&
        has(body, QLatin1String("can be collected at the bank")))
        return route::sale;
    if (has(body, QLatin1String("Item crafted: ")) || has(body, QLatin1String("destroyed during crafting.")))
        return route::crafting;
    if ((has(body, QLatin1String("Item")) && has(body, QLatin1String("added to inventory"))) ||
        has(body, QLatin1String("damage to secondary durability")) ||
        has(body, QLatin1String("damage to primary durability")))
        return route::inventory;
    if (has(body, QLatin1String("You caught nothing")) ||
        (has(body, QLatin1String("You gained an item")) && has(body, QLatin1String("from fishing"))))
        return route::fishing;
    if (has(body, QLatin1String("is now offline")))
        return route::logOff;
    if (has(body, QLatin1String("is now online")))
        return route::logOn;
    if (has(body, QLatin1String("skill")) && has(body, QLatin1String("has increased to level")))
        return route::skillGain;
    if (has(body, QLatin1String("AdventurerLevel: ")) && has(body, QLatin1String("GameTime: ")))
        return route::stats;
    if (body.contains(QLatin1Char(':')))
        return route::chat;
    if (has(body, QLatin1String("takes no damage")))
        return route::noDamage;
    return route::unmatched;
}

QString enteredLocation(const QString &body)
{
    // Drops "Entering" and the blank after it, so "Entering Foo from Bar" leaves "Foo from Bar",
    // and the cut before "from" gives "Foo".
    const QString rest = body.mid(9);
    const int from = rest.indexOf(QLatin1String("from"));
    // QString::left of a negative length is the whole text: "from" at index 0 keeps it all.
    return from == -1 ? rest : rest.left(from - 1);
}

std::optional<QString> slainName(const QString &body)
{
    const int k = body.indexOf(QLatin1String("has been slain by "));
    // Covers both a missing marker (-1) and a marker with no name before it (0). For "Rat has been
    // slain by Bob" k is 4, and left(3) drops the blank.
    if (k <= 0)
        return std::nullopt;
    return body.left(k - 1);
}

// The closing parenthesis is part of the search, so "Ann" does not match a whisper to "Anna".
bool isWhisperTo(const QString &body, const QString &characterName)
{
    return body.contains(QLatin1String("(To ") + characterName + QLatin1Char(')'));
}

QString unmatchedText(const QDateTime &date, const QString &body)
{
    return QLatin1String("Line with no options but has a date: ") +
           date.toString(QLatin1String("yyyy-MM-dd hh:mm:ss")) + QLatin1String("||") + body;
}

salvage parseSalvage(const QString &line)
{
    // Missing punctuation counts as index -1; QString::left and mid then take the whole
    // text or start near its beginning, so odd lines still give three (odd) fields.
    salvage s;
    // "(Sword ) for Iron Ore x3." gives item "Sword", material "Iron Ore" and amount "3"; the
    // character before the closing parenthesis and the final one are dropped.
    const QString afterParen = line.mid(line.indexOf(QLatin1Char('(')) + 1);
    s.item = afterParen.left(afterParen.indexOf(QLatin1Char(')')) - 1);
    const QString afterFor = afterParen.mid(afterParen.indexOf(QLatin1String(" for ")) + 5);
    // The last x is the one before the amount, so a material such as "Onyx" keeps its own.
    const int x = afterFor.lastIndexOf(QLatin1Char('x'));
    s.material = afterFor.left(x - 1);
    const QString amount = afterFor.mid(x + 1);
    s.amountText = amount.left(amount.length() - 1);
    return s;
}

namespace {

struct byteOrderMark
{
    const char *bytes;
    // Stored because some marks contain zero bytes, where a string length would stop early.
    int size;
    int mib;
};

// UTF-32 LE before UTF-16 LE, whose mark begins the same.
const byteOrderMark byteOrderMarks[] = {
    {"\xff\xfe\0\0", 4, 1019}, // UTF-32LE
    {"\0\0\xfe\xff", 4, 1018}, // UTF-32BE
    {"\xef\xbb\xbf", 3, 106},  // UTF-8
    {"\xff\xfe", 2, 1014},     // UTF-16LE
    {"\xfe\xff", 2, 1013},     // UTF-16BE
};

} // namespace

lineSplitter::lineSplitter(QTextCodec *codec) : codec(codec) {}

lineSplitter::~lineSplitter() = default;

// True also for bytes still held back as a possible mark and for a character whose last bytes have
// not arrived.
bool lineSplitter::hasPending() const
{
    return !pending.isEmpty() || !start.isEmpty() || (decoder && decoder->needsMoreData());
}

// Picks the decoder once the file's first bytes tell whether they are a byte order mark;
// until then (a mark read only in part) they wait, unless the file will not grow.
bool lineSplitter::startDecoding(bool final)
{
    for (const byteOrderMark &mark : byteOrderMarks) {
        // After FF FE alone the file may still be UTF-32LE, so this waits; a following 41 rules
        // that out and UTF-16LE is chosen below.
        if (!final && start.size() < mark.size &&
            QByteArray::fromRawData(mark.bytes, mark.size).startsWith(start))
            return false;
    }
    QTextCodec *chosen = nullptr;
    int skip = 0;
    for (const byteOrderMark &mark : byteOrderMarks) {
        if (start.startsWith(QByteArray::fromRawData(mark.bytes, mark.size))) {
            chosen = QTextCodec::codecForMib(mark.mib);
            skip = mark.size;
            break;
        }
    }
    // Reached without a mark, or when Qt has no codec for the one found.
    if (!chosen) {
        if (!codec)
            codec = QTextCodec::codecForLocale();
        chosen = codec;
    }
    // The mark is dropped here and nowhere else: the same bytes later in the file are text.
    fileCodec = chosen;
    decoder.reset(fileCodec->makeDecoder(QTextCodec::IgnoreHeader));
    start.remove(0, skip);
    return true;
}

QString lineSplitter::decode(const QByteArray &bytes)
{
    if (!decoder) {
        start += bytes;
        if (!startDecoding(false))
            return QString();
        const QByteArray first = start;
        start.clear();
        return decoder->toUnicode(first);
    }
    return decoder->toUnicode(bytes);
}

// With "ab" pending, "c\nd\r\ne" returns "abc" and "d" and leaves "e" pending. Line ends are
// sought in decoded text, since a newline can take several bytes.
QStringList lineSplitter::feed(const QByteArray &bytes)
{
    QStringList lines;
    if (bytes.isEmpty())
        return lines;
    const QString text = decode(bytes);
    const int lastEnd = text.lastIndexOf(QLatin1Char('\n'));
    if (lastEnd == -1) {
        pending += text;
        return lines;
    }

    int from = 0;
    if (!pending.isEmpty()) {
        // The unfinished line ends in this read.
        const int end = text.indexOf(QLatin1Char('\n'));
        QString first = pending + text.leftRef(end);
        // The carriage return may have come with the previous read, so it is checked on the joined
        // line.
        if (first.endsWith(QLatin1Char('\r')))
            first.chop(1);
        lines.append(first);
        pending.clear();
        from = end + 1;
    }
    while (from <= lastEnd) {
        const int end = text.indexOf(QLatin1Char('\n'), from);
        int stop = end;
        // The bound keeps an empty line from looking at the character before its own start.
        if (stop > from && text.at(stop - 1) == QLatin1Char('\r'))
            --stop;
        lines.append(text.mid(from, stop - from));
        from = end + 1;
    }
    pending = text.mid(lastEnd + 1);
    return lines;
}

// Ends the current line without a newline. The decoder stays, so bytes fed later continue in the
// same encoding with no new search for a mark.
QString lineSplitter::flush()
{
    if (!decoder && !start.isEmpty()) {
        startDecoding(true);
        pending += decoder->toUnicode(start);
        start.clear();
    }
    QString text = pending;
    pending.clear();
    if (decoder && decoder->needsMoreData()) {
        // A character that lost its last bytes; the next bytes start afresh.
        text += QChar(QChar::ReplacementCharacter);
        decoder.reset(fileCodec->makeDecoder(QTextCodec::IgnoreHeader));
    }
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Keeps the fallback codec but forgets the file's own, so the next bytes are checked for a mark
// again.
void lineSplitter::reset()
{
    fileCodec = nullptr;
    decoder.reset();
    start.clear();
    pending.clear();
}

} // namespace chatLine
