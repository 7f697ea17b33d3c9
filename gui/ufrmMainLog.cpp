// The main window's run log: its grid, its tip and its menu.
#include "gui/ufrmMain.h"
#include "ui_ufrmMain.h"

#include "engine/RunLog.h"
#include "gui/GridView.h"
#include "gui/Images.h"

#include <QMenu>

void TfrmMain::SetupLog()
{
    // The run log changes the tip with the rows it shows; it starts on today.
    ui->lblLogTip->setText(cLogTipToday);
    const QList<QIcon> &images = PopMenuImages();
    pmLog = CreateMenu(QStringLiteral("pmLog"), ui->vstLog, &TfrmMain::mniLogClick);
    pmLog->addAction(images.at(4), cMniShowTodayLog);
    pmLog->addAction(images.at(4), cMniShowAllLog);
    pmLog->addAction(images.at(3), cMniDeleteAllLog);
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
    AAdapter->EndUpdate();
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
        FRunLog->DeleteAllLog();
}
