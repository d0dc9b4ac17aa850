#ifndef CONFIGDIALOG_H
#define CONFIGDIALOG_H

#include <QDialog>
#include <QFileDialog>
#include <QString>

#include <functional>

class settingsStore;
class Ui_ConfigDialog;

// Edits a settingsStore through widgets: loads every field on opening, OK copies them back
// and writes "settings.cfg", Cancel leaves the store as it was.
class ConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConfigDialog(settingsStore *settings, QWidget *parent = nullptr);
    ~ConfigDialog() override;

    // Refills the character list from the chat log names in `path` + "ChatLogs/".
    void fillCharacterNames(const QString &path);

    // How the folder chooser asks for a folder; tests replace it to answer without a window.
    using directoryChooser = std::function<QString(QWidget *parent, const QString &caption,
                                                   const QString &startFolder, QFileDialog::Options options)>;
    static directoryChooser chooseDirectory;

private slots:
    void on_buttonBox_accepted();
    void on_chkPastDay_toggled(bool checked);
    void on_btnChangeAppDataPath_clicked();

private:
    // Raises any maximum size of the form that is smaller than its widget's contents.
    void growToContents();

    // The row whose text is exactly `name`, or -1.
    int characterRow(const QString &name) const;

    settingsStore *settings;
    Ui_ConfigDialog *ui;
};

#endif
