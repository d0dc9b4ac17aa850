// Draws the splash image and the overlay icons and synthesises the sounds, so the build
// needs no binary assets.
//   tarnwick_assetgen resources DIR   Splash.png and the eight WAV files
//   tarnwick_assetgen icons DIR       the icons the overlays read from "icons/"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QtEndian>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "0.0.0"
#endif

namespace {

// ---------------------------------------------------------------- sound

// A mono signal in the range -1..1 at a given rate; written out as 16-bit stereo.
struct signal
{
    int rate;
    std::vector<double> samples;

    signal(int sampleRate, double seconds)
        : rate(sampleRate), samples(static_cast<size_t>(std::lround(sampleRate * seconds)), 0.0)
    {
    }
};

// One struck note: a few partials under a fast attack and an exponential decay, with a short
// release at its end so that a note cut off mid-signal does not click.
void addNote(signal &s, double freq, double start, double length, double amp, double decay,
             const std::vector<std::pair<double, double>> &partials)
{
    const double attack = 0.006;
    const double release = 0.02;
    const int first = static_cast<int>(start * s.rate);
    const int count = static_cast<int>(length * s.rate);
    for (int i = 0; i < count && first + i < static_cast<int>(s.samples.size()); ++i) {
        const double t = double(i) / s.rate;
        double env = std::exp(-t * decay);
        if (t < attack)
            env *= t / attack;
        if (length - t < release)
            env *= std::max(0.0, (length - t) / release);
        double v = 0.0;
        for (const auto &p : partials)
            v += p.second * std::sin(2.0 * M_PI * freq * p.first * t);
        s.samples[static_cast<size_t>(first + i)] += amp * env * v;
    }
}

const std::vector<std::pair<double, double>> bell = {{1.0, 1.0}, {2.0, 0.35}, {2.76, 0.18}, {4.07, 0.06}};
const std::vector<std::pair<double, double>> soft = {{1.0, 1.0}, {2.0, 0.12}, {3.0, 0.04}};
const std::vector<std::pair<double, double>> pure = {{1.0, 1.0}};

// Scales to a peak of about -3 dB and fades both ends.
void finish(signal &s)
{
    double peak = 0.0;
    for (double v : s.samples)
        peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0.0 ? 0.7 / peak : 0.0;
    const size_t fadeIn = static_cast<size_t>(0.004 * s.rate);
    const size_t fadeOut = static_cast<size_t>(0.015 * s.rate);
    const size_t n = s.samples.size();
    for (size_t i = 0; i < n; ++i) {
        double v = s.samples[i] * gain;
        if (i < fadeIn)
            v *= double(i) / fadeIn;
        if (n - 1 - i < fadeOut)
            v *= double(n - 1 - i) / fadeOut;
        s.samples[i] = v;
    }
}

bool writeWav(const QString &path, signal s)
{
    finish(s);
    const quint16 channels = 2;
    const quint16 bits = 16;
    const quint32 dataBytes = static_cast<quint32>(s.samples.size() * channels * bits / 8);

    QByteArray out;
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(channels);
    u32(static_cast<quint32>(s.rate));
    u32(static_cast<quint32>(s.rate) * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    out.append("data");
    u32(dataBytes);
    for (double v : s.samples) {
        const auto sample = static_cast<qint16>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        for (int c = 0; c < channels; ++c)
            u16(static_cast<quint16>(sample));
    }

    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size();
}

// Equal-tempered pitch from a MIDI note number.
double pitch(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The generator's list of sounds, numbered as the Credits box names them:
//  1 wave.wav        Rising major arpeggio     5 message.wav     Two-note chime
//  2 warning1.wav    Two calm blips            6 logon.wav       Rising tone pair
//  3 warning2.wav    Three quick blips         7 logoff.wav      Falling tone pair
//  4 sale.wav        Coin ring                 8 clockAlarm.wav  Two-tone call
bool writeSounds(const QDir &dir)
{
    const int cd = 44100;
    bool ok = true;

    { // A new wave: a bright rising major arpeggio.
        signal s(cd, 0.95);
        addNote(s, pitch(84), 0.00, 0.95, 0.6, 4.0, bell);
        addNote(s, pitch(88), 0.12, 0.83, 0.55, 4.0, bell);
        addNote(s, pitch(91), 0.24, 0.71, 0.55, 3.5, bell);
        ok &= writeWav(dir.filePath("wave.wav"), s);
    }
    { // Thirty seconds ahead: two calm blips.
        signal s(cd, 0.42);
        addNote(s, pitch(81), 0.00, 0.16, 0.6, 10.0, soft);
        addNote(s, pitch(81), 0.22, 0.18, 0.6, 10.0, soft);
        ok &= writeWav(dir.filePath("warning1.wav"), s);
    }
    { // Fifteen seconds ahead: three quicker, higher blips.
        signal s(cd, 0.48);
        for (int i = 0; i < 3; ++i)
            addNote(s, pitch(86), 0.15 * i, 0.12, 0.6, 14.0, soft);
        ok &= writeWav(dir.filePath("warning2.wav"), s);
    }
    { // A sale: a quick high coin ring.
        signal s(cd, 0.7);
        addNote(s, pitch(83), 0.00, 0.7, 0.5, 6.0, bell);
        addNote(s, pitch(88), 0.08, 0.62, 0.6, 5.0, bell);
        ok &= writeWav(dir.filePath("sale.wav"), s);
    }
    { // A whisper: a soft two-note chime.
        signal s(cd, 0.6);
        addNote(s, pitch(79), 0.00, 0.6, 0.55, 6.0, soft);
        addNote(s, pitch(86), 0.14, 0.46, 0.5, 6.0, soft);
        ok &= writeWav(dir.filePath("message.wav"), s);
    }
    { // Log-on rises, log-off falls: the same pair of tones in the other order.
        signal on(cd, 0.42);
        addNote(on, pitch(72), 0.00, 0.2, 0.6, 7.0, soft);
        addNote(on, pitch(79), 0.17, 0.25, 0.6, 7.0, soft);
        ok &= writeWav(dir.filePath("logon.wav"), on);

        signal off(cd, 0.42);
        addNote(off, pitch(79), 0.00, 0.2, 0.6, 7.0, soft);
        addNote(off, pitch(72), 0.17, 0.25, 0.6, 7.0, soft);
        ok &= writeWav(dir.filePath("logoff.wav"), off);
    }
    { // The clock alarm: a two-tone call, four times.
        signal s(48000, 0.96);
        for (int i = 0; i < 4; ++i) {
            addNote(s, 880.0, 0.24 * i, 0.11, 0.6, 3.0, pure);
            addNote(s, 660.0, 0.24 * i + 0.12, 0.11, 0.6, 3.0, pure);
        }
        ok &= writeWav(dir.filePath("clockAlarm.wav"), s);
    }
    return ok;
}

// ---------------------------------------------------------------- images

QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

bool save(const QImage &img, const QDir &dir, const QString &name)
{
    return img.save(dir.filePath(name), "PNG");
}

bool writeSplash(const QDir &dir)
{
    const int w = 380, h = 260;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Light at the top left, where the start-up messages appear in black.
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0.0, QColor(0xf6, 0xf1, 0xe4));
    bg.setColorAt(1.0, QColor(0xd4, 0xdf, 0xe8));
    p.fillRect(img.rect(), bg);

    // A compass rose behind the name.
    const QPointF centre(w / 2.0, 118);
    p.setPen(QPen(QColor(0x2c, 0x4a, 0x6b, 40), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 92, 92);
    p.drawEllipse(centre, 70, 70);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4.0;
        const double r = (i % 2 == 0) ? 100 : 78;
        QPainterPath ray;
        ray.moveTo(centre + QPointF(std::sin(a) * r, -std::cos(a) * r));
        ray.lineTo(centre + QPointF(std::sin(a + 0.25) * 22, -std::cos(a + 0.25) * 22));
        ray.lineTo(centre + QPointF(std::sin(a - 0.25) * 22, -std::cos(a - 0.25) * 22));
        ray.closeSubpath();
        p.fillPath(ray, QColor(0x2c, 0x4a, 0x6b, i % 2 == 0 ? 34 : 22));
    }

    QFont nameFont(QStringLiteral("DejaVu Serif"));
    nameFont.setPixelSize(54);
    nameFont.setBold(true);
    p.setFont(nameFont);
    const QRectF nameRect(0, 70, w, 80);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(nameRect.translated(1.5, 1.5), Qt::AlignCenter, QStringLiteral("Tarnwick"));
    p.setPen(QColor(0x1f, 0x35, 0x4f));
    p.drawText(nameRect, Qt::AlignCenter, QStringLiteral("Tarnwick"));

    p.setPen(QPen(QColor(0x8a, 0x6d, 0x3b), 1.2));
    p.drawLine(QPointF(110, 162), QPointF(w - 110, 162));

    QFont subFont(QStringLiteral("DejaVu Sans"));
    subFont.setPixelSize(14);
    p.setFont(subFont);
    p.setPen(QColor(0x3c, 0x4f, 0x63));
    p.drawText(QRectF(0, 170, w, 22), Qt::AlignCenter, QStringLiteral("Chat log companion"));

    QFont versionFont(QStringLiteral("DejaVu Sans"));
    versionFont.setPixelSize(12);
    p.setFont(versionFont);
    p.setPen(QColor(0x5a, 0x66, 0x73));
    p.drawText(QRectF(0, h - 34, w - 14, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Version " TARNWICK_VERSION));

    p.setPen(QPen(QColor(0x2c, 0x4a, 0x6b, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    p.end();
    return save(img, dir, "Splash.png");
}

// Title-button glyphs: light strokes over a dark halo, legible on dark and light title bars.
QImage glyph(int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img = transparentImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();

    // The halo: every opaque pixel's neighbours darkened where still transparent.
    QImage halo = transparentImage(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int a = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h)
                        a = std::max(a, qAlpha(img.pixel(nx, ny)));
                }
            halo.setPixel(x, y, qPremultiply(qRgba(0x20, 0x20, 0x24, a * 3 / 4)));
        }
    }
    QPainter hp(&halo);
    hp.drawImage(0, 0, img);
    hp.end();
    return halo;
}

const QColor glyphColour(0xee, 0xee, 0xf0);

QPen glyphPen(double width)
{
    return QPen(glyphColour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage closeIcon()
{
    return glyph(13, 15, [](QPainter &p) {
        p.setPen(glyphPen(1.8));
        p.drawLine(QPointF(3.5, 4.5), QPointF(9.5, 10.5));
        p.drawLine(QPointF(9.5, 4.5), QPointF(3.5, 10.5));
    });
}

// A push pin; upright when pinned, tilted with a loose point when not.
QImage pinIcon(bool pinned)
{
    return glyph(13, 15, [pinned](QPainter &p) {
        if (!pinned) {
            p.translate(6.5, 7.5);
            p.rotate(40);
            p.translate(-6.5, -7.5);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(glyphColour);
        p.drawRoundedRect(QRectF(4, 2, 5, 2), 0.8, 0.8); // head
        p.drawRect(QRectF(5, 4, 3, 4));                  // body
        p.drawRoundedRect(QRectF(2.5, 7.5, 8, 1.8), 0.8, 0.8);
        p.setPen(glyphPen(1.2));
        p.drawLine(QPointF(6.5, 9.5), QPointF(6.5, 13.0)); // point
    });
}

QImage settingsIcon()
{
    return glyph(13, 15, [](QPainter &p) {
        const QPointF c(6.5, 7.5);
        QPainterPath gear;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i) {
            const double a0 = i * M_PI / teeth;
            const double a1 = (i + 1) * M_PI / teeth;
            const double r = (i % 2 == 0) ? 5.4 : 4.1;
            const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
            const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
            if (i == 0)
                gear.moveTo(p0);
            else
                gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        gear.addEllipse(c, 1.7, 1.7);
        gear.setFillRule(Qt::OddEvenFill);
        p.fillPath(gear, glyphColour);
    });
}

QImage qmarkIcon()
{
    return glyph(13, 15, [](QPainter &p) {
        p.setPen(glyphPen(1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6.5, 7.5), 5.3, 5.3);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(glyphColour);
        p.drawText(QRectF(0, 1, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
    });
}

// Zoom buttons: a sign on a small rounded plate, drawn opaque so it reads over any map.
QImage zoomIcon(bool plus)
{
    QImage img = transparentImage(15, 15);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plate(0, 0, 0, 15);
    plate.setColorAt(0, QColor(0x4a, 0x55, 0x62));
    plate.setColorAt(1, QColor(0x2b, 0x32, 0x3b));
    p.setPen(QPen(QColor(0x16, 0x1a, 0x1f), 1));
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(0.5, 0.5, 14, 14), 3, 3);
    p.setPen(QPen(glyphColour, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(3.5, 7.5), QPointF(11.5, 7.5));
    if (plus)
        p.drawLine(QPointF(7.5, 3.5), QPointF(7.5, 11.5));
    p.end();
    return img;
}

// The player's dot: drawn a tenth of its size on the map, so bold colours and a white ring.
QImage trackerIcon()
{
    QImage img = transparentImage(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(c, 31, 31);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 28, 28);
    QRadialGradient fill(c - QPointF(6, 6), 26);
    fill.setColorAt(0, QColor(0xff, 0x8a, 0x5c));
    fill.setColorAt(1, QColor(0xd8, 0x2b, 0x1e));
    p.setBrush(fill);
    p.drawEllipse(c, 21, 21);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 6, 6);
    p.end();
    return img;
}

QImage blankBackground()
{
    const int size = 512;
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(0xc9, 0xc4, 0xb6));
    QPainter p(&img);
    for (int i = 0; i <= size; i += 32) {
        p.setPen(QColor(0xb8, 0xb3, 0xa5, i % 128 == 0 ? 255 : 150));
        p.drawLine(i, 0, i, size);
        p.drawLine(0, i, size, i);
    }
    p.end();
    return img;
}

bool writeIcons(const QDir &dir)
{
    bool ok = true;
    ok &= save(closeIcon(), dir, "close.png");
    ok &= save(pinIcon(true), dir, "pin.png");
    ok &= save(pinIcon(false), dir, "unpin.png");
    ok &= save(settingsIcon(), dir, "settings.png");
    ok &= save(qmarkIcon(), dir, "qmark.png");
    ok &= save(zoomIcon(true), dir, "plus.png");
    ok &= save(zoomIcon(false), dir, "minus.png");
    ok &= save(trackerIcon(), dir, "PlayerTracker.png");
    ok &= save(blankBackground(), dir, "Blank-background.png");
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application, but no display is needed to draw into images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != "resources" && args[1] != "icons")) {
        err << "usage: tarnwick_assetgen resources|icons DIR" << Qt::endl;
        return 2;
    }
    QDir dir(args[2]);
    if (!dir.mkpath(".")) {
        err << "cannot make " << args[2] << Qt::endl;
        return 1;
    }
    const bool ok = args[1] == "resources" ? writeSplash(dir) && writeSounds(dir) : writeIcons(dir);
    if (!ok) {
        err << "cannot write the assets into " << args[2] << Qt::endl;
        return 1;
    }
    return 0;
}
