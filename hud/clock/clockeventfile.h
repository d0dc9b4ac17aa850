#ifndef CLOCKEVENTFILE_H
#define CLOCKEVENTFILE_H

#include "hud/clock/clockevent.h"

#include <QList>

class QIODevice;

// Reads the records of one event file, in the order they end. Elements count by name
// wherever they stand; reading stops quietly at the first XML error, keeping what came
// before. Only records that received an "eventDateTime" are returned. At most 16 MiB are
// read, and names and descriptions are cut to what a real file holds.
QList<clockEvent> readClockEvents(QIODevice *device);

#endif
