// Routes arbitrary bytes through the main window as the follower hands them over: cut into
// lines by the follower's splitter, each line classified and routed into the lists, pop-ups
// and overlays. Build with -DTARNWICK_FUZZ=ON and clang.
#include <QtTest>

#include "log/chatline.h"
#include "logfixture.h"

#include <QApplication>
#include <QTextCodec>

#include <cstddef>
#include <cstdint>

static logFixture *fixture = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left to the end of the process with the window, as the program's own are: Qt's thread
    // storage would end a context the window's widgets still hold.
    new QApplication(*argc, *argv);
    // Every alert on, so that the pop-ups are reached too; few lines kept, so lists stay small.
    fixture = new logFixture("MAXDISPLAYLINES=[200]\nLINESTOCLEARWHENFULL=[50]\n"
                             "SALESPOPUP=[1]\nWHISPERPOPUP=[1]\nLOGONLOGOFFPOPUP=[1]\n");
    fixture->start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    chatLine::lineSplitter splitter(QTextCodec::codecForName("UTF-8"));
    QStringList lines = splitter.feed(bytes);
    lines += splitter.flush();
    // With the first byte odd, every line is dated as the game dates it, so that the markers
    // behind the date are reached without the fuzzer finding the stamp first.
    const bool dated = !bytes.isEmpty() && (bytes.at(0) & 1);
    for (const QString &line : qAsConst(lines))
        fixture->w().parseLine(dated ? QStringLiteral("[12/18/2026 10:00:00] ") + line : line);
    fixture->w().notifications().closeAll();
    return 0;
}
