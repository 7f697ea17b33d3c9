/*
 * Lists the entries of a calendar file so the user can check them before import, and records the
 * weekday whose plan each extra workday follows. Open fills one row per TImportItem, with a
 * drop-down of weekdays for each workday that would be added, and sizes the window to the screen.
 * The Import button hides the window and emits ImportChosen; Chosen then returns every entry with
 * the weekdays picked in the drop-downs. LoadWeekdayChoices and SaveWeekdayChoices keep such picks
 * in the config file, keyed by the workday's date as DateToStr writes it.
 */
#include "gui/ufrmCalendarImport.h"

#include "core/FormatHelper.h"
#include "core/IniHelper.h"
#include "core/PlanRecords.h"
#include "gui/ufrmEditMaster.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum TColumn
{
    ColAction,
    ColKind,
    ColName,
    ColDates,
    ColWeekday,
    ColWhy,
    ColCount
};

// Gives a single date when the entry ends the day it begins or has no valid end, a range
// otherwise, and an empty text without a valid beginning.
QString Dates(const TCalendarEntry &AEntry)
{
    if (!AEntry.Begin.isValid())
        return QString();
    if (AEntry.End == AEntry.Begin || !AEntry.End.isValid())
        return DateToStr(AEntry.Begin);
    return DateToStr(AEntry.Begin) + QStringLiteral(" 至 ") + DateToStr(AEntry.End);
}

} // namespace

TWeekdayChoices LoadWeekdayChoices(const QString &AConfigFile,
                                   const QList<TCalendarEntry> &AEntries)
{
    // Only workdays with a valid beginning can have a stored choice; their date texts are the keys
    // that are read.
    QStringList dates;
    for (const TCalendarEntry &entry : AEntries)
        if (entry.Workday && entry.Begin.isValid())
            dates << DateToStr(entry.Begin);
    const QStringList names = IniReadStrings(cIniWeekdayChoices, dates, AConfigFile);
    TWeekdayChoices choices;
    // names is read by the same index as dates; a date whose stored name gives no weekday above
    // zero is left out of the map.
    for (qsizetype i = 0; i < dates.size(); ++i)
        if (const int day = WeekdayFromName(names[i]); day > 0)
            choices.insert(dates[i], day);
    return choices;
}

void SaveWeekdayChoices(const QString &AConfigFile, const QList<TCalendarEntry> &AEntries)
{
    QList<QPair<QString, QString>> choices;
    // A workday is kept only when it has no problem and a weekday above zero, stored under its
    // date with the name WeekdayName gives for that day.
    for (const TCalendarEntry &entry : AEntries)
        if (entry.Workday && entry.Problem.isEmpty() && entry.FollowWeekday > 0)
            choices.append({DateToStr(entry.Begin), WeekdayName(entry.FollowWeekday)});
    // Nothing is written when there is nothing to keep, and a failed write only logs a warning, so
    // the caller goes on.
    if (!choices.isEmpty() && !IniWriteStrings(cIniWeekdayChoices, choices, AConfigFile))
        qWarning("%s", qPrintable(IniLastError()));
}

TfrmCalendarImport::TfrmCalendarImport(QWidget *AParent) : QDialog(AParent, FixedWindowFlags())
{
    setObjectName(QStringLiteral("frmCalendarImport"));
    setWindowTitle(QStringLiteral("从日历文件导入"));
    SetWindowFont(this);
    lblCalendarImport = new QLabel(this);
    lblCalendarImport->setObjectName(QStringLiteral("lblCalendarImport"));
    lblCalendarImport->setWordWrap(true);
    tblCalendarImport = new QTableWidget(0, ColCount, this);
    tblCalendarImport->setObjectName(QStringLiteral("tblCalendarImport"));
    tblCalendarImport->setHorizontalHeaderLabels(
        {QStringLiteral("处理"), QStringLiteral("类型"), QStringLiteral("名称"),
         QStringLiteral("日期"), QStringLiteral("按星期的计划"), QStringLiteral("说明")});
    tblCalendarImport->verticalHeader()->setVisible(false);
    tblCalendarImport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblCalendarImport->verticalHeader()->setDefaultSectionSize(26);
    tblCalendarImport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCalendarImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblCalendarImport->setWordWrap(false);
    tblCalendarImport->horizontalHeader()->setStretchLastSection(true);
    // Widths of every column before ColWhy; that last column stretches to fill the window's width.
    const int widths[] = {70, 80, 200, 190, 110};
    for (int col = 0; col < ColWhy; ++col)
        tblCalendarImport->setColumnWidth(col, widths[col]);
    btnImport = new QPushButton(QStringLiteral("导入"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Import is the default button and Cancel takes no default, so Enter imports.
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCalendarImport);
    layout->addWidget(tblCalendarImport, 1);
    layout->addLayout(buttons);

    connect(btnImport, &QPushButton::clicked, this, [this] {
        // ImportChosen is emitted with the window hidden; its receiver reads the chosen weekdays
        // through Chosen.
        hide();
        emit ImportChosen();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmCalendarImport::Open(const QString &AFile, const QList<TImportItem> &AItems)
{
    FItems = AItems;
    FWeekdayLists.clear();
    tblCalendarImport->clearContents();
    tblCalendarImport->setRowCount(int(AItems.size()));
    // Rows counted by action, indexed by the action's value; these counts build the headline and
    // decide whether Import is enabled.
    int counts[4] = {};
    int guessed = 0;
    for (int row = 0; row < AItems.size(); ++row) {
        const TImportItem &item = AItems[row];
        ++counts[int(item.Action)];
        const auto cell = [this, row](int ACol, const QString &AText) {
            auto *text = new QTableWidgetItem(AText);
            text->setToolTip(AText);
            tblCalendarImport->setItem(row, ACol, text);
        };
        cell(ColAction, ImportActionText(item.Action));
        cell(ColKind, item.Entry.Workday ? QStringLiteral("调休上班") : QStringLiteral("节假日"));
        cell(ColName, item.Name);
        cell(ColDates, Dates(item.Entry));
        QString why = item.Why;
        // Only a workday that will be added gets a drop-down; its items carry the day numbers 1 to
        // 7 as data.
        if (item.Entry.Workday && item.Action == TImportAction::Add) {
            auto *list = new QComboBox;
            list->setObjectName(QStringLiteral("cbbWeekday%1").arg(row));
            for (int day = 1; day <= 7; ++day)
                list->addItem(WeekdayName(day), day);
            // Weekday number n selects index n - 1: FollowWeekday 3 selects the third item, whose
            // data is 3.
            list->setCurrentIndex(item.FollowWeekday - 1);
            tblCalendarImport->setCellWidget(row, ColWeekday, list);
            FWeekdayLists << list;
            if (item.Guessed) {
                ++guessed;
                why = QStringLiteral("日历没有说按哪天的计划，请选择（默认周一）");
            }
        } else {
            // A row without a drop-down gets nullptr, so FWeekdayLists stays in step with the
            // rows, which Chosen relies on.
            FWeekdayLists << nullptr;
            if (item.Entry.Workday)
                cell(ColWeekday, WeekdayName(item.FollowWeekday));
        }
        cell(ColWhy, why);
    }
    // With 3 entries to add and 1 already present, the headline starts with the file name and
    // those two counts; unreadable and skipped counts are appended only when above zero.
    QString headline = QStringLiteral("“%1”：添加 %2 项，已存在 %3 项")
                           .arg(QFileInfo(AFile).fileName())
                           .arg(counts[int(TImportAction::Add)])
                           .arg(counts[int(TImportAction::Exists)]);
    if (counts[int(TImportAction::Unreadable)])
        headline += QStringLiteral("，无法读取 %1 项").arg(counts[int(TImportAction::Unreadable)]);
    if (counts[int(TImportAction::NotDayOff)])
        headline += QStringLiteral("，不导入 %1 项（不是放假或调休上班）")
                        .arg(counts[int(TImportAction::NotDayOff)]);
    headline += QStringLiteral("。");
    if (guessed)
        headline +=
            QStringLiteral("有 %1 个调休上班日的日历没有说按哪天的计划播放，请在列表中选择。")
                .arg(guessed);
    if (counts[int(TImportAction::Add)] == 0)
        headline += QStringLiteral("没有要添加的内容。");
    lblCalendarImport->setText(headline);
    // Import is offered only when at least one entry would be added.
    btnImport->setEnabled(counts[int(TImportAction::Add)] > 0);
    // Within the screen, whatever the number of entries: the list scrolls.
    const QScreen *screen = parentWidget() && parentWidget()->screen()
                                ? parentWidget()->screen()
                                : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1366, 768);
    // Without a screen the 1366 by 768 fallback gives 980 by 600; a screen with 1024 by 600
    // available gives 980 by 520, and the list scrolls within that.
    setFixedSize(std::min(980, room.width() - 40), std::min(600, room.height() - 80));
    show();
    raise();
    activateWindow();
    btnImport->setFocus();
}

QList<TCalendarEntry> TfrmCalendarImport::Chosen() const
{
    QList<TCalendarEntry> entries;
    entries.reserve(FItems.size());
    for (int row = 0; row < FItems.size(); ++row) {
        // Every item is returned, whatever its action; only a workday's weekday is replaced, from
        // its drop-down when the row has one, else from the item.
        TCalendarEntry entry = FItems[row].Entry;
        if (entry.Workday)
            entry.FollowWeekday = FWeekdayLists.value(row)
                                      ? FWeekdayLists[row]->currentData().toInt()
                                      : FItems[row].FollowWeekday;
        entries << entry;
    }
    return entries;
}
