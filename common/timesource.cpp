/*
 * Serves date and time from the system clock unless a valid override is set.
 */
#include "common/timesource.h"

namespace {
QDateTime fixedNow;
}

namespace timeSource {

QDateTime now()
{
    // A fixed time stands still until the next setNow().
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setNow(const QDateTime &fixed)
{
    fixedNow = fixed;
}

} // namespace timeSource
