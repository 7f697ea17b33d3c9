/*
 * Turns the plans, holidays and make-up workdays into one JSON document, and merges such a
 * document back. Export reads each store's lists and writes every record as an object of text
 * fields, keyed by the key lists below. Import works in two passes. First it reads and checks
 * every record and stops at the first bad one with a message. Only then, inside one database
 * transaction, does it insert the records whose name or date is not yet taken.
 */
#include "core/PlanTransfer.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/ImportRules.h"
#include "core/PlanRecords.h"
#include "platform/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Export writes both markers, and import compares them exactly, so a file with another format text
// or version number is refused.
const QString cFormat = QStringLiteral("TimingPlayMusic schedule");
constexpr int cVersion = 1;
// The kinds in the order in which they are exported and in which the taken plan names are gathered
// on import.
const QString cPlanTypes[] = {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth};

// The fields of a record by their keys, in this order.
const QStringList cPlanKeys{"type", "status", "name",       "playDate", "begin",
                            "end",  "music",  "limitBegin", "limitEnd"};
const QStringList cHolidayKeys{"status", "name", "begin", "end"};
const QStringList cWorkdayKeys{"status", "name", "date", "follows"};

// A value missing from AValues becomes an empty text, so the key list alone decides which fields
// the object has.
QJsonObject Record(const QStringList &AKeys, const QStringList &AValues)
{
    QJsonObject object;
    for (int i = 0; i < AKeys.size(); ++i)
        object.insert(AKeys[i], AValues.value(i));
    return object;
}

// The texts of a record, or an empty list when a field is missing or no
// text.
QStringList Fields(const QJsonValue &AValue, const QStringList &AKeys)
{
    const QJsonObject object = AValue.toObject();
    QStringList values;
    for (const QString &key : AKeys) {
        const QJsonValue value = object.value(key);
        // A missing key, null, number or nested object fails here, so a status written as 1
        // instead of "1" makes the whole record unreadable. A value that is not an object reads as
        // an empty object and fails on its first key. An empty text passes and is left to the
        // rules.
        if (!value.isString())
            return {};
        values << value.toString();
    }
    return values;
}

} // namespace

QByteArray ExportSchedule(TDataStore &AStore)
{
    QJsonArray plans, holidays, workdays;
    // Plans come kind by kind in cPlanTypes order, each kind in GetPlanList's begin-time order, so
    // only enabled and disabled plans are exported.
    for (const QString &type : cPlanTypes)
        for (const TPlan &p : AStore.Plans.GetPlanList(type))
            plans << Record(cPlanKeys, {p.PlanType, p.Status, p.PlanName, p.PlayDate, p.BeginTime,
                                        p.EndTime, p.MusicUrl, p.LimitBeginDate, p.LimitEndDate});
    for (const THoliday &h : AStore.Holidays.GetHolidayList())
        holidays << Record(cHolidayKeys, {h.Status, h.HolidayName, h.BeginDate, h.EndDate});
    for (const TWorkday &w : AStore.Workdays.GetWorkdayList())
        workdays << Record(cWorkdayKeys, {w.Status, w.WorkdayName, w.WorkDate, w.FollowWeekday});
    QJsonObject root;
    root.insert(QStringLiteral("format"), cFormat);
    root.insert(QStringLiteral("version"), cVersion);
    root.insert(QStringLiteral("plans"), plans);
    root.insert(QStringLiteral("holidays"), holidays);
    root.insert(QStringLiteral("workdays"), workdays);
    // QJsonObject keeps its keys sorted, so the file's key order does not follow the order of the
    // inserts.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TImportSummary ImportSchedule(TDataStore &AStore, const QByteArray &AText, TImportControl *AControl)
{
    TImportSummary summary;
    // The size is checked before parsing, so an oversized file is refused without being parsed.
    if (AText.size() > cMaxImportBytes) {
        summary.Error = BigFileRule();
        return summary;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(AText, &parseError);
    const QJsonObject root = document.object();
    // Valid JSON that is not an object gives an empty root, and its missing format fails the same
    // test as a parse error.
    if (parseError.error != QJsonParseError::NoError ||
        root.value("format").toString() != cFormat) {
        summary.Error = QStringLiteral("这不是本软件导出的计划文件。");
        return summary;
    }
    // A missing or non-numeric version reads as 0 and is refused. The message shows at most 40
    // characters of what was there.
    if (root.value("version").toInt() != cVersion) {
        summary.Error = QStringLiteral("计划文件的版本（%1）本软件不认识。")
                            .arg(root.value("version").toVariant().toString().left(40));
        return summary;
    }
    // Everything is read and checked before anything is written: one record
    // that breaks a rule refuses the whole file.
    QList<TPlan> plans;
    QList<THoliday> holidays;
    QList<TWorkday> workdays;
    const auto bad = [&](const QString &AWhat, qsizetype AIndex, const QString &AName,
                         const QString &ARule) {
        // The index is shown counting from 1, so the first record reads "第 1 条". A name is cut to
        // 40 characters.
        summary.Error =
            QStringLiteral("第 %1 条%2").arg(AIndex + 1).arg(AWhat) +
            (AName.isEmpty() ? QString() : QStringLiteral("【%1】").arg(AName.left(40))) +
            QStringLiteral("：") + ARule;
    };
    const QString unreadable = QStringLiteral("无法读取（缺少字段，或字段不是文字）。");
    // A missing or non-array section reads as an empty array, so a file without plans is not an
    // error.
    const QJsonArray planArray = root.value("plans").toArray();
    for (qsizetype i = 0; i < planArray.size(); ++i) {
        const QStringList f = Fields(planArray[i], cPlanKeys);
        if (f.isEmpty()) {
            bad(QStringLiteral("计划"), i, {}, unreadable);
            return summary;
        }
        // ID stays empty, and the nine fields follow cPlanKeys, which is the TPlan field order
        // after ID.
        const TPlan plan{"", f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
        if (const QString broken = PlanRuleBroken(plan); !broken.isEmpty()) {
            bad(QStringLiteral("计划"), i, plan.PlanName, broken);
            return summary;
        }
        plans << plan;
    }
    const QJsonArray holidayArray = root.value("holidays").toArray();
    for (qsizetype i = 0; i < holidayArray.size(); ++i) {
        const QStringList f = Fields(holidayArray[i], cHolidayKeys);
        if (f.isEmpty()) {
            bad(QStringLiteral("节假日"), i, {}, unreadable);
            return summary;
        }
        const THoliday holiday{"", f[0], f[1], f[2], f[3]};
        if (const QString broken = HolidayRuleBroken(holiday); !broken.isEmpty()) {
            bad(QStringLiteral("节假日"), i, holiday.HolidayName, broken);
            return summary;
        }
        holidays << holiday;
    }
    const QJsonArray workdayArray = root.value("workdays").toArray();
    for (qsizetype i = 0; i < workdayArray.size(); ++i) {
        const QStringList f = Fields(workdayArray[i], cWorkdayKeys);
        if (f.isEmpty()) {
            bad(QStringLiteral("调休上班日"), i, {}, unreadable);
            return summary;
        }
        const TWorkday workday{"", f[0], f[1], f[2], f[3]};
        if (const QString broken = WorkdayRuleBroken(workday); !broken.isEmpty()) {
            bad(QStringLiteral("调休上班日"), i, workday.WorkdayName, broken);
            return summary;
        }
        workdays << workday;
    }
    // Total counts every checked record, skipped ones included, because ImportStep runs once per
    // record before that record's duplicate test.
    if (AControl)
        AControl->Total = plans.size() + holidays.size() + workdays.size();

    try {
        // The taken names and dates are read once, before the transaction, and duplicates are then
        // looked up in memory. A plan's key joins its type and name with the 0x1F control
        // character, so the same name in two kinds is no clash.
        QSet<QString> planNames, holidayNames, workDates;
        for (const QString &type : cPlanTypes)
            for (const TPlan &p : AStore.Plans.GetPlanList(type))
                planNames.insert(p.PlanType + QChar(0x1F) + p.PlanName);
        for (const THoliday &h : AStore.Holidays.GetHolidayList())
            holidayNames.insert(h.HolidayName);
        for (const TWorkday &w : AStore.Workdays.GetWorkdayList())
            workDates.insert(w.WorkDate);
        AStore.Database.Transaction([&] {
            for (const TPlan &p : plans) {
                ImportStep(AControl);
                const QString what = QStringLiteral("%1【%2】").arg(p.PlanType, p.PlanName);
                const QString key = p.PlanType + QChar(0x1F) + p.PlanName;
                if (planNames.contains(key)) {
                    summary.Skipped << what;
                    continue;
                }
                AStore.Plans.InsertPlan(p);
                // The key is added as the record is inserted, so a second record of the same kind
                // and name in the same file is skipped.
                planNames.insert(key);
                summary.Added << what;
            }
            for (const THoliday &h : holidays) {
                ImportStep(AControl);
                const QString what = QStringLiteral("节假日【%1】").arg(h.HolidayName);
                if (holidayNames.contains(h.HolidayName)) {
                    summary.Skipped << what;
                    continue;
                }
                AStore.Holidays.InsertHoliday(h);
                holidayNames.insert(h.HolidayName);
                summary.Added << what;
            }
            for (const TWorkday &w : workdays) {
                ImportStep(AControl);
                const QString what =
                    QStringLiteral("调休上班日【%1 %2】").arg(w.WorkdayName, w.WorkDate);
                if (workDates.contains(w.WorkDate)) {
                    summary.Skipped << what;
                    continue;
                }
                AStore.Workdays.InsertWorkday(w);
                workDates.insert(w.WorkDate);
                summary.Added << what;
            }
        });
    } catch (const ESqliteException &e) {
        // Added and Skipped are emptied, so a failed or stopped import reports no records, only
        // Error. A failed read of the taken names before the transaction also ends up here.
        summary.Added.clear();
        summary.Skipped.clear();
        summary.Error = e.Message();
    } catch (const EImportCancelled &) {
        summary.Added.clear();
        summary.Skipped.clear();
        summary.Error = cImportCancelled;
    }
    return summary;
}
