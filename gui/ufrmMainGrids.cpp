// The main window's plan and holiday grids: their columns and painting,
// their menus and the commands behind them, and the editors they open.
#include "gui/ufrmMain.h"
#include "ui_ufrmMain.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/Playback.h"
#include "engine/Schedule.h"
#include "gui/GridCommands.h"
#include "gui/GridView.h"
#include "gui/Images.h"
#include "gui/MyHelper.h"
#include "gui/ufrmEditHoliday.h"
#include "gui/ufrmEditPlans.h"
#include "platform/Clock.h"

#include <QMenu>
#include <QTimer>

namespace {

// Shown by TestListen when FPlayback->Listen refuses to play the focused row's music.
const QString cMsgNoListenWhilePlaying =
    QStringLiteral("正在播放计划，不能试听。请等计划播放完毕后再试听。");

// The holiday editor's kind in its captions.
const QString cHolidayKind = QStringLiteral("排除节假日");

} // namespace

// The five plan and holiday grids share one status colouring first; the one-time grid's handler is
// then replaced by a lambda further down, so the order of these assignments matters.
void TfrmMain::SetupGrids()
{
    // Painting of the grids: status colours and the row under the pointer.
    for (TGridView *grid : {ui->vstOnce, ui->vstDay, ui->vstWeek, ui->vstMonth, ui->vstHoliday})
        grid->OnDrawText = &TfrmMain::vstOnceDrawText;
    // The playing list and the log colour their text by the playing and waiting states instead of
    // enabled and disabled.
    for (TGridView *grid : {ui->vstPlaying, ui->vstLog})
        grid->OnDrawText = &TfrmMain::vstPlayingDrawText;
    // A one-time plan that can no longer play says so, in grey.
    ui->vstOnce->OnDisplayText = [this](const TGridView *, int ARow, int AColumn,
                                        const QString &AText) {
        // Only the shown text of the status cell changes; the model cell still holds
        // cStatusEnabled, which is what OncePlanPassed reads, so the check keeps working after the
        // text is swapped.
        return AColumn == PlanCell::Status && AText == cStatusEnabled && OncePlanPassed(ARow)
                   ? cStatusPassedShown
                   : AText;
    };
    // This replaces the handler the first loop gave vstOnce. It runs the shared status colouring
    // first, so the grey for a passed plan wins over the enabled colour.
    ui->vstOnce->OnDrawText = [this](TGridView *ASender, int ARow, int AColumn,
                                     const QString &AText, QColor &AColor) {
        vstOnceDrawText(ASender, ARow, AColumn, AText, AColor);
        // Greys every column of the row, not just the status cell, because OncePlanPassed depends
        // only on the row.
        if (OncePlanPassed(ARow))
            AColor = cColorPassedText;
    };
    for (TGridView *grid : {ui->vstOnce, ui->vstDay, ui->vstWeek, ui->vstMonth, ui->vstHoliday,
                            ui->vstPlaying, ui->vstLog})
        grid->OnBeforeItemErase = &TfrmMain::vstOnceBeforeItemErase;
    // Every grid shows at least four rows, on a small screen too: the
    // splitters give no pane less.
    for (TGridView *grid : {ui->vstOnce, ui->vstDay, ui->vstWeek, ui->vstMonth, ui->vstHoliday,
                            ui->vstPlaying, ui->vstLog})
        grid->SetMinimumRows(cMinimumGridRows);
    // The weekly grid repaints only the rows whose highlight changed.
    ui->vstWeek->InvalidateOnMouseMove = false;

    // Plan menus get a listen item, a separator and then the edit items. The holiday menu has no
    // listen item, only the edit items added after it is created.
    pmOnce = CreatePlanMenu(QStringLiteral("pmOnce"), ui->vstOnce, &TfrmMain::mniOnceClick);
    pmDay = CreatePlanMenu(QStringLiteral("pmDay"), ui->vstDay, &TfrmMain::mniDayClick);
    pmWeek = CreatePlanMenu(QStringLiteral("pmWeek"), ui->vstWeek, &TfrmMain::mniWeekClick);
    pmMonth = CreatePlanMenu(QStringLiteral("pmMonth"), ui->vstMonth, &TfrmMain::mniMonthClick);
    pmHoliday = CreateMenu(QStringLiteral("pmHoliday"), ui->vstHoliday, &TfrmMain::mniHolidayClick);
    AddEditItems(pmHoliday);
}

// Builds a menu owned by the window and routes each triggered action, through RunGuarded, to
// AHandler by member pointer. The handler picks its command from the action's text, so actions can
// be added after this returns.
QMenu *TfrmMain::CreateMenu(const QString &AName, TGridView *AGrid,
                            void (TfrmMain::*AHandler)(QAction *))
{
    auto *menu = new QMenu(this);
    menu->setObjectName(AName);
    connect(menu, &QMenu::triggered, this, [this, AHandler](QAction *AAction) {
        // AAction is captured by value in the inner lambda, so the handler gets the action that
        // fired this signal.
        RunGuarded([this, AHandler, AAction] { (this->*AHandler)(AAction); });
    });
    connect(AGrid, &QWidget::customContextMenuRequested, menu, [menu, AGrid](const QPoint &APos) {
        // The requested position is in viewport coordinates, so it is mapped from the viewport,
        // not the grid, before the popup.
        menu->popup(AGrid->viewport()->mapToGlobal(APos));
    });
    // The pointer may have left the rows while the menu was open.
    connect(menu, &QMenu::aboutToHide, AGrid,
            [AGrid] { QTimer::singleShot(0, AGrid, [AGrid] { AGrid->RefreshHotRow(); }); });
    // Enter or F2, and Delete, run the menu's own "修改" and "删除".
    auto runCaption = [this, menu, AHandler](const QString &ACaption) {
        // The actions are read when the key is pressed, so items added after CreateMenu are found.
        // Each action whose text matches runs, and a menu without that caption does nothing.
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->text() == ACaption)
                RunGuarded([this, AHandler, action] { (this->*AHandler)(action); });
        }
    };
    // The edit key runs the same path as choosing "修改" from the menu, including the focused-row
    // check in the handler.
    AGrid->OnEditKey = [runCaption](TGridView *) { runCaption(cMniEdit); };
    // A double-click on a row changes that row (the press made it the
    // focused one); on empty space Qt reports no double-click. Grids whose
    // menu has no "修改" (the playing list, the log) do nothing.
    connect(AGrid, &QAbstractItemView::doubleClicked, this,
            [runCaption](const QModelIndex &AIndex) {
                // An invalid index would mean no row, so nothing is edited then.
                if (AIndex.isValid())
                    runCaption(cMniEdit);
            });
    // Delete runs the menu's single-row delete; the delete-all item is never reached by a key.
    AGrid->OnDeleteKey = [runCaption](TGridView *) { runCaption(cMniDelete); };
    return menu;
}

// Adds items to the menu CreateMenu built, so the key and double-click handlers see them.
QMenu *TfrmMain::CreatePlanMenu(const QString &AName, TGridView *AGrid,
                                void (TfrmMain::*AHandler)(QAction *))
{
    QMenu *menu = CreateMenu(AName, AGrid, AHandler);
    menu->addAction(PopMenuImages().at(0), cMniListen);
    menu->addSeparator();
    AddEditItems(menu);
    return menu;
}

// The order of the AddColumn calls gives each column its index; cells are later read by PlanCell
// index. The updates are bracketed so the grid is rebuilt in one step.
void TfrmMain::InitPlanGrid(TGridView *ATree, TVirtualTreeAdapter *AAdapter)
{
    AAdapter->BeginUpdate();
    ATree->Model()->ClearColumns();
    AAdapter->AddColumn(QStringLiteral("序号"), 70, true);
    AAdapter->AddColumn(QStringLiteral("ID"), 80, false);
    AAdapter->AddColumn(QStringLiteral("计划类型"), 120, false);
    AAdapter->AddColumn(QStringLiteral("计划状态"), 80, true);
    AAdapter->AddColumn(QStringLiteral("计划名称"), 150, true);
    AAdapter->AddColumn(QStringLiteral("播放日期"), 100, true);
    AAdapter->AddColumn(QStringLiteral("开始时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("结束时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("播放内容"), 270, true);
    AAdapter->AddColumn(QStringLiteral("开始限制日期"), 125, true);
    AAdapter->AddColumn(QStringLiteral("结束限制日期 "), 125, true);
    AAdapter->EndUpdate();
}

// Same scheme as the plan grids, with fewer columns read by HolidayCell index.
void TfrmMain::InitHolidayGrid()
{
    FVSTHoliday->BeginUpdate();
    ui->vstHoliday->Model()->ClearColumns();
    FVSTHoliday->AddColumn(QStringLiteral("序号"), 70, true);
    FVSTHoliday->AddColumn(QStringLiteral("ID"), 70, false);
    FVSTHoliday->AddColumn(QStringLiteral("状态"), 70, true);
    FVSTHoliday->AddColumn(QStringLiteral("节假日名称"), 150, true);
    FVSTHoliday->AddColumn(QStringLiteral("开始日期"), 160, true);
    FVSTHoliday->AddColumn(QStringLiteral("结束日期"), 160, true);
    FVSTHoliday->EndUpdate();
}

// True only for an enabled row whose play date and begin time both parse and lie strictly before
// the clock. For example, a plan at 08:00 today checked at 08:00:01 has passed, but checked at
// exactly 08:00:00 it has not. A disabled row, or a date or time that fails to parse, gives false.
bool TfrmMain::OncePlanPassed(int ARow) const
{
    const TGridModel *grid = ui->vstOnce->Model();
    if (grid->GetCell(PlanCell::Status, ARow) != cStatusEnabled)
        return false;
    const QDate date = TryStrToDate(grid->GetCell(PlanCell::PlayDate, ARow));
    const QTime time = QTime::fromString(grid->GetCell(PlanCell::BeginTime, ARow), cFmtTime);
    return date.isValid() && time.isValid() && QDateTime(date, time) < FContext.Clock.Now();
}

// Finds the grid by object name among the window's children, then the adapter bound to that grid's
// model. It returns nullptr if either is missing.
TVirtualTreeAdapter *TfrmMain::Adapter(const QString &AGridName) const
{
    const auto *grid = findChild<TGridView *>(AGridName);
    if (!grid)
        return nullptr;
    for (const auto &adapter : FAdapters)
        if (adapter->Tree() == grid->Model())
            return adapter.get();
    return nullptr;
}

// Colours only the two status texts; any other cell keeps the colour it came with.
void TfrmMain::vstOnceDrawText(TGridView *, int, int, const QString &AText, QColor &AColor)
{
    if (AText == cStatusEnabled)
        AColor = cColorEnabledText;
    else if (AText == cStatusDisabled)
        AColor = cColorDisabledText;
}

void TfrmMain::vstPlayingDrawText(TGridView *, int, int, const QString &AText, QColor &AColor)
{
    if (AText == cStatusPlaying)
        AColor = cColorPlayingText;
    else if (AText == cStatusWaiting)
        AColor = cColorWaitingText;
}

// Paints only the row under the pointer. A negative row or any other row returns false and leaves
// AColor as it was.
bool TfrmMain::vstOnceBeforeItemErase(TGridView *ASender, int ARow, QColor &AColor)
{
    if (ARow < 0 || ARow != ASender->HotRow())
        return false;
    AColor = cColorHotRow;
    return true;
}

// Reloads the adapter's rows for one plan type. The commands below call it after changing the
// store, so the grid shows the stored state.
void TfrmMain::GetPlanList(TVirtualTreeAdapter *AFVST, const QString &APlanType)
{
    FSchedule->GetPlanList(AFVST, APlanType);
}

void TfrmMain::GetHolidayList()
{
    FSchedule->GetHolidayList();
}

void TfrmMain::GetOncePlayingList()
{
    FSchedule->GetOncePlayingList();
}

// Each editor accessor hands its own form member, its grid's adapter and the scheduler to Reused.
TfrmEditOnce *TfrmMain::EditOnce()
{
    return Reused(frmEditOnce, FVSTOnce, FSchedule, this);
}

TfrmEditDay *TfrmMain::EditDay()
{
    return Reused(frmEditDay, FVSTDay, FSchedule, this);
}

TfrmEditWeek *TfrmMain::EditWeek()
{
    return Reused(frmEditWeek, FVSTWeek, FSchedule, this);
}

TfrmEditMonth *TfrmMain::EditMonth()
{
    return Reused(frmEditMonth, FVSTMonth, FSchedule, this);
}

TfrmEditHoliday *TfrmMain::EditHoliday()
{
    return Reused(frmEditHoliday, FVSTHoliday, FSchedule, this);
}

// Picks the command from the action's caption; a caption matching none of them does nothing. The
// editor factory is called only for add and edit.
void TfrmMain::PlanMenuClick(QAction *ASender, const QString &APlanType, TGridView *AGrid,
                             TVirtualTreeAdapter *AAdapter,
                             const std::function<TfrmEditPlan *()> &AEditor)
{
    const QString caption = ASender->text();
    if (caption == cMniListen) {
        TestListen(AGrid);
    } else if (caption == cMniAdd) {
        // A null row opens the editor for a new plan; edit passes the focused row's data.
        OpenEditor(AEditor(), APlanType, nullptr);
    } else if (caption == cMniEdit) {
        // With no node on the focused row, edit does nothing.
        if (const PGridData row = AGrid->Model()->GetNodeOnRow(AGrid->FocusedRow()))
            OpenEditor(AEditor(), APlanType, row);
    } else if (caption == cMniDelete) {
        // Single and all delete share DeletePlans; the flag decides whether only the focused plan
        // goes.
        DeletePlans(APlanType, AGrid, true, AAdapter);
    } else if (caption == cMniEnable) {
        SetFocusedPlanStatus(APlanType, AGrid, cStatusEnabled, AAdapter);
    } else if (caption == cMniDisable) {
        SetFocusedPlanStatus(APlanType, AGrid, cStatusDisabled, AAdapter);
    } else if (caption == cMniEnableAll) {
        SetAllPlansStatus(APlanType, AAdapter, cStatusEnabled);
    } else if (caption == cMniDisableAll) {
        SetAllPlansStatus(APlanType, AAdapter, cStatusDisabled);
    } else if (caption == cMniDeleteAll) {
        DeletePlans(APlanType, AGrid, false, AAdapter);
    }
}

// Each plan menu binds its plan type, grid, adapter and editor to the shared dispatcher.
void TfrmMain::mniOnceClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeOnce, ui->vstOnce, FVSTOnce, [this] { return EditOnce(); });
}

void TfrmMain::mniDayClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeDay, ui->vstDay, FVSTDay, [this] { return EditDay(); });
}

void TfrmMain::mniWeekClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeWeek, ui->vstWeek, FVSTWeek, [this] { return EditWeek(); });
}

void TfrmMain::mniMonthClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeMonth, ui->vstMonth, FVSTMonth, [this] { return EditMonth(); });
}

// The holiday menu has its own dispatcher: its status calls take an enable flag plus a
// focused-only flag, and it adds calendar import and subscription.
void TfrmMain::mniHolidayClick(QAction *ASender)
{
    const QString caption = ASender->text();
    if (caption == cMniAdd) {
        OpenEditor(EditHoliday(), cHolidayKind, nullptr);
    } else if (caption == cMniEdit) {
        if (const PGridData row = FVSTHoliday->GetNodeOnRow(ui->vstHoliday->FocusedRow()))
            OpenEditor(EditHoliday(), cHolidayKind, row);
    } else if (caption == cMniDelete) {
        DeleteHolidays(true);
    } else if (caption == cMniEnable) {
        SetHolidayStatus(true, true);
    } else if (caption == cMniDisable) {
        SetHolidayStatus(false, true);
    } else if (caption == cMniEnableAll) {
        SetHolidayStatus(true, false);
    } else if (caption == cMniDisableAll) {
        SetHolidayStatus(false, false);
    } else if (caption == cMniDeleteAll) {
        DeleteHolidays(false);
    } else if (caption == cMniImportCalendar) {
        ImportCalendarFile();
    } else if (caption == cMniSubscribeCalendar) {
        SubscribeCalendar();
    }
}

// Does nothing without a focused row; otherwise it hands that row's music cell to playback.
void TfrmMain::TestListen(TGridView *AGrid)
{
    const int row = AGrid->FocusedRow();
    if (row < 0)
        return;
    if (!FPlayback->Listen(AGrid->Model()->GetCell(PlanCell::MusicUrl, row)))
        ShowInfo(cMsgNoListenWhilePlaying);
}

// Only delete-all asks for confirmation. A single delete with no focused row returns before
// touching the store. For delete-all the id stays empty.
void TfrmMain::DeletePlans(const QString &APlanType, TGridView *AGrid, bool AFocusedOnly,
                           TVirtualTreeAdapter *AAdapter)
{
    const QString question = QStringLiteral("即将删除【") + APlanType +
                             QStringLiteral("】的全部计划，") + cAskDeleteTail;
    if (!AFocusedOnly && !AskConfirm(question))
        return;
    QString id;
    if (AFocusedOnly) {
        const int row = AGrid->FocusedRow();
        if (row < 0)
            return;
        id = AGrid->Model()->GetCell(PlanCell::ID, row);
    }
    FStore->Plans.DeletePlans(APlanType, AFocusedOnly, id);
    // Reloads whatever the store did, so the grid never keeps deleted rows.
    GetPlanList(AAdapter, APlanType);
}

// Same flow as DeletePlans, for the holiday store and grid.
void TfrmMain::DeleteHolidays(bool AFocusedOnly)
{
    const QString question = QStringLiteral("即将删除【排除节假日】的全部记录，") + cAskDeleteTail;
    if (!AFocusedOnly && !AskConfirm(question))
        return;
    QString id;
    if (AFocusedOnly) {
        const int row = ui->vstHoliday->FocusedRow();
        if (row < 0)
            return;
        id = FVSTHoliday->GetCell(HolidayCell::ID, row);
    }
    FStore->Holidays.DeleteHolidays(AFocusedOnly, id);
    GetHolidayList();
}

// Does nothing without a focused row, and reloads only when the store reports success.
void TfrmMain::SetFocusedPlanStatus(const QString &APlanType, TGridView *AGrid,
                                    const QString &AStatus, TVirtualTreeAdapter *AAdapter)
{
    const int row = AGrid->FocusedRow();
    if (row < 0)
        return;
    if (FStore->Plans.SetPlanStatusById(AStatus, AGrid->Model()->GetCell(PlanCell::ID, row)))
        GetPlanList(AAdapter, APlanType);
}

// Changes every plan of the type; the grid is reloaded only on success.
void TfrmMain::SetAllPlansStatus(const QString &APlanType, TVirtualTreeAdapter *AAdapter,
                                 const QString &AStatus)
{
    if (FStore->Plans.SetAllPlansStatus(AStatus, APlanType))
        GetPlanList(AAdapter, APlanType);
}

// The id is read only for the focused-only case; the all case passes an empty id.
void TfrmMain::SetHolidayStatus(bool AEnable, bool AFocusedOnly)
{
    QString id;
    if (AFocusedOnly) {
        const int row = ui->vstHoliday->FocusedRow();
        if (row < 0)
            return;
        id = FVSTHoliday->GetCell(HolidayCell::ID, row);
    }
    if (FStore->Holidays.SetHolidayStatus(AEnable, AFocusedOnly, id))
        GetHolidayList();
}
