#include "common/boundedline.h"

#include <QTextStream>

bool readBoundedLine(QTextStream &in, int limit, QString &line)
{
    line = in.readLine(limit + 1);
    if (line.size() <= limit)
        return true;
    // The stream splits a line after the given length; its last part is the shorter one.
    while (in.readLine(limit + 1).size() > limit) {
    }
    line.clear();
    return false;
}
