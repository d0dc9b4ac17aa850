#include "hud/clock/clockeventfile.h"

#include <QXmlStreamReader>

QList<clockEvent> readClockEvents(QIODevice *device)
{
    QList<clockEvent> records;
    clockEvent current;
    bool hasDateTime = false;

    QXmlStreamReader xml(device);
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
            current.eventName = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        } else if (name == QLatin1String("eventDescription")) {
            current.eventDescription = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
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
