/*
 * Shows, for one date picked in a date box, every stored plan of the four kinds with its times,
 * kind, name and content, and whether it plays that day or why not. Both a change of the date box
 * and each showing of the window call ShowPreview. ShowPreview reads the plans, holidays and
 * workdays afresh from the store, hands them to PreviewDay, and rewrites the day note and the
 * grid. A draw hook colours each row from the text in its result cell, so the word written there
 * for a playing plan also decides the row's colour.
 */
#include "gui/ufrmDayPreview.h"

#include "core/DataStore.h"
#include "core/DayPreview.h"
#include "core/FormatHelper.h"
#include "gui/DateTimeEntry.h"
#include "gui/GridView.h"
#include "gui/MyHelper.h"
#include "gui/ufrmEditMaster.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Text colour for rows whose result is 播放; every other row gets cColorSilent.
const QColor cColorPlays(0, 128, 0);
const QColor cColorSilent(128, 128, 128);

namespace PreviewCell {
// Column indexes in the order the constructor adds its columns, with Count one past the last. If
// either order changes without the other, cells land under the wrong heading.
enum : int
{
    RowNo = 0,
    BeginTime,
    EndTime,
    PlanType,
    PlanName,
    MusicUrl,
    Result,
    Count
};
}

} // namespace

TfrmDayPreview::TfrmDayPreview(TDataStore &AStore, const TClock &AClock, QWidget *AParent)
    : QDialog(AParent, FixedWindowFlags(true)), FStore(AStore), FClock(AClock)
{
    setObjectName(QStringLiteral("frmDayPreview"));
    setWindowTitle(cCaptionDayPreview);
    SetWindowFont(this);
    dePreviewDate = new TDateEntry(this);
    dePreviewDate->setObjectName(QStringLiteral("dePreviewDate"));
    dePreviewDate->setFixedWidth(130);
    // The date box starts on the clock's today, so the first showing previews today.
    dePreviewDate->setDate(FClock.Now().date());
    lblDayNote = new QLabel(this);
    lblDayNote->setObjectName(QStringLiteral("lblDayNote"));
    lblDayNote->setWordWrap(true);
    vstPreview = new TGridView(this);
    vstPreview->setObjectName(QStringLiteral("vstPreview"));
    // The adapter is owned by this window and deleted in the destructor.
    FVSTPreview = new TVirtualTreeAdapter(vstPreview->Model(), false);
    FVSTPreview->BeginUpdate();
    FVSTPreview->AddColumn(QStringLiteral("序号"), 60, true);
    FVSTPreview->AddColumn(QStringLiteral("开始时间"), 100, true);
    FVSTPreview->AddColumn(QStringLiteral("结束时间"), 100, true);
    FVSTPreview->AddColumn(QStringLiteral("计划类型"), 130, true);
    FVSTPreview->AddColumn(QStringLiteral("计划名称"), 160, true);
    FVSTPreview->AddColumn(QStringLiteral("播放内容"), 240, true);
    FVSTPreview->AddColumn(QStringLiteral("结果"), 300, true);
    FVSTPreview->EndUpdate();
    vstPreview->OnDrawText = [](TGridView *ASender, int ARow, int, const QString &,
                                QColor &AColor) {
        // The result cell is compared with the exact text ShowPreview writes for a playing plan,
        // so any reason text falls to grey.
        AColor = ASender->Model()->GetCell(PreviewCell::Result, ARow) == QStringLiteral("播放")
                     ? cColorPlays
                     : cColorSilent;
    };

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期:"), this));
    top->addWidget(dePreviewDate);
    top->addWidget(lblDayNote, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vstPreview, 1);
    resize(1100, 520);

    // Each date change rebuilds the whole preview through RunGuarded.
    connect(dePreviewDate, &TDateEntry::ValueChanged, this,
            [this] { RunGuarded([this] { ShowPreview(); }); });
}

TfrmDayPreview::~TfrmDayPreview()
{
    delete FVSTPreview;
}

void TfrmDayPreview::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Rebuilt on every showing, so plans changed while the window was hidden are read again.
    RunGuarded([this] { ShowPreview(); });
}

void TfrmDayPreview::ShowPreview()
{
    // A date still being typed, or refused at the box, leaves the day shown.
    if (!dePreviewDate->date().isValid())
        return;
    QList<TPlan> plans;
    // The four kinds are gathered into one list, and the lines appear in whatever order PreviewDay
    // returns them.
    for (const QString &type : {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth})
        plans << FStore.Plans.GetPlanList(type);
    const TDayPreview preview = PreviewDay(plans, FStore.Holidays.GetHolidayList(),
                                           FStore.Workdays.GetWorkdayList(), dePreviewDate->date());
    const QString count = QStringLiteral("这一天播放 %1 个计划").arg(preview.Playing());
    // With a day note and three playing plans, the label reads the note, a full-width semicolon,
    // then "这一天播放 3 个计划"; with no note it shows only the count sentence.
    lblDayNote->setText(preview.DayNote.isEmpty() ? count
                                                  : preview.DayNote + QStringLiteral("；") + count);
    FVSTPreview->BeginUpdate();
    FVSTPreview->Clear();
    // Rows are added to the cleared grid at once for every line; RowNo shows row + 1, so the first
    // row reads 1 while its index is 0.
    FVSTPreview->AddRow(int(preview.Lines.size()));
    for (int row = 0; row < preview.Lines.size(); ++row) {
        const TPreviewLine &line = preview.Lines[row];
        FVSTPreview->SetCell(PreviewCell::RowNo, row, QString::number(row + 1));
        FVSTPreview->SetCell(PreviewCell::BeginTime, row, line.Plan.BeginTime);
        FVSTPreview->SetCell(PreviewCell::EndTime, row, line.Plan.EndTime);
        FVSTPreview->SetCell(PreviewCell::PlanType, row, line.Plan.PlanType);
        FVSTPreview->SetCell(PreviewCell::PlanName, row, line.Plan.PlanName);
        FVSTPreview->SetCell(PreviewCell::MusicUrl, row, line.Plan.MusicUrl);
        // A plan that will not play shows PreviewDay's reason in place of 播放, which the draw hook
        // then greys.
        FVSTPreview->SetCell(PreviewCell::Result, row,
                             line.Plays ? QStringLiteral("播放") : line.Reason);
    }
    FVSTPreview->EndUpdate();
}
