// The main window's run log: its grid, its tip and its menu.
#include "gui/ufrmMain.h"
#include "ui_ufrmMain.h"

#include "core/CsvText.h"
#include "core/PlanRecords.h"
#include "engine/RunLog.h"
#include "gui/GridCommands.h"
#include "gui/GridView.h"
#include "gui/Images.h"
#include "gui/MyHelper.h"
#include "platform/Clock.h"

#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>
#include <algorithm>

void TfrmMain::SetupLog()
{
    // The run log changes the tip with the rows it shows; it starts on today.
    ui->lblLogTip->setText(cLogTipToday);
    const QList<QIcon> &images = PopMenuImages();
    pmLog = CreateMenu(QStringLiteral("pmLog"), ui->vstLog, &TfrmMain::mniLogClick);
    pmLog->addAction(images.at(4), cMniShowTodayLog);
    pmLog->addAction(images.at(4), cMniShowAllLog);
    pmLog->addAction(images.at(3), cMniDeleteAllLog);
    pmLog->addSeparator();
    pmLog->addAction(cMniExportLog);
}

void TfrmMain::InitLogGrid(TGridView *ATree, TVirtualTreeAdapter *AAdapter)
{
    AAdapter->BeginUpdate();
    ATree->Model()->ClearColumns();
    AAdapter->AddColumn(QStringLiteral("序号"), 70, true);
    AAdapter->AddColumn(QStringLiteral("ID"), 80, false);
    AAdapter->AddColumn(QStringLiteral("消息生成时间"), 135, true);
    AAdapter->AddColumn(QStringLiteral("计划类型"), 120, false);
    AAdapter->AddColumn(QStringLiteral("计划状态"), 110, true);
    AAdapter->AddColumn(QStringLiteral("计划名称"), 150, true);
    AAdapter->AddColumn(QStringLiteral("播放日期"), 100, true);
    AAdapter->AddColumn(QStringLiteral("开始时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("结束时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("播放内容"), 100, true);
    AAdapter->AddColumn(QStringLiteral("开始限制日期"), 125, true);
    AAdapter->AddColumn(QStringLiteral("结束限制日期 "), 125, true);
    // Proof of play, after the columns the log always had.
    AAdapter->AddColumn(QStringLiteral("实际开始时间"), 190, true);
    AAdapter->AddColumn(QStringLiteral("播放时长"), 90, true);
    AAdapter->AddColumn(QStringLiteral("迟播"), 110, true);
    AAdapter->AddColumn(cLogHeardAtCaption, 220, true);
    AAdapter->EndUpdate();
    // Date-times whole in the font the machine has: the widths above are
    // for Tahoma, and the usual stand-in is wider.
    QHeaderView *header = ATree->header();
    const QFontMetrics metrics(ATree->font());
    const int margin = 2 * metrics.averageCharWidth() + 8;
    const auto fit = [&](int AColumn, const QString &ASample) {
        header->resizeSection(AColumn, std::max(header->sectionSize(AColumn),
                                                metrics.horizontalAdvance(ASample) + margin));
    };
    fit(LogCell::CreateTime, QStringLiteral("0000-00-00 00:00:00"));
    fit(LogCell::StartTime, QStringLiteral("0000-00-00 00:00:00.000"));
    // The proof of play stands beside the plan's name, so the name stays in
    // view on a small screen; the file export keeps the stored order.
    for (const int col : {LogCell::StartTime, LogCell::PlayedFor, LogCell::Late, LogCell::HeardAt})
        header->moveSection(header->visualIndex(col), header->visualIndex(LogCell::PlanName) + 1 +
                                                          (col - LogCell::StartTime));
}

void TfrmMain::ShowLog(bool AToday)
{
    FRunLog->ShowLog(AToday);
}

void TfrmMain::mniLogClick(QAction *ASender)
{
    const QString caption = ASender->text();
    if (caption == cMniShowTodayLog)
        ShowLog(true);
    else if (caption == cMniShowAllLog)
        ShowLog(false);
    else if (caption == cMniDeleteAllLog)
        DeleteAllLogAsked();
    else if (caption == cMniExportLog)
        ExportLogCsv();
}

void TfrmMain::DeleteAllLogAsked()
{
    // The log is the proof of what played: one slip must not lose it.
    if (AskConfirmNoDefault(QStringLiteral("即将删除【运行日志】的全部记录，") + cAskDeleteTail))
        FRunLog->DeleteAllLog();
}

void TfrmMain::ExportLogCsv()
{
    const QString file = AskFileName(
        this, cMniExportLog, QStringLiteral("dlgExportLog"), QStringLiteral("CSV 文件 (*.csv)"),
        FExportFolder,
        QStringLiteral("运行日志-%1.csv").arg(FContext.Clock.Now().date().toString(cFmtDate)));
    if (file.isEmpty())
        return;
    // The whole view, also the pages not fetched yet, in the columns shown.
    TGridModel *log = ui->vstLog->Model();
    log->FetchAllRows();
    QList<int> columns;
    QStringList header;
    for (int col = 0; col < log->columnCount(); ++col) {
        if (ui->vstLog->isColumnHidden(col))
            continue;
        columns << col;
        header << log->Column(col).Caption.trimmed();
    }
    QList<QStringList> rows;
    for (int row = 0; row < log->RowCount(); ++row) {
        QStringList cells;
        for (const int col : columns)
            cells << log->GetCell(col, row);
        rows << cells;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(CsvText(header, rows)) < 0 || !out.commit()) {
        ShowError(QStringLiteral("无法保存“%1”：%2").arg(file, out.errorString()));
        return;
    }
    ShowInfo(QStringLiteral("已导出 %1 条运行日志到“%2”。").arg(rows.size()).arg(file));
}
