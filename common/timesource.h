#ifndef TIMESOURCE_H
#define TIMESOURCE_H

#include <QDate>
#include <QDateTime>

// The one place the program asks for the current date and time, so that tests can
// move the clock (change of day, countdowns, look-ahead) without sleeping.
namespace timeSource {

QDateTime now();
QDate today();

// Tests only: answer `fixed` from now on, or the real clock again when `fixed` is invalid.
void setNow(const QDateTime &fixed);

} // namespace timeSource

#endif
