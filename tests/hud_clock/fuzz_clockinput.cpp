// Feeds arbitrary bytes to the event file reader and to the timer amount reader.
#include "hud/clock/clockeventfile.h"
#include "hud/clock/clocktext.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    for (const clockEvent &event : readClockEvents(&buffer))
        countdownText(event.eventName, event.eventTimeZone);

    const int seconds = timerAmountSeconds(QString::fromUtf8(bytes));
    countdownText(QString(), seconds);
    return 0;
}
