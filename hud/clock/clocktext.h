#ifndef CLOCKTEXT_H
#define CLOCKTEXT_H

#include <QString>

// "name(h:m:s)" for s seconds to go; negative once the time has passed, hours not folded into days.
QString countdownText(const QString &name, int seconds);

// Seconds of a typed timer amount: "s", "m:s" or "h:m:s", each part a base-10 number or 0.
// The sum saturates at the int range, so an absurd amount cannot overflow.
int timerAmountSeconds(const QString &amount);

#endif
