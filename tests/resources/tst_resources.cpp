/*
 * Checks the pictures and sounds the program ships with. The splash and the sounds are read from
 * the resource system, the icons from a folder fixed at build time. The sound tests rest on
 * readWav, which turns the raw bytes into a wavInfo: sounds checks its format and samples,
 * soundsDiffer compares its sample data between files, and soundsLoadInQt lets QSoundEffect judge
 * the same files.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTest>
#include <QtEndian>

#include <cstdlib>

#include "testsupport.h"

// Reads a RIFF/WAVE file the way a strict player would: the "fmt " and "data" chunks may come
// in any order after other chunks, and sizes must agree with the file.
struct wavInfo
{
    bool valid = false;
    // Says why the file was turned down; it is filled on each path that leaves valid false, so a
    // failing test can print it.
    QString problem;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int blockAlign = 0;
    int bits = 0;
    QByteArray data;
};

// Walks the chunks from byte 12 to the end and keeps what the fmt and data chunks hold. The first
// broken rule ends the walk with a problem text, and valid turns true only at the very end.
static wavInfo readWav(const QByteArray &file)
{
    wavInfo info;
    auto u32 = [&file](int at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    auto u16 = [&file](int at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") {
        info.problem = "not a RIFF/WAVE file";
        return info;
    }
    // The RIFF size leaves out its own 8 byte header, so a file of 1000 bytes must state 992.
    if (u32(4) != quint32(file.size() - 8)) {
        info.problem = "RIFF size does not match the file";
        return info;
    }
    bool haveFormat = false;
    int at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = u32(at + 4);
        // The sum is done in 64 bits, so a huge stated size fails here instead of wrapping round.
        // It also means the casts of size to int further down cannot overflow.
        if (at + 8 + qint64(size) > file.size()) {
            info.problem = "chunk " + QString::fromLatin1(id) + " runs past the end";
            return info;
        }
        // The fields read here fill 16 bytes. A shorter fmt chunk is passed over and ends up
        // reported as missing.
        if (id == "fmt " && size >= 16) {
            info.format = u16(at + 8);
            info.channels = u16(at + 10);
            info.sampleRate = int(u32(at + 12));
            info.byteRate = int(u32(at + 16));
            info.blockAlign = u16(at + 20);
            info.bits = u16(at + 22);
            haveFormat = true;
        } else if (id == "data") {
            info.data = file.mid(at + 8, int(size));
        }
        // RIFF pads a chunk of odd size with one byte that its size does not count: a size of 5
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + int(size) + int(size & 1);
    }
    if (!haveFormat || info.data.isNull()) {
        info.problem = "missing fmt or data chunk";
        return info;
    }
    info.valid = true;
    return info;
}

class tst_resources : public QObject
{
    Q_OBJECT

private slots:
    void splash();
    void sounds_data();
    void sounds();
    void soundsDiffer();
    // Qt Test pairs a test with its data function by name, so this forwards to the shared rows;
    // the rate column goes unread there.
    void soundsLoadInQt_data() { sounds_data(); }
    void soundsLoadInQt();
    void icons_data();
    void icons();
};

void tst_resources::splash()
{
    const QImage img(":/Splash.png");
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(380, 260));

    // A real picture, not a flat fill.
    QSet<QRgb> colours;
    // Every fourth pixel both ways gives 95 x 65 = 6175 samples, plenty to find more than 20
    // colours.
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            colours.insert(img.pixel(x, y));
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
}

void tst_resources::sounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rate");
    for (const char *name :
         {"wave.wav", "warning1.wav", "warning2.wav", "sale.wav", "message.wav", "logon.wav", "logoff.wav"})
        QTest::newRow(name) << QString(name) << 44100;
    QTest::newRow("clockAlarm.wav") << QString("clockAlarm.wav") << 48000;
}

void tst_resources::sounds()
{
    QFETCH(QString, name);
    QFETCH(int, rate);

    QFile f(":/" + name);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
    const wavInfo wav = readWav(f.readAll());
    QVERIFY2(wav.valid, qPrintable(wav.problem));
    QCOMPARE(wav.format, 1);
    QCOMPARE(wav.channels, 2);
    QCOMPARE(wav.bits, 16);
    QCOMPARE(wav.sampleRate, rate);
    QCOMPARE(wav.blockAlign, 4);
    // A frame is two channels of two bytes, so 44100 frames a second make 176400 bytes a second.
    QCOMPARE(wav.byteRate, rate * 4);
    QCOMPARE(wav.data.size() % 4, 0);

    const int frames = wav.data.size() / 4;
    const double seconds = double(frames) / rate;
    // The lower bound also guarantees at least one frame, which the reads of the first and last
    // sample below depend on.
    QVERIFY2(seconds >= 0.2 && seconds <= 1.0, qPrintable(QString::number(seconds)));

    // Both channels carry sound, and both ends are near silence so playback does not click.
    const auto *samples = reinterpret_cast<const uchar *>(wav.data.constData());
    // Samples are interleaved, left then right: frame 3 of channel 1 starts at byte 4 * 3 + 2 * 1
    // = 14.
    auto sample = [samples](int frame, int channel) {
        return int(qFromLittleEndian<qint16>(samples + 4 * frame + 2 * channel));
    };
    for (int channel = 0; channel < 2; ++channel) {
        int peak = 0;
        for (int i = 0; i < frames; ++i)
            peak = std::max(peak, std::abs(sample(i, channel)));
        QVERIFY2(peak > 32768 / 10, qPrintable(QString("channel %1 peak %2").arg(channel).arg(peak)));
        QVERIFY2(std::abs(sample(0, channel)) < 330, qPrintable(QString::number(sample(0, channel))));
        QVERIFY2(std::abs(sample(frames - 1, channel)) < 330,
                 qPrintable(QString::number(sample(frames - 1, channel))));
    }
}

void tst_resources::soundsDiffer()
{
    // Every event has its own sound: no two files may share their samples.
    QSet<QByteArray> seen;
    for (const char *name : {"wave.wav", "warning1.wav", "warning2.wav", "sale.wav", "message.wav",
                             "logon.wav", "logoff.wav", "clockAlarm.wav"}) {
        QFile f(QString(":/") + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Hashing the samples alone keeps a difference in the headers from hiding two equal
        // sounds.
        const QByteArray hash = QCryptographicHash::hash(readWav(f.readAll()).data, QCryptographicHash::Sha1);
        QVERIFY2(!seen.contains(hash), name);
        seen.insert(hash);
    }
}

void tst_resources::soundsLoadInQt()
{
    // A missing server fails the test, while a machine that is not expected to have one skips it.
    const soundServer sound = soundServerHere();
    QVERIFY2(sound != soundServer::missing, soundServerMissing().constData());
    if (sound == soundServer::notExpected)
        QSKIP("needs the sound server");
    QFETCH(QString, name);

    // The program hands the resource path to QSoundEffect as a local file.
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(":/" + name));
    // QSoundEffect loads in the background. Waiting for Error as well lets a bad file fail at the
    // comparison below at once, not after five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error,
                             5000);
    QCOMPARE(effect.status(), QSoundEffect::Ready);
}

void tst_resources::icons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparentCorner");
    for (const char *name : {"close.png", "pin.png", "unpin.png", "settings.png", "qmark.png"})
        QTest::newRow(name) << QString(name) << QSize(13, 15) << true;
    QTest::newRow("plus.png") << QString("plus.png") << QSize(15, 15) << true;
    QTest::newRow("minus.png") << QString("minus.png") << QSize(15, 15) << true;
    QTest::newRow("PlayerTracker.png") << QString("PlayerTracker.png") << QSize(64, 64) << true;
    QTest::newRow("Blank-background.png") << QString("Blank-background.png") << QSize(512, 512) << false;
}

void tst_resources::icons()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, transparentCorner);

    const QImage img(QStringLiteral(TARNWICK_RUN_DIR "/icons/") + name);
    QVERIFY2(!img.isNull(), qPrintable(name));
    QCOMPARE(img.size(), size);

    int opaque = 0;
    // Counts pixels that are more than about half opaque. An icon with a clear corner needs at
    // least one; the background needs all 512 x 512.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            opaque += qAlpha(img.pixel(x, y)) > 128;
    QVERIFY2(opaque > 0, "nothing drawn");
    if (transparentCorner)
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    else
        QCOMPARE(opaque, size.width() * size.height());
}

QTEST_MAIN(tst_resources)
#include "tst_resources.moc"
