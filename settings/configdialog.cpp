#include "settings/configdialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QRegExp>

#include "common/timesource.h"
#include "settings/settingsstore.h"
#include "ui_configdialog.h"

ConfigDialog::directoryChooser ConfigDialog::chooseDirectory =
    [](QWidget *parent, const QString &caption, const QString &startFolder, QFileDialog::Options options) {
        return QFileDialog::getExistingDirectory(parent, caption, startFolder, options);
    };

ConfigDialog::ConfigDialog(settingsStore *settings, QWidget *parent)
    : QDialog(parent), settings(settings), ui(new Ui_ConfigDialog)
{
    ui->setupUi(this);
    growToContents();

    fillCharacterNames(settings->APPDATAPATH);

    ui->txtDefaultSave->setText(settings->DEFAULTSAVEPATH);
    ui->txtMaxDisplay->setText(QString::number(settings->MAXDISPLAYLINES));
    ui->txtLinesToClear->setText(QString::number(settings->LINESTOCLEARWHENFULL));
    ui->chkStartOnTop->setChecked(settings->STARTALWAYSONTOP);
    ui->chkCurrentDay->setChecked(settings->PARSECURRENTDAY);
    ui->chkPastDay->setChecked(settings->PARSEPASTDAY);
    ui->chkSalesSound->setChecked(settings->SALESSOUND);
    ui->chkSalesPopup->setChecked(settings->SALESPOPUP);
    ui->spnSalesTime->setValue(settings->SALESTIME);
    ui->chkWhisperSound->setChecked(settings->WHISPERSOUND);
    ui->chkWhisperPopup->setChecked(settings->WHISPERPOPUP);
    ui->spnWhisperTime->setValue(settings->WHISPERTIME);
    ui->chkLogonLogoffSound->setChecked(settings->LOGONLOGOFFSOUND);
    ui->chkLogonLogoffPopup->setChecked(settings->LOGONLOGOFFPOPUP);
    ui->spnLogonLogoffTime->setValue(settings->LOGONLOGOFFTIME);
    ui->chkTrackPlayerOnStart->setChecked(settings->STARTTRACKPLAYER);
    ui->chkCriticalHits->setChecked(settings->SEPERATECRITICALHITS);
    ui->chkKillingBlow->setChecked(settings->SHOWKILLINGBLOWSKILL);
    ui->sldVolume->setValue(settings->VOLUME);
    ui->spnEventHours->setValue(settings->SHOWEVENTSINXHOURS);

    if (settings->PARSEPASTDAY) {
        // An invalid stored date is refused by the edit, which keeps its initial date.
        ui->dateStart->setDate(settings->PARSEPASTDAYBEGIN.date());
        ui->dateEnd->setDate(settings->PRASEPASTDAYEND.date());
    } else {
        ui->dateStart->setDate(timeSource::today());
        ui->dateEnd->setDate(timeSource::today());
        // Unchecked from the start, so no toggle disabled them.
        ui->dateStart->setEnabled(false);
        ui->dateEnd->setEnabled(false);
    }

    ui->cmbCharName->setCurrentIndex(characterRow(settings->CHARACTERNAME));
    ui->lblAppDataPath->setText(settings->APPDATAPATH);
}

ConfigDialog::~ConfigDialog()
{
    delete ui;
}

void ConfigDialog::growToContents()
{
    // The form caps some widgets below what their contents take at larger fonts: check boxes at
    // 50 px wide ("Popup" and "Sound"), the three notification groups at 50 px high, which
    // squeezes their boxes, labels and spin boxes. Only such a cap is raised, and only to the
    // widget's smallest size (its whole text for a button or a label); the rest of the form
    // stays as laid out.
    // A font from the application's style sheet reaches the widgets as they are polished.
    ensurePolished();
    // A layout counts a widget's smallest size up to its cap: a group's contents are raised
    // before the group, so that it takes them at their size.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget *widget = *it;
        QSize needed = widget->minimumSizeHint().expandedTo(widget->minimumSize());
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget))
            needed.setWidth(qMax(needed.width(), widget->sizeHint().width()));
        if (widget->maximumWidth() < needed.width())
            widget->setMaximumWidth(needed.width());
        if (widget->maximumHeight() < needed.height())
            widget->setMaximumHeight(needed.height());
    }
}

void ConfigDialog::fillCharacterNames(const QString &path)
{
    // The default sort is by name without regard to case, so the names come out in that order.
    const QDir chatLogs(path + "ChatLogs/");
    ui->cmbCharName->clear();

    QRegExp logName(QStringLiteral("SotAChatLog_(.*)_[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9].txt"),
                    Qt::CaseInsensitive);
    for (const QString &entry : chatLogs.entryList()) {
        if (logName.indexIn(entry) < 0)
            continue;
        const QString name = logName.cap(1);
        if (characterRow(name) < 0)
            ui->cmbCharName->addItem(name, name);
    }
}

int ConfigDialog::characterRow(const QString &name) const
{
    for (int row = 0; row < ui->cmbCharName->count(); ++row) {
        if (ui->cmbCharName->itemText(row) == name)
            return row;
    }
    return -1;
}

void ConfigDialog::on_buttonBox_accepted()
{
    settings->CHARACTERNAME = ui->cmbCharName->currentText();
    settings->DEFAULTSAVEPATH = ui->txtDefaultSave->text();
    settings->MAXDISPLAYLINES = ui->txtMaxDisplay->text().toInt();
    settings->LINESTOCLEARWHENFULL = ui->txtLinesToClear->text().toInt();
    settings->STARTALWAYSONTOP = ui->chkStartOnTop->isChecked();
    settings->PARSECURRENTDAY = ui->chkCurrentDay->isChecked();
    settings->PARSEPASTDAY = ui->chkPastDay->isChecked();
    settings->PARSEPASTDAYBEGIN = ui->dateStart->dateTime();
    settings->PRASEPASTDAYEND = ui->dateEnd->dateTime();
    settings->SALESSOUND = ui->chkSalesSound->isChecked();
    settings->SALESPOPUP = ui->chkSalesPopup->isChecked();
    settings->SALESTIME = ui->spnSalesTime->value();
    settings->WHISPERSOUND = ui->chkWhisperSound->isChecked();
    settings->WHISPERPOPUP = ui->chkWhisperPopup->isChecked();
    settings->WHISPERTIME = ui->spnWhisperTime->value();
    settings->LOGONLOGOFFSOUND = ui->chkLogonLogoffSound->isChecked();
    settings->LOGONLOGOFFPOPUP = ui->chkLogonLogoffPopup->isChecked();
    settings->LOGONLOGOFFTIME = ui->spnLogonLogoffTime->value();
    settings->STARTTRACKPLAYER = ui->chkTrackPlayerOnStart->isChecked();
    settings->SEPERATECRITICALHITS = ui->chkCriticalHits->isChecked();
    settings->SHOWKILLINGBLOWSKILL = ui->chkKillingBlow->isChecked();
    settings->VOLUME = ui->sldVolume->value();
    settings->SHOWEVENTSINXHOURS = ui->spnEventHours->value();

    // Only a folder chosen here counts as set, so an untouched default is not written back.
    if (ui->lblAppDataPath->text() != settings->APPDATAPATH) {
        settings->APPDATAPATH = ui->lblAppDataPath->text();
        settings->appDataPathSet = true;
    }

    settings->writeSettingsFile();
}

void ConfigDialog::on_chkPastDay_toggled(bool checked)
{
    ui->dateStart->setEnabled(checked);
    ui->dateEnd->setEnabled(checked);
}

void ConfigDialog::on_btnChangeAppDataPath_clicked()
{
    // Owned by this dialog, so the window manager keeps it above this stay-on-top dialog; a
    // parentless chooser opens underneath, covered, yet holding the keyboard.
    QString folder = chooseDirectory(this, tr("Find your Shroud of the Avatar Appdata Directory"),
                                     settings->APPDATAPATH, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;

    // Picking the "ChatLogs" folder itself means its parent, the game folder.
    const int chatLogs = folder.indexOf(QLatin1String("ChatLogs"));
    if (chatLogs >= 0)
        folder = folder.left(chatLogs);
    else
        folder += "/";

    ui->lblAppDataPath->setText(folder);
    fillCharacterNames(folder);

    const int row = characterRow(settings->CHARACTERNAME);
    if (row >= 0)
        ui->cmbCharName->setCurrentIndex(row);
}
