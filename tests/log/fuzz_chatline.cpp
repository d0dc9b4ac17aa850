// Feeds arbitrary bytes to the chat line helpers: the line splitter in pieces, then each
// line through the date/body split, the marker tests and the field cuts.
// Build with -DTARNWICK_FUZZ=ON and clang.
#include "log/chatline.h"

#include <QTextCodec>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    chatLine::lineSplitter splitter(QTextCodec::codecForName("UTF-8"));

    // The first byte picks where the reads are cut, as a file grows under the follower.
    const int step = bytes.isEmpty() ? 1 : 1 + uchar(bytes.at(0)) % 64;
    QStringList lines;
    for (int from = 0; from < bytes.size(); from += step)
        lines += splitter.feed(bytes.mid(from, step));
    lines += splitter.flush();

    for (const QString &line : lines) {
        const chatLine::parts parts = chatLine::split(line);
        if (parts.dated && parts.dateText.size() >= 30)
            __builtin_trap();
        chatLine::parseDate(parts.dateText);
        const chatLine::route route = chatLine::classify(parts.body);
        if (route == chatLine::route::location)
            chatLine::enteredLocation(parts.body);
        chatLine::slainName(parts.body);
        chatLine::isWhisperTo(parts.body, line.left(8));
        const chatLine::salvage salvage = chatLine::parseSalvage(line);
        if (salvage.item.size() > line.size() || salvage.material.size() > line.size())
            __builtin_trap();
        salvage.amountText.toInt();
    }
    return 0;
}
