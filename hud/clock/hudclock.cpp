#include "hud/clock/hudclock.h"

#include "common/timesource.h"
#include "hud/clock/clockeventfile.h"
#include "hud/clock/clocktext.h"
#include "notify/notificationmanager.h"
#include "settings/settingsstore.h"
#include "ui_hudclock.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRegExp>
#include <QSoundEffect>
#include <QTimeZone>
#include <QUrl>

namespace {

const char *const warningTitles[] = {QT_TRANSLATE_NOOP("hudClock", "5 minute warning"),
                                     QT_TRANSLATE_NOOP("hudClock", "15 minute warning"),
                                     QT_TRANSLATE_NOOP("hudClock", "30 minute warning")};
const char *const warningTexts[] = {QT_TRANSLATE_NOOP("hudClock", " is occuring in 5 minutes"),
                                    QT_TRANSLATE_NOOP("hudClock", " is occuring in 15 minutes"),
                                    QT_TRANSLATE_NOOP("hudClock", " is occuring in 30 minutes")};
const char *const warningStyles[] = {
    "QLabel { background-color : rgba(31,31,31,0.5); color : red; border: 1px solid rgb(214,171,83); }",
    "QLabel { background-color : rgba(31,31,31,0.5); color : yellow; border: 1px solid rgb(214,171,83); }",
    "QLabel { background-color : rgba(31,31,31,0.5); color : green; border: 1px solid rgb(214,171,83); }"};

QString eventsFolder()
{
    return QDir::currentPath() + QStringLiteral("/events/");
}

} // namespace

hudClock::hudClock(QWidget *parent, settingsStore *settings, notificationManager *notifications)
    : hudWindow(parent), eventCounter(0), seeThrough(false), ui(new Ui_hudClock), clockTimerId(0),
      localUtcOffset(0), settings(settings), alarmSound(nullptr), notifications(nullptr)
{
    showCloseButton = false;

    ui->setupUi(this);
    ui->lblClock->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0)"));
    // Clear where no compositor shows it, the clock's black text would stand on black.
    setSeeThrough(seeThroughShows());

    // Runs whether shown or hidden, so warnings and alarms go on behind a minimised window.
    clockTimerId = startTimer(1000, Qt::CoarseTimer);
    locale = QLocale::system();

    removeButtonGroup.setObjectName(QStringLiteral("removeButtonGroup"));
    plusButtonGroup.setObjectName(QStringLiteral("plusButtonGroup"));
    infoButtonGroup.setObjectName(QStringLiteral("infoButtonGroup"));
    connect(&removeButtonGroup, &QButtonGroup::idClicked, this, &hudClock::removeButtonGroupClicked);
    connect(&plusButtonGroup, &QButtonGroup::idClicked, this, &hudClock::plusButtonGroupClicked);
    connect(&infoButtonGroup, &QButtonGroup::idClicked, this, &hudClock::infoButtonGroupClicked);

    ui->gridLayout->setColumnMinimumWidth(0, 25);
    ui->gridLayout->setColumnMinimumWidth(1, 10);
    ui->gridLayout->setColumnMinimumWidth(2, 10);
    // The title buttons float over the clock's row, right of the clock: the two button columns
    // there together hold their room, or the clock's text would run under them.
    ui->gridLayout->addWidget(makeTitleButtonRoom(this), 0, 1, 1, 2);

    lastTimerName = QStringLiteral("Timer");
    lastTimerAmount = QStringLiteral("5:00");

    alarmSound = new QSoundEffect();
    alarmSound->setSource(QUrl::fromLocalFile(QStringLiteral(":/clockAlarm.wav")));

    // Whole hours, truncated toward zero; fixed for the run.
    const QDateTime now = timeSource::now();
    localUtcOffset = now.timeZone().offsetFromUtc(now) / 3600;

    this->notifications = notifications;
    loadEvents();
}

hudClock::~hudClock()
{
    delete alarmSound;
}

void hudClock::setVisible(bool visible)
{
    if (compositorChanged(visible, seeThrough))
        setSeeThrough(!seeThrough);
    hudWindow::setVisible(visible);
}

void hudClock::setSeeThrough(bool on)
{
    seeThrough = on;
    // The widgets in its window, which an application style sheet would fill otherwise;
    // everything there is a direct child. Not the menu and prompts: windows of their own with
    // the overlay as parent, which would then draw black behind black text. The overlay itself
    // only where it shows through; otherwise it keeps its palette's or the application's
    // background.
    setStyleSheet(on ? QStringLiteral("hudClock, hudClock > *:!window { background-color: rgba(0,0,0,0) }")
                     : QStringLiteral("hudClock > *:!window { background-color: rgba(0,0,0,0) }"));
    setAttribute(Qt::WA_NoSystemBackground, on);
    setAttribute(Qt::WA_TranslucentBackground, on);
}

void hudClock::setAlarmVolume(float volume)
{
    alarmSound->setVolume(volume);
}

void hudClock::addEvent(clockEvent event)
{
    // File times are written in their own zone; timers are already local.
    if (event.duration < 1 && event.eventTimeZone != localUtcOffset)
        event.eventDateTime =
            event.eventDateTime.addSecs((qint64(localUtcOffset) - event.eventTimeZone) * 3600);

    const qint64 secondsToGo = timeSource::now().secsTo(event.eventDateTime);
    if (secondsToGo < 0 || secondsToGo > qint64(settings->SHOWEVENTSINXHOURS) * 3600)
        return;

    const int row = ui->gridLayout->rowCount();
    auto *label = new QLabel(this);
    label->setAlignment(Qt::AlignHCenter);
    // The warnings and the info box then name the event as its row does.
    event.eventName = nameWithinDesktop(event.eventName, label);
    event.eventID = ++eventCounter;
    events.append(event);
    label->setText(countdownText(event.eventName, int(secondsToGo)));
    eventLabels.append(label);
    ui->gridLayout->addWidget(label, row, 0);

    QPushButton *removeButton = makeRowButton(QStringLiteral("close.png"));
    ui->gridLayout->addWidget(removeButton, row, 1);
    removeButtonGroup.addButton(removeButton, event.eventID);

    if (event.duration < 1) {
        QPushButton *infoButton = makeRowButton(QStringLiteral("qmark.png"));
        ui->gridLayout->addWidget(infoButton, row, 2);
        infoButtonGroup.addButton(infoButton, event.eventID);
    } else {
        QPushButton *plusButton = makeRowButton(QStringLiteral("plus.png"));
        ui->gridLayout->addWidget(plusButton, row, 2);
        plusButtonGroup.addButton(plusButton, event.eventID);
    }

    adjustSize();
}

QString hudClock::nameWithinDesktop(const QString &name, QLabel *label) const
{
    // The label's own font, style sheet included, is known once it is polished.
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    // Room for a countdown of five-digit hours and the two button columns, which the spacers
    // above the buttons make the wider.
    const int reserved = metrics.horizontalAdvance(countdownText(QString(), -359999999)) +
                         ui->lblSpacer1->minimumWidth() + ui->lblSpacer2->minimumWidth();
    const int desktop = sizeWithinDesktop(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX).width();
    return metrics.elidedText(name, Qt::ElideRight, qMax(0, desktop - reserved));
}

void hudClock::addTimer(QString name, int seconds)
{
    // A negative length would pass for a file event and be moved by the local offset, which
    // east of UTC can bring it back into the look-ahead.
    if (seconds < 0)
        return;
    clockEvent timer;
    timer.eventName = name;
    timer.duration = seconds;
    timer.eventDateTime = timeSource::now().addSecs(seconds);
    addEvent(timer);
}

QPushButton *hudClock::makeRowButton(const QString &image)
{
    auto *button = new QPushButton(this);
    button->setStyleSheet(QStringLiteral("border:0px;"));
    const QPixmap pixmap(QDir::currentPath() + QStringLiteral("/icons/") + image);
    button->setFixedSize(13, 15);
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
    return button;
}

void hudClock::timerEvent(QTimerEvent *)
{
    const QDateTime now = timeSource::now();
    ui->lblClock->setText(now.toString(locale.timeFormat(QLocale::LongFormat)));

    for (int i = 0; i < events.size(); ++i) {
        clockEvent &event = events[i];
        const int secondsToGo = int(now.secsTo(event.eventDateTime));

        if (secondsToGo <= 0 && event.alarmPending) {
            alarmSound->play();
            event.alarmPending = false;
        }

        // The nearest warning due first; one whose flag is off passes on to the next longer one.
        int first = 3;
        if (secondsToGo <= 299)
            first = 0;
        else if (secondsToGo <= 899)
            first = 1;
        else if (secondsToGo <= 1799)
            first = 2;
        const bool pending[] = {event.fiveMinuteWarning, event.fifteenMinuteWarning,
                                event.thirtyMinuteWarning};
        for (int w = first; w < 3; ++w) {
            if (pending[w]) {
                raiseWarning(i, w);
                break;
            }
        }

        eventLabels[i]->setText(countdownText(event.eventName, secondsToGo));
    }
}

void hudClock::raiseWarning(int index, int warning)
{
    clockEvent &event = events[index];
    notifications->notify(tr(warningTitles[warning]), event.eventName + tr(warningTexts[warning]), 10);
    eventLabels[index]->setStyleSheet(QString::fromLatin1(warningStyles[warning]));

    // A nearer warning makes the longer ones moot.
    event.thirtyMinuteWarning = false;
    if (warning <= 1)
        event.fifteenMinuteWarning = false;
    if (warning == 0)
        event.fiveMinuteWarning = false;
}

void hudClock::showSettings(QPoint pos)
{
    QMenu menu(this);
    QAction *addTimerAction = menu.addAction(tr("Add Timer"));
    connect(addTimerAction, &QAction::triggered, this, &hudClock::addTimerActionClicked);
    menu.exec(pos);
}

void hudClock::addTimerActionClicked()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("QInputDialog::getText()"), tr("Timer Name:"),
                                               QLineEdit::Normal, lastTimerName, &ok);
    if (!ok || name.isEmpty())
        return;
    lastTimerName = name;

    const QString amount = QInputDialog::getText(
        this, tr("QInputDialog::getText()"),
        tr("Timer Amount\n\nFormat: hh:mm:ss,\n\r min is 15:00\n\x02 hours 15.5is 2:15:30"),
        QLineEdit::Normal, lastTimerAmount, &ok);
    if (!ok || amount.isEmpty())
        return;
    lastTimerAmount = amount;

    addTimer(name, timerAmountSeconds(amount));
}

void hudClock::plusButtonGroupClicked(int eventID)
{
    for (clockEvent &event : events) {
        if (event.eventID != eventID)
            continue;
        if (event.duration < 1)
            return;
        event.eventDateTime = timeSource::now().addSecs(event.duration);
        event.alarmPending = true;
        event.fiveMinuteWarning = true;
        event.fifteenMinuteWarning = true;
        event.thirtyMinuteWarning = true;
        return;
    }
}

void hudClock::removeButtonGroupClicked(int eventID)
{
    int index = -1;
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i).eventID == eventID) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;

    delete eventLabels.takeAt(index);

    // The clicked button is still inside its own signal, so both go through deleteLater.
    QButtonGroup &otherGroup = events.at(index).duration < 1 ? infoButtonGroup : plusButtonGroup;
    for (QButtonGroup *group : {&removeButtonGroup, &otherGroup}) {
        if (QAbstractButton *button = group->button(eventID)) {
            group->removeButton(button);
            button->hide();
            button->deleteLater();
        }
    }

    events.removeAt(index);
    adjustSize();
}

void hudClock::infoButtonGroupClicked(int eventID)
{
    for (const clockEvent &event : qAsConst(events)) {
        if (event.eventID != eventID)
            continue;
        const QString text = tr("Event:  ") + event.eventName + QLatin1Char('\n') + tr("Description: ") +
                             event.eventDescription + QStringLiteral("\n\n") + tr("Time: ") +
                             event.eventDateTime.toString(locale.dateTimeFormat(QLocale::LongFormat)) +
                             QLatin1Char('\n');

        QMessageBox box(QMessageBox::NoIcon, tr("Event Information"), text, QMessageBox::Ok, nullptr,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (windowFlags() & Qt::WindowStaysOnTopHint)
            box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        box.exec();
        return;
    }
}

void hudClock::loadEvents()
{
    const QDir folder(eventsFolder());
    const QRegExp xmlName(QStringLiteral("(.*).xml"), Qt::CaseInsensitive);
    for (int i = 0; i < int(folder.count()); ++i) {
        if (xmlName.indexIn(folder[i]) >= 0)
            loadEventFile(folder[i]);
    }
}

void hudClock::loadEventFile(QString fileName)
{
    QFile file(eventsFolder() + fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QList<clockEvent> records = readClockEvents(&file);
    for (const clockEvent &record : records)
        addEvent(record);
    file.close();
}
