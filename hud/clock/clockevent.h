#ifndef CLOCKEVENT_H
#define CLOCKEVENT_H

#include <QDateTime>
#include <QString>

// One scheduled event or user timer. A duration below 1 marks an event read from a file.
struct clockEvent
{
    QString eventName = QStringLiteral("Unnamed Event");
    QString eventDescription = QStringLiteral("No Description");
    // As written in the file until listed; local time from then on.
    QDateTime eventDateTime;
    // Whole-hour UTC offset of the zone the file's time is written in.
    int eventTimeZone = 0;
    int duration = -1;
    int eventID = 0;
    bool fiveMinuteWarning = true;
    bool fifteenMinuteWarning = true;
    bool thirtyMinuteWarning = true;
    bool alarmPending = true;
};

#endif
