// The main window's make-up workdays (调休上班日): their tab beside the
// holidays, the grid's columns, its menu and the commands behind it; and
// the files holidays and whole schedules are loaded from and saved to.
#include "gui/ufrmMain.h"
#include "ui_ufrmMain.h"

#include "core/CalendarImport.h"
#include "core/DataStore.h"
#include "core/ImportRules.h"
#include "core/PlanTransfer.h"
#include "engine/GridFill.h"
#include "engine/Schedule.h"
#include "gui/CalendarFeed.h"
#include "gui/GridCommands.h"
#include "gui/GridView.h"
#include "gui/ImportRunner.h"
#include "gui/ufrmCalendarImport.h"
#include "gui/ufrmEditWorkday.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QSaveFile>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

namespace {

// The editor's kind in its captions, and the tab's.
const QString cWorkdayKind = QStringLiteral("调休上班日");
const QString cWorkdayTab = QStringLiteral("〖调休上班日〗");
const QString cScheduleFilter = QStringLiteral("计划文件 (*.json)");

// A file that could not be used, by its name.
QString FileFault(const QString &AFile, const QString &AError)
{
    return QStringLiteral("“%1”").arg(QFileInfo(AFile).fileName()) + AError;
}

} // namespace

// Builds the workday tab at run time and appends it to pgcPlan after the tabs already there. The
// grid's text drawing and row erasing go to the same handlers as the one-time plans' grid.
// pmHoliday must already exist when this runs, because the calendar import and subscribe actions
// are appended to it as well.
void TfrmMain::SetupWorkdays()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbshtWorkday"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    vstWorkday = new TGridView(page);
    vstWorkday->setObjectName(QStringLiteral("vstWorkday"));
    layout->addWidget(vstWorkday);
    ui->pgcPlan->addTab(page, cWorkdayTab);
    vstWorkday->OnDrawText = &TfrmMain::vstOnceDrawText;
    vstWorkday->OnBeforeItemErase = &TfrmMain::vstOnceBeforeItemErase;
    vstWorkday->SetMinimumRows(cMinimumGridRows);
    // mniWorkdayClick chooses what to do by comparing the action's text with the caption
    // constants, so every item added to this menu has to carry one of those captions exactly.
    pmWorkday = CreateMenu(QStringLiteral("pmWorkday"), vstWorkday, &TfrmMain::mniWorkdayClick);
    AddEditItems(pmWorkday);
    pmWorkday->addSeparator();
    pmWorkday->addAction(cMniImportCalendar);
    pmWorkday->addAction(cMniSubscribeCalendar);
    // The holidays' menu imports the same files.
    pmHoliday->addSeparator();
    pmHoliday->addAction(cMniImportCalendar);
    pmHoliday->addAction(cMniSubscribeCalendar);
}

void TfrmMain::InitWorkdayGrid()
{
    FVSTWorkday->BeginUpdate();
    // Columns are cleared first, so calling this again rebuilds the same six columns instead of
    // adding a second set.
    vstWorkday->Model()->ClearColumns();
    FVSTWorkday->AddColumn(QStringLiteral("序号"), 70, true);
    FVSTWorkday->AddColumn(QStringLiteral("ID"), 70, false);
    FVSTWorkday->AddColumn(QStringLiteral("状态"), 70, true);
    FVSTWorkday->AddColumn(QStringLiteral("调休名称"), 150, true);
    FVSTWorkday->AddColumn(QStringLiteral("上班日期"), 160, true);
    FVSTWorkday->AddColumn(QStringLiteral("按此星期的计划"), 160, true);
    FVSTWorkday->EndUpdate();
}

// Reloads the workday grid; mniWorkdayClick and ImportFinished call it after the store has
// changed.
void TfrmMain::GetWorkdayList()
{
    FSchedule->GetWorkdayList();
}

// The editor is created on first use and reused after that. It is parented to the main window, so
// Qt deletes it along with the window.
TfrmEditWorkday *TfrmMain::EditWorkday()
{
    if (!frmEditWorkday)
        frmEditWorkday = new TfrmEditWorkday(FVSTWorkday, FSchedule, this);
    return frmEditWorkday;
}

// With no focused row, row is -1 and id is empty; the single-row delete and status commands then
// change nothing. The "all" commands pass false and no id. Edit passes the focused row's node to
// the editor, while Add passes nullptr. Only commands that changed the store set changed, so the
// editor and the calendar commands never cause a reload here.
void TfrmMain::mniWorkdayClick(QAction *ASender)
{
    const QString caption = ASender->text();
    const int row = vstWorkday->FocusedRow();
    const QString id = row >= 0 ? FVSTWorkday->GetCell(WorkdayCell::ID, row) : QString();
    TWorkdayStore &store = FStore->Workdays;
    bool changed = false;
    if (caption == cMniAdd) {
        OpenEditor(EditWorkday(), cWorkdayKind, nullptr);
    } else if (caption == cMniEdit) {
        if (const PGridData data = FVSTWorkday->GetNodeOnRow(row))
            OpenEditor(EditWorkday(), cWorkdayKind, data);
    } else if (caption == cMniDelete) {
        changed = row >= 0 && store.DeleteWorkdays(true, id);
    } else if (caption == cMniEnable || caption == cMniDisable) {
        changed = row >= 0 && store.SetWorkdayStatus(caption == cMniEnable, true, id);
    } else if (caption == cMniEnableAll || caption == cMniDisableAll) {
        changed = store.SetWorkdayStatus(caption == cMniEnableAll, false);
    } else if (caption == cMniDeleteAll) {
        // The confirmation is asked first, and && skips the delete when the user declines.
        changed =
            AskConfirm(QStringLiteral("即将删除【调休上班日】的全部记录，") + cAskDeleteTail) &&
            store.DeleteWorkdays(false);
    } else if (caption == cMniImportCalendar) {
        ImportCalendarFile();
    } else if (caption == cMniSubscribeCalendar) {
        SubscribeCalendar();
    }
    if (changed)
        GetWorkdayList();
}

// The import window is created once, and its ImportChosen handler is connected only at that point,
// so it is never connected twice. The chosen entries are copied into the job's lambda, so the
// background import does not read from the window. The weekday choices are saved to the config
// file before the import starts.
TfrmCalendarImport *TfrmMain::CalendarImport()
{
    if (!frmCalendarImport) {
        frmCalendarImport = new TfrmCalendarImport(this);
        connect(frmCalendarImport, &TfrmCalendarImport::ImportChosen, this, [this] {
            RunGuarded([this] {
                const QList<TCalendarEntry> chosen = frmCalendarImport->Chosen();
                SaveWeekdayChoices(FContext.ConfigFile(), chosen);
                FImporter->Start(cMniImportCalendar,
                                 [chosen](TDataStore &AStore, TImportControl &AControl) {
                                     return ImportCalendar(AStore, chosen, &AControl);
                                 });
            });
        });
    }
    return frmCalendarImport;
}

// The same dialog reopens after each rejected address, still showing the text the user typed. The
// loop ends when SetUrl accepts the text or the user cancels. The box starts with the current
// address.
void TfrmMain::SubscribeCalendar()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgSubscribeCalendar"));
    dialog.setWindowTitle(QStringLiteral("订阅日历"));
    dialog.setLabelText(QStringLiteral("要跟随的日历（本机文件或 http/https 网址，每天读一次；"
                                       "留空则不订阅）："));
    dialog.setTextValue(FCalendarFeed->Url());
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    dialog.resize(560, dialog.sizeHint().height());
    while (dialog.exec() == QDialog::Accepted) {
        QString why;
        if (FCalendarFeed->SetUrl(dialog.textValue(), &why))
            return;
        ShowError(QStringLiteral("不能订阅“%1”：%2").arg(dialog.textValue().trimmed(), why));
    }
}

// Returns without doing anything while an import is running or a calendar is still being read, so
// only one read is in flight at a time.
void TfrmMain::ImportCalendarFile()
{
    if (FImporter->IsRunning() || FReadingCalendar)
        return;
    const QString file =
        AskFileName(this, cMniImportCalendar, QStringLiteral("dlgImportCalendar"),
                    QStringLiteral("日历文件 (*.ics *.ICS *.csv *.CSV)"), FImportFolder);
    if (file.isEmpty())
        return;
    // Read off the window's thread (a file may be up to 20 MB); what it
    // would do is worked out against the lists here, then shown.
    FReadingCalendar = true;
    // The result is shared between the thread and the finished handler, so it stays alive
    // whichever of them finishes with it last.
    auto read = std::make_shared<TCalendarRead>();
    QThread *reader = QThread::create([file, read] { *read = ReadCalendarFile(file); });
    // The handler is connected with this as its context, so it runs on the window's thread and can
    // use the lists and dialogs.
    connect(reader, &QThread::finished, this, [this, reader, read, file] {
        reader->deleteLater();
        // The flag is cleared before the guarded block, so an exception thrown inside it cannot
        // leave further imports blocked.
        FReadingCalendar = false;
        RunGuarded([this, read, file] {
            if (!read->Error.isEmpty()) {
                FImporter->ShowResult(cMniImportCalendar,
                                      TImportSummary{{}, {}, FileFault(file, read->Error), {}});
                return;
            }
            // What the import would do is planned against the current holiday and workday lists
            // and the weekday choices saved earlier, and then shown for the user to pick from.
            const QList<TImportItem> items = PlanCalendarImport(
                read->Entries, FStore->Holidays.GetHolidayList(), FStore->Workdays.GetWorkdayList(),
                LoadWeekdayChoices(FContext.ConfigFile(), read->Entries));
            CalendarImport()->Open(file, items);
        });
    });
    // The thread is started only after finished is connected, so its end cannot be missed.
    reader->start();
}

void TfrmMain::ExportScheduleFile()
{
    const QString file =
        AskFileName(this, cMniExportSchedule, QStringLiteral("dlgExportSchedule"), cScheduleFilter,
                    FImportFolder, QStringLiteral("播放计划.json"));
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // step leaves any existing file untouched.
    const QByteArray text = ExportSchedule(*FStore);
    QSaveFile out(file);
    // The || chain stops at the first step that fails, and errorString then describes that step.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) < 0 || !out.commit()) {
        ShowError(QStringLiteral("无法保存“%1”：%2").arg(file, out.errorString()));
        return;
    }
    ShowInfo(QStringLiteral("已导出全部计划和节假日到“%1”。").arg(file));
}

void TfrmMain::ImportScheduleFile()
{
    // Only a running import blocks this, not a calendar read in progress.
    if (FImporter->IsRunning())
        return;
    const QString file = AskFileName(this, cMniImportSchedule, QStringLiteral("dlgImportSchedule"),
                                     cScheduleFilter, FImportFolder);
    if (file.isEmpty())
        return;
    // The file is read inside the import job rather than here. A read error becomes a summary
    // whose third field carries the message, in the same form the calendar import uses.
    FImporter->Start(cMniImportSchedule, [file](TDataStore &AStore, TImportControl &AControl) {
        const TImportFile read = ReadImportFile(file);
        if (!read.Error.isEmpty())
            return TImportSummary{{}, {}, FileFault(file, read.Error), {}};
        return ImportSchedule(AStore, read.Bytes, &AControl);
    });
}

// Nothing is refreshed when nothing was added. If the importer did not read the lists back (Read
// is false), every grid reloads from the store. Otherwise the grids are filled from the lists it
// read, with Plans indexed 0 to 3 in the order once, day, week, month.
void TfrmMain::ImportFinished(const TImportSummary &ASummary)
{
    if (ASummary.Added.isEmpty())
        return;
    const TStoredLists &lists = FImporter->Lists();
    if (!lists.Read) {
        GetPlanList(FVSTOnce, cPlanTypeOnce);
        GetPlanList(FVSTDay, cPlanTypeDay);
        GetPlanList(FVSTWeek, cPlanTypeWeek);
        GetPlanList(FVSTMonth, cPlanTypeMonth);
        GetHolidayList();
        GetWorkdayList();
        return;
    }
    TVirtualTreeAdapter *const grids[] = {FVSTOnce, FVSTDay, FVSTWeek, FVSTMonth};
    for (int i = 0; i < 4; ++i)
        FillGrid(grids[i], lists.Plans[i]);
    FillGrid(FVSTHoliday, lists.Holidays);
    FillGrid(FVSTWorkday, lists.Workdays);
}
