#ifndef BOUNDEDLINE_H
#define BOUNDEDLINE_H

#include <QString>

class QTextStream;

// Reads the next line of `in` into `line` and answers whether it is at most `limit`
// characters long. A longer line is read to its end in parts of at most `limit` + 1
// characters and handed back empty, so a file of one huge line neither fills memory
// nor reaches a pattern whose cost grows with the line.
bool readBoundedLine(QTextStream &in, int limit, QString &line);

#endif
