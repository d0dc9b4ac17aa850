// The clock's timer menu and both timer prompts on the X server, opened and answered with
// real input: each is drawn on an opaque background in its palette, with readable text.

#include "hud/clock/hudclock.h"
#include "notify/notificationmanager.h"
#include "settings/settingsstore.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QX11Info>

namespace {

QRect globalRect(const QWidget *widget, QRect local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

QRect globalRect(const QWidget *widget)
{
    return globalRect(widget, widget->rect());
}

// What a grab of one part of a window showed, and the colours it should have shown.
struct part
{
    QString what;
    QImage shown;
    QColor background; // from the palette
    QColor text;
};

} // namespace

class tst_clockprompts_x11 : public QObject
{
    Q_OBJECT

private slots:
    void menuAndPromptsReadable_data();
    void menuAndPromptsReadable();
};

void tst_clockprompts_x11::menuAndPromptsReadable_data()
{
    QTest::addColumn<QString>("sheet");      // the application's, as read from "style.css"
    QTest::addColumn<QColor>("sheetColour"); // the background it gives every widget, if any

    QTest::newRow("no style.css") << QString() << QColor();
    QTest::newRow("style.css colours QWidget")
        << QStringLiteral("QWidget { background-color: rgb(200,200,255); }") << QColor(200, 200, 255);
}

void tst_clockprompts_x11::menuAndPromptsReadable()
{
    XTEST_REQUIRE_X11();
    QFETCH(QString, sheet);
    QFETCH(QColor, sheetColour);
    qApp->setStyleSheet(sheet);
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    const QString shot = sheet.isEmpty() ? QString() : QStringLiteral("-stylecss");
    workingFolder folder;
    folder.copyIcons();
    settingsStore settings;
    notificationManager notifications;
    hudClock clock(nullptr, &settings, &notifications);
    clock.move(300, 300);
    QVERIFY(xtest::showAndWait(&clock));
    auto *settingsButton = clock.findChild<QPushButton *>("settingsButton");
    QVERIFY(settingsButton && settingsButton->isVisible());

    QList<part> parts;
    QStringList labels;
    int stage = 0; // 0 the menu, 1 the name prompt, 2 the amount prompt, 3 done
    bool busy = false;
    QPointer<QInputDialog> answered;
    const auto keep = [&](const QString &what, QWidget *widget, QRect local, QPalette::ColorRole background,
                          QPalette::ColorRole text) {
        const QImage shown = xtest::grab(globalRect(widget, local));
        // The colours the style gives such a widget, whatever the clock's style sheet made of
        // its own palette; the application's sheet, when it sets one, gives the background.
        const QPalette palette = QApplication::palette(widget);
        parts << part{what, shown, sheetColour.isValid() ? sheetColour : palette.color(background),
                      palette.color(text)};
    };

    // The menu and the prompts run event loops of their own; this answers them from inside.
    QTimer driver;
    QElapsedTimer clockTime;
    clockTime.start();
    connect(&driver, &QTimer::timeout, [&] {
        if (busy)
            return;
        // A step that never comes fails the test instead of leaving it waiting in a prompt.
        if (clockTime.elapsed() > 30000) {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                open->reject();
            return;
        }
        busy = true;
        if (stage == 0) {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                xtest::settle(300);
                xtest::keepShot(xtest::grab(globalRect(menu)), "clock-menu" + shot);
                QAction *add = menu->actions().value(0);
                keep("menu", menu, menu->rect(), QPalette::Window, QPalette::WindowText);
                keep("\"Add Timer\"", menu, menu->actionGeometry(add), QPalette::Window,
                     QPalette::WindowText);
                stage = 1;
                // From a timer of its own: the prompt it opens runs inside the click.
                const QPoint at = globalRect(menu, menu->actionGeometry(add)).center();
                QTimer::singleShot(0, [at] { xtest::click(at); });
            }
        } else if (stage <= 2) {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            // Each prompt once: the next is another dialog, after this one is gone.
            if (dialog && dialog->isVisible() && dialog != answered) {
                answered = dialog;
                xtest::settle(300);
                const QString name = stage == 1 ? "name" : "amount";
                xtest::keepShot(xtest::grab(globalRect(dialog)), "clock-prompt-" + name + shot);
                keep(name + " prompt", dialog, dialog->rect(), QPalette::Window, QPalette::WindowText);
                auto *label = dialog->findChild<QLabel *>();
                labels << label->text();
                keep(name + " label", label, label->contentsRect(), QPalette::Window, QPalette::WindowText);
                auto *box = dialog->findChild<QDialogButtonBox *>();
                for (QAbstractButton *button : box->buttons())
                    keep(name + " " + button->text(), button, button->rect(), QPalette::Button,
                         QPalette::ButtonText);
                // Typed as a user would, into the field that has the keyboard.
                const QString answer = stage == 1 ? "Tea" : "10:00";
                ++stage;
                QTimer::singleShot(0, [answer] {
                    xtest::key("ctrl+a");
                    xtest::type(answer);
                    xtest::key("Return");
                });
            }
        }
        busy = false;
    });
    driver.start(50);
    xtest::click(globalRect(settingsButton).center());
    QTRY_COMPARE_WITH_TIMEOUT(stage, 3, 40000);
    driver.stop();

    QCOMPARE(labels,
             (QStringList{"Timer Name:", "Timer Amount\n\nFormat: hh:mm:ss,\n\r min is 15:00\n\x02 hours "
                                         "15.5is 2:15:30"}));
    // The menu, each prompt, their labels and both buttons of each.
    QCOMPARE(parts.size(), 2 + 2 * 4);
    for (const part &p : qAsConst(parts)) {
        const int background = xtest::medianLightness(p.shown);
        const QString about = QString("%1: background lightness %2, palette %3, text %4")
                                  .arg(p.what)
                                  .arg(background)
                                  .arg(p.background.lightness())
                                  .arg(p.text.lightness());
        // Opaque and in its palette's colour, not the black of a cleared window.
        QVERIFY2(qAbs(background - p.background.lightness()) <= 24, qPrintable(about));
        QVERIFY2(qAbs(p.text.lightness() - background) >= 100, qPrintable(about + " (no contrast)"));
        // Text is drawn: pixels of the text colour stand on it.
        if (!p.what.endsWith("menu") && !p.what.endsWith("prompt"))
            QVERIFY2(xtest::countNear(p.shown, p.text, 60) >= 15, qPrintable(about + " (no text)"));
    }

    // The answers made a timer row.
    bool listed = false;
    for (const QLabel *label : clock.findChildren<QLabel *>())
        listed = listed || label->text().startsWith("Tea(");
    QVERIFY(listed);

    // The overlay itself stays see-through around its clock, row text and buttons. Where no
    // compositor runs, its window has an opaque background instead; what stands on it still
    // fills nothing.
    xtest::settle();
    QImage drawn(clock.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    clock.render(&drawn, QPoint(), QRegion(),
                 QX11Info::isCompositingManagerRunning()
                     ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                     : QWidget::DrawChildren);
    xtest::keepShot(drawn, "clock-rendered" + shot);
    int clear = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            clear += qAlpha(drawn.pixel(x, y)) == 0;
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    QVERIFY2(clear > drawn.width() * drawn.height() / 3,
             qPrintable(QString("%1 of %2 pixels clear").arg(clear).arg(drawn.width() * drawn.height())));
}

QTEST_MAIN(tst_clockprompts_x11)
#include "tst_clockprompts_x11.moc"
