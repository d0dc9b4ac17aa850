#include "app/mainwindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTextStream>
#include <utility>

#include <sys/stat.h>

#include "common/timesource.h"
#include "hud/combat/hudcombat.h"
#include "ui_mainwindow.h"

namespace {

const int directBatchLimit = 500;
const int progressStep = 50;
const int progressPaintInterval = 100; // ms
// Enough bytes that a log written anew differs from the old one there, as its lines carry their
// times; few enough that every tick can read them again.
const int keptTailSize = 64;
const QLatin1String missingLogMark(" LOG FILE NOT FOUND");

} // namespace

void MainWindow::timerEvent(QTimerEvent *)
{
    // The event loop runs inside a batch (every 10000th line, the progress dialog); a tick
    // delivered there would classify lines out of order, so it waits for the batch to end.
    if (batchRunning) {
        tickHeldBack = true;
        return;
    }
    do {
        tickHeldBack = false;
        followLog();
    } while (tickHeldBack);
}

void MainWindow::followLog()
{
    batchRunning = true;
    checkChangeOfDay();
    if (settings.PARSECURRENTDAY)
        readNewLines();
    if (!pendingLines.isEmpty())
        runBatch();
    batchRunning = false;
}

void MainWindow::checkChangeOfDay()
{
    // The followed file's own day decides: lastRead moves on whenever the old file still
    // yields a line after midnight, and would then hold the switch back for a whole day.
    const QDate today = timeSource::today();
    const bool following = logFile && logFile->isOpen();
    if (!logDay.isValid())
        logDay = lastRead.date(); // first tick: the constructor opened the file of that day
    if (following && logDay == today)
        return;

    const QString fileName =
        appDataPath + "ChatLogs/SotAChatLog_" + characterName + "_" + today.toString("yyyy-MM-dd") + ".txt";
    const QFileInfo info(fileName);
    if (!info.exists() || !info.isFile())
        return;

    if (following && settings.PARSECURRENTDAY) {
        // What the game wrote in the last second of the old day, and a last line it left
        // without an end: that file will not grow any more.
        readNewLines();
        const QString rest = logSplitter.flush();
        if (rest.length() > 4)
            pendingLines.append(rest);
    }
    switchLogFile(fileName);
    logDay = today;
    lastRead = timeSource::now();

    if (!following) {
        QString title = windowTitle();
        const int mark = title.indexOf(missingLogMark);
        if (mark != -1) {
            title.remove(mark, missingLogMark.size());
            setWindowTitle(title);
        }
    }
}

void MainWindow::switchLogFile(const QString &fileName)
{
    if (logFile)
        logFile->close();
    QFile *file = new QFile(fileName);
    if (QFile::exists(fileName))
        file->open(QIODevice::ReadOnly);
    QTextStream *stream = new QTextStream(file);
    std::swap(file, logFile);
    std::swap(stream, logStream);
    delete stream;
    delete file;
    logSplitter.reset();
    logTail.clear();
}

QByteArray MainWindow::readLogBytes()
{
    const QByteArray bytes = logFile->readAll();
    logTail =
        bytes.size() >= keptTailSize ? bytes.right(keptTailSize) : (logTail + bytes).right(keptTailSize);
    return bytes;
}

// Growth leaves the bytes before the read position as they were; a log cut short and written
// again past that position, or another file copied over it, most likely does not. The file's
// position stays where it was.
bool MainWindow::logRewrittenInPlace()
{
    if (logTail.isEmpty())
        return false;
    const qint64 position = logFile->pos();
    if (!logFile->seek(position - logTail.size()))
        return true;
    return logFile->read(logTail.size()) != logTail;
}

void MainWindow::readNewLines()
{
    if (!logFile || !logFile->isOpen())
        return;

    const auto keep = [this](const QStringList &lines) {
        for (const QString &line : lines) {
            if (line.length() > 4)
                pendingLines.append(line);
        }
    };

    // Another file under the name (deleted and written again, or renamed over), empty or not,
    // is told by its device and inode and read from its start, after what the game last wrote
    // into the old one; the lines already listed stay. While nothing stands under the name,
    // the old file is read on.
    struct stat opened, named;
    const bool openedKnown = fstat(logFile->handle(), &opened) == 0;
    const bool namedKnown = stat(QFile::encodeName(logFile->fileName()).constData(), &named) == 0;
    if (openedKnown && namedKnown && (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)) {
        keep(logSplitter.feed(readLogBytes()));
        const QString rest = logSplitter.flush();
        if (rest.length() > 4)
            pendingLines.append(rest);
        switchLogFile(logFile->fileName());
        lastRead = timeSource::now();
        if (!logFile->isOpen())
            return;
    } else if ((namedKnown && named.st_size < logFile->pos()) || logRewrittenInPlace()) {
        // The same file cut short, or written anew over what was read, is read again from its
        // start; an unfinished line of the old content goes with it.
        logFile->seek(0);
        logSplitter.reset();
        logTail.clear();
    }

    // Raw bytes rather than QTextStream::readLine, which would hand over a line the game
    // is still writing as two.
    const QByteArray bytes = readLogBytes();
    if (bytes.isEmpty())
        return;
    const QStringList lines = logSplitter.feed(bytes);
    keep(lines);
    if (!lines.isEmpty())
        lastRead = timeSource::now();
}

void MainWindow::runBatch()
{
    beginParseBatch();

    const int n = pendingLines.size();
    int handed = 0;
    if (n <= directBatchLimit) {
        while (!pendingLines.isEmpty() && handed < directBatchLimit) {
            parseLine(pendingLines.takeFirst());
            ++handed;
        }
    } else {
        notifications.suppressNotifications();
        bulkParse = true;
        // The previous batch's dialog has closed itself; only the latest one is kept.
        delete progressDialog;
        progressDialog = new QProgressDialog(this);
        progressDialog->setLabelText(tr("Parsing entries..."));
        progressDialog->setRange(0, n);
        progressDialog->setWindowModality(Qt::WindowModal);
        progressDialog->show();
        progressDialog->setCancelButton(nullptr);
        progressDialog->setValue(0);
        // The bar repaints itself at every percent it moves, which on a fast machine is many
        // times a second; a few a second show the progress as well. Its value still moves
        // every 50 lines.
        QWidget *bar = progressDialog->findChild<QProgressBar *>();
        const int paintStep = qMax(progressStep, n / 100);
        int paintedAt = 0;
        QElapsedTimer sincePaint;
        sincePaint.start();
        holdingLines = true;
        while (!pendingLines.isEmpty()) {
            parseLine(pendingLines.takeFirst());
            ++handed;
            if (handed % progressStep == 0) {
                const bool paint =
                    handed - paintedAt >= paintStep && sincePaint.elapsed() >= progressPaintInterval;
                bar->setUpdatesEnabled(paint);
                progressDialog->setValue(handed);
                if (paint) {
                    paintedAt = handed;
                    sincePaint.restart();
                }
            }
        }
        holdingLines = false;
        releaseHeldLines();
        bar->setUpdatesEnabled(true);
        progressDialog->setValue(n);
        notifications.resumeNotifications();
        bulkParse = false;
    }

    endParseBatch();

    if (handed == 0 || !ui->actionScroll_to_bottom_on_chat_log_debug->isChecked())
        return;
    // Only the list whose tab is on screen is visible now.
    if (ui->listLog->isVisible())
        ui->listLog->scrollToBottom();
    else if (ui->listChat->isVisible())
        ui->listChat->scrollToBottom();
    if (ui->listDebug->isVisible())
        ui->listDebug->scrollToBottom();
}

void MainWindow::beginParseBatch()
{
    ui->listChat->hide();
    ui->listDebug->hide();
    ui->listLog->hide();
    combatWindow->disableSorting();
}

void MainWindow::endParseBatch()
{
    ui->listChat->show();
    ui->listDebug->show();
    ui->listLog->show();
    combatWindow->enableSorting();
}
