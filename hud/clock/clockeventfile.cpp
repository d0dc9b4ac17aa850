#include "hud/clock/clockeventfile.h"

#include <QXmlStreamReader>

namespace {

// A calendar of years of daily events, each with a paragraph of description, stays well under
// this. Past the cap the document reads as cut short: what came before it is kept.
constexpr qint64 maxEventFileSize = 16 * 1024 * 1024;
// A real name is a few words and a description a paragraph; the clock shows a name on one line
// and the info box shows both at once. The rest of a longer text is dropped as it is read.
constexpr int maxEventNameLength = 256;
constexpr int maxEventDescriptionLength = 4096;

// Up to `limit` bytes of the device, in parts: QIODevice::read(limit) would first take the whole
// limit in memory for every file, however small.
QByteArray readAtMost(QIODevice *device, qint64 limit)
{
    QByteArray bytes;
    while (bytes.size() < limit) {
        const QByteArray part = device->read(qMin<qint64>(64 * 1024, limit - bytes.size()));
        if (part.isEmpty())
            break;
        bytes += part;
    }
    return bytes;
}

} // namespace

QList<clockEvent> readClockEvents(QIODevice *device)
{
    QList<clockEvent> records;
    clockEvent current;
    bool hasDateTime = false;

    QXmlStreamReader xml(readAtMost(device, maxEventFileSize));
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("event")) {
            if (hasDateTime)
                records.append(current);
            current = clockEvent();
            hasDateTime = false;
        } else if (name == QLatin1String("eventName")) {
            current.eventName =
                xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).left(maxEventNameLength);
        } else if (name == QLatin1String("eventDescription")) {
            current.eventDescription = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement)
                                           .left(maxEventDescriptionLength);
        } else if (name == QLatin1String("eventDateTime")) {
            current.eventDateTime =
                QDateTime::fromString(xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement),
                                      QStringLiteral("MM-dd-yyyy hh:mm"));
            hasDateTime = true;
        } else if (name == QLatin1String("eventTimeZone")) {
            current.eventTimeZone = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toInt();
        } else if (name == QLatin1String("thirtyMinuteWarning")) {
            current.thirtyMinuteWarning =
                xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toInt() == 1;
        } else if (name == QLatin1String("fifteenMinuteWarning")) {
            current.fifteenMinuteWarning =
                xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toInt() == 1;
        } else if (name == QLatin1String("fiveMinuteWarning")) {
            current.fiveMinuteWarning =
                xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toInt() == 1;
        }
        // Any other element: its children are read on the next pass.
    }
    if (hasDateTime)
        records.append(current);
    return records;
}
