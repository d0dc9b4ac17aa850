#include "hud/map/playerdata.h"

#include <QIODevice>
#include <QXmlStreamReader>

playerData readPlayerData(QIODevice *device)
{
    playerData data;
    // Read on the GUI thread at every tracking tick, so never more than the cap.
    const QByteArray bytes = device->read(maxPlayerDataSize + 1);
    if (bytes.size() > maxPlayerDataSize) {
        data.usable = false;
        return data;
    }
    bool anyRead = false;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartDocument)
            continue;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("map_friendly")) {
            data.mapFriendly = reader.readElementText();
        } else if (name == QLatin1String("map_file")) {
            data.mapFile = reader.readElementText();
        } else if (name == QLatin1String("loc_x")) {
            data.x = reader.readElementText().toDouble();
        } else if (name == QLatin1String("loc_y")) {
            data.y = reader.readElementText().toDouble();
        } else if (name == QLatin1String("loc_z")) {
            data.z = reader.readElementText().toDouble();
        } else if (name == QLatin1String("orientation")) {
            data.orientation = reader.readElementText().toInt();
        } else {
            continue;
        }
        anyRead = true;
    }
    // The game rewrites the file while we read it: a document cut short, or one so broken
    // that none of the values came through, would switch to a blank map and lose the
    // unsaved points of the current one.
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError || (reader.hasError() && !anyRead))
        data.usable = false;
    reader.clear();
    return data;
}
