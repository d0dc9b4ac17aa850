/*
 * Sorts each log line that runBatch hands to parseLine by what chatLine::classify says of its
 * body, and passes it on to an overlay window, the salvage table or one of the list widgets. Every
 * dated line also ends up in listLog, while an undated one stops at a single list. During a bulk
 * batch the additions to the log, chat and debug lists are only collected in held buffers, so
 * releaseHeldLines has to run afterwards to bring them into the widgets.
 */
#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTableWidget>

#include "hud/combat/hudcombat.h"
#include "hud/exp/hudexp.h"
#include "hud/stats/hudstats.h"
#include "log/chatline.h"
#include "ui_mainwindow.h"

void MainWindow::parseLine(QString line)
{
    // Long backlogs would freeze the window; the event loop gets a turn now and then.
    ++lineCounter;
    // An interval of zero or less turns these event loop turns off, and the test also keeps the
    // modulo from dividing by zero.
    if (processEventsInterval > 0 && lineCounter % processEventsInterval == 0) {
        // A timer tick delivered in here does not start a second batch: batchRunning is set, so
        // timerEvent only notes it.
        QCoreApplication::processEvents();
        lineCounter = 0;
    }
    if (line.length() < 5)
        return;
    classifyLine(line);
}

// Cases leave the switch with break, not return, so that the append to listLog at the end is
// reached for every dated line, including routes that do nothing else.
void MainWindow::classifyLine(const QString &line)
{
    using chatLine::route;

    const chatLine::parts parts = chatLine::split(line);
    if (!parts.dated) {
        if (line.contains(QLatin1String("====== NEW SESSION =====")))
            addLineTrimmed(ui->listLog, QStringLiteral("==== NEW SESSION ===="));
        else
            addLineTrimmed(ui->listDebug, line);
        return;
    }

    const QString &body = parts.body;
    // Only two routes show the date, so it is parsed for those alone.
    switch (chatLine::classify(body)) {
    case route::location:
        combatWindow->setLocation(chatLine::enteredLocation(body));
        break;
    case route::combat: {
        combatWindow->addCombatLine(body);
        if (body.contains(QLatin1String("has been slain by"))) {
            // Asked after the combat overlay has seen the line.
            if (const std::optional<QString> name = chatLine::slainName(body))
                expWindow->addKill(combatWindow->currentLocation(), *name);
        }
        break;
    }
    case route::salvage:
        parseSalvageLine(line);
        break;
    case route::sale:
        ui->listVendors->insertItem(ui->listVendors->count(), body);
        // Sounds and pop-ups are for live lines only. The row above is added in a bulk read too,
        // so the list stays complete without replaying old alerts.
        if (!bulkParse) {
            if (settings.SALESSOUND)
                saleSound.play();
            if (settings.SALESPOPUP)
                notifications.notify(tr("You made a sale!"), body, settings.SALESTIME);
        }
        break;
    case route::crafting:
        addCraftingLine(line);
        break;
    case route::inventory:
        break;
    case route::fishing:
        addFishingLine(line);
        break;
    case route::logOff:
        if (!bulkParse) {
            if (settings.LOGONLOGOFFSOUND)
                logoffSound.play();
            if (settings.LOGONLOGOFFPOPUP)
                notifications.notify(tr("Logged Off"), body, settings.LOGONLOGOFFTIME);
        }
        ui->listLoginsLogoffs->insertItem(ui->listLoginsLogoffs->count(), line);
        break;
    case route::logOn:
        if (!bulkParse) {
            if (settings.LOGONLOGOFFSOUND)
                logonSound.play();
            if (settings.LOGONLOGOFFPOPUP)
                notifications.notify(tr("Logged On"), body, settings.LOGONLOGOFFTIME);
        }
        ui->listLoginsLogoffs->insertItem(ui->listLoginsLogoffs->count(), line);
        break;
    case route::skillGain:
        ui->listSkillGain->insertItem(ui->listSkillGain->count(), line);
        break;
    case route::stats:
        // The stats window has to take in the line first, as the level passed on below is read
        // back from it.
        statsWindow->parseStats(body, chatLine::parseDate(parts.dateText));
        expWindow->setAdventurerLevel(statsWindow->adventurerLevel());
        break;
    case route::chat:
        if (!bulkParse && chatLine::isWhisperTo(body, settings.CHARACTERNAME)) {
            if (settings.WHISPERSOUND)
                messageSound.play();
            if (settings.WHISPERPOPUP)
                notifications.notify(tr("Whisper"), body, settings.WHISPERTIME);
        }
        addLineTrimmed(ui->listChat, body);
        break;
    case route::noDamage:
        break;
    case route::unmatched:
        addLineTrimmed(ui->listDebug, chatLine::unmatchedText(chatLine::parseDate(parts.dateText), body));
        break;
    }

    addLineTrimmed(ui->listLog, line);
}

// Keeps one row for each pair of item and material, with the columns item, material, total amount,
// number of salvage lines and average. A row holding 3, 1, 3 that meets an amount of 5 becomes 8,
// 2 and 8 / 2 = 4.
void MainWindow::parseSalvageLine(QString line)
{
    const chatLine::salvage salvage = chatLine::parseSalvage(line);
    // Text that is no number gives 0, so such a line still raises the count and lowers the
    // average.
    const int amount = salvage.amountText.toInt();
    QTableWidget *table = ui->tblCraftingSalvage;

    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *item = table->item(row, 0);
        QTableWidgetItem *material = table->item(row, 1);
        if (!item || !material || item->text() != salvage.item || material->text() != salvage.material)
            continue;
        // Held before any change: with sorting on, each change may move the row.
        QTableWidgetItem *amountCell = table->item(row, 2);
        QTableWidgetItem *countCell = table->item(row, 3);
        QTableWidgetItem *averageCell = table->item(row, 4);
        // A matching row that lacks a cell ends the search without any change, rather than gaining
        // a second row for the same pair.
        if (!amountCell || !countCell || !averageCell)
            return;
        const QString total = QString::number(amountCell->text().toInt() + amount);
        const QString count = QString::number(countCell->text().toInt() + 1);
        amountCell->setText(total);
        countCell->setText(count);
        averageCell->setText(QString::number(total.toFloat() / count.toFloat(), 'g', 6));
        return;
    }

    // The sorted table moves the new row as soon as a cell of the sort column is set, so
    // the row is found again through its first cell.
    const QStringList texts{salvage.item, salvage.material, salvage.amountText, QStringLiteral("1"),
                            salvage.amountText};
    const int row = table->rowCount();
    table->insertRow(row);
    QTableWidgetItem *first = new QTableWidgetItem(texts.at(0));
    table->setItem(row, 0, first);
    for (int column = 1; column < texts.size(); ++column)
        table->setItem(first->row(), column, new QTableWidgetItem(texts.at(column)));
}

void MainWindow::addCraftingLine(QString line)
{
    // This list, like those for fishing, sales, logins and skill gains, is appended to directly
    // and so is not trimmed.
    ui->listCraftingCrafting->insertItem(ui->listCraftingCrafting->count(), line);
}

void MainWindow::addFishingLine(QString line)
{
    ui->listCraftingFishing->insertItem(ui->listCraftingFishing->count(), line);
}

// Trims before appending, and only once the count exceeds the limit. With MAXDISPLAYLINES 1000 and
// LINESTOCLEARWHENFULL 99, a list of 1001 lines loses its oldest 100 and then gains one, which
// leaves 902.
void MainWindow::addLineTrimmed(QListWidget *list, QString line)
{
    // While a bulk batch keeps the list hidden, a model operation per line would be most of the
    // append's cost; the lines wait, and the trimming counts them as rows already there.
    heldLines *held = nullptr;
    if (holdingLines)
        held = list == ui->listLog     ? &heldLog
               : list == ui->listChat  ? &heldChat
               : list == ui->listDebug ? &heldDebug
                                       : nullptr;
    // Rows counted in taken are still in the widget but already given up, so they no longer count:
    // 100 rows with 30 taken leave 70.
    const int listed = held ? list->count() - held->taken : list->count();
    const int count = held ? listed + held->lines.size() : listed;
    if (count > settings.MAXDISPLAYLINES) {
        // Rows LINESTOCLEARWHENFULL down to 0, those that exist, in one model operation
        // rather than a row at a time.
        const int clear = settings.LINESTOCLEARWHENFULL;
        const int remove = clear >= count ? count : clear + 1; // no overflow for a huge setting
        if (remove > 0 && held) {
            // The widget's rows are older than the held lines, so they go first. With 70 listed,
            // 40 held and 100 to remove, 70 come from the widget and 30 from the buffer. As remove
            // never exceeds count, the erase stays inside the buffer.
            const int fromList = qMin(remove, listed);
            held->taken += fromList;
            held->lines.erase(held->lines.begin(), held->lines.begin() + (remove - fromList));
        } else if (remove > 0) {
            list->model()->removeRows(0, remove);
        }
    }
    if (held)
        held->lines.append(line);
    else
        list->insertItem(list->count(), line);
}

// Carries out what addLineTrimmed put off. Called once holdingLines is false again, so later lines
// go straight to the widgets.
void MainWindow::releaseHeldLines()
{
    // The pairs must match those in addLineTrimmed; a buffer filled there but absent here would
    // never reach its list.
    const std::pair<QListWidget *, heldLines *> lists[] = {
        {ui->listLog, &heldLog}, {ui->listChat, &heldChat}, {ui->listDebug, &heldDebug}};
    for (const auto &[list, held] : lists) {
        if (held->taken > 0)
            list->model()->removeRows(0, held->taken);
        // The buffer is emptied after this, as a leftover taken count would remove rows a second
        // time after the next bulk batch.
        list->insertItems(list->count(), held->lines);
        *held = heldLines();
    }
}
