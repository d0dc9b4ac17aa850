/*
 * Turns a number of seconds into a countdown label and typed colon-separated text back into
 * seconds; neither function keeps state.
 */
#include "hud/clock/clocktext.h"

#include <limits>

QString countdownText(const QString &name, int seconds)
{
    // Parts are not zero-padded, and division truncates toward zero, so each nonzero part carries
    // the sign: 3661 gives 1:1:1, -3661 gives -1:-1:-1.
    return name + QLatin1Char('(') + QString::number(seconds / 3600) + QLatin1Char(':') +
           QString::number((seconds / 60) % 60) + QLatin1Char(':') + QString::number(seconds % 60) +
           QLatin1Char(')');
}

int timerAmountSeconds(const QString &amount)
{
    // Splitting from the right makes the last part seconds however many parts precede it.
    const int last = amount.lastIndexOf(QLatin1Char(':'));
    if (last < 0)
        return amount.toInt();

    const qint64 seconds = amount.mid(last + 1).toInt();
    const QString left = amount.left(last);
    const int second = left.lastIndexOf(QLatin1Char(':'));
    qint64 total;
    if (second < 0) {
        // Parts may exceed 59: "90:00" gives 5400.
        total = qint64(left.toInt()) * 60 + seconds;
    } else {
        // With three or more colons the hour part keeps a colon and reads as 0.
        total =
            qint64(left.left(second).toInt()) * 3600 + qint64(left.mid(second + 1).toInt()) * 60 + seconds;
    }
    if (total > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (total < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(total);
}
