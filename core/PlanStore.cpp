#include "core/PlanStore.h"

#include "core/Database.h"
#include "core/RecordRows.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A before B as the database orders text: a missing value first, then by
// code point, as their UTF-8 bytes compare.
bool TextBefore(const QString &A, const QString &B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() && !B.isNull();
    // UTF-16 units in code point order: the surrogates (above U+FFFF) after
    // U+E000..U+FFFF.
    const auto key = [](QChar AChar) {
        const char16_t unit = AChar.unicode();
        return unit >= 0xD800 ? (unit >= 0xE000 ? unit - 0x800 : unit + 0x2000) : unit;
    };
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i)
        if (A[i] != B[i])
            return key(A[i]) < key(B[i]);
    return A.size() < B.size();
}

} // namespace

QList<TPlan> TPlanStore::Plans(const TSql &ASQL)
{
    return PlansOf(*FDatabase.Query(ASQL));
}

QList<TPlan> TPlanStore::GetPlanList(const QString &APlanType)
{
    return Plans(TSql()
                     .Add(" select * ")
                     .Add(" from tb_Plan ")
                     .Add(" where PlanType =?", APlanType)
                     .Add(" and Status in('已启用','已禁用')")
                     .Add(" order by BeginTime asc "));
}

TPlanStore::TPlanLists TPlanStore::GetPlanLists()
{
    // In the order of the table's key, which costs nothing to read in; the
    // sort by begin time is done here, the way the database compares text,
    // and keeps that order within a time, as the database's own sort does.
    QList<TPlan> plans = Plans(TSql()
                                   .Add(" select * ")
                                   .Add(" from tb_Plan ")
                                   .Add(" where Status in('已启用','已禁用','等待播放','正在播放')")
                                   .Add(" order by ID asc "));
    std::vector<int> order(size_t(plans.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&plans](int A, int B) {
        return TextBefore(plans.at(A).BeginTime, plans.at(B).BeginTime);
    });
    TPlanLists lists;
    for (const int i : order) {
        TPlan &plan = plans[i];
        QList<TPlan> *list = nullptr;
        if (plan.Status == cStatusWaiting || plan.Status == cStatusPlaying)
            list = plan.PlanType == cPlanTypeOnce ? &lists.Playing : nullptr;
        else if (plan.PlanType == cPlanTypeOnce)
            list = &lists.Once;
        else if (plan.PlanType == cPlanTypeDay)
            list = &lists.Day;
        else if (plan.PlanType == cPlanTypeWeek)
            list = &lists.Week;
        else if (plan.PlanType == cPlanTypeMonth)
            list = &lists.Month;
        if (list)
            list->append(std::move(plan));
    }
    return lists;
}

QList<TPlan> TPlanStore::GetOncePlayingList()
{
    return Plans(TSql()
                     .Add(" select * ")
                     .Add(" from tb_Plan ")
                     .Add(" where PlanType =?", cPlanTypeOnce)
                     .Add(" and Status in('等待播放','正在播放')")
                     .Add(" order by BeginTime asc "));
}

QList<TPlan> TPlanStore::GetUnknownKindPlans()
{
    return Plans(TSql()
                     .Add(" select * ")
                     .Add(" from tb_Plan ")
                     .Add(" where PlanType not in (?,?,?,?)", cPlanTypeOnce, cPlanTypeDay,
                          cPlanTypeWeek, cPlanTypeMonth)
                     .Add(" and Status = ?", cStatusEnabled)
                     .Add(" order by ID asc "));
}

bool TPlanStore::IsExists(const QString &APlanName, const QString &APlanType)
{
    return FDatabase.Exists(TSql()
                                .Add(" select PlanName ")
                                .Add(" from tb_Plan ")
                                .Add(" where Status in ('已启用','已禁用')")
                                .Add(" and PlanName =?", APlanName)
                                .Add(" and PlanType =?", APlanType));
}

bool TPlanStore::AddPlan(const TPlan &APlan)
{
    return FDatabase.Exec(TSql()
                              .Add(" insert into tb_Plan ")
                              .Add("(PlanType,       Status, ")
                              .Add(" PlanName,       PlayDate, ")
                              .Add(" BeginTime,      EndTime,  MusicUrl ,")
                              .Add(" LimitBeginDate, LimitEndDate )")
                              .Add(" values(?,'已启用',", APlan.PlanType)
                              .Add("?,?,", APlan.PlanName, APlan.PlayDate)
                              .Add("?,?,?,", APlan.BeginTime, APlan.EndTime, APlan.MusicUrl)
                              .Add("?,?)", APlan.LimitBeginDate, APlan.LimitEndDate));
}

bool TPlanStore::EditPlan(const TPlan &APlan)
{
    return FDatabase.Exec(TSql()
                              .Add(" update tb_Plan set ")
                              .Add("  PlanName =?", APlan.PlanName)
                              .Add(" ,PlayDate =?", APlan.PlayDate)
                              .Add(" ,BeginTime =?", APlan.BeginTime)
                              .Add(" ,EndTime =?", APlan.EndTime)
                              .Add(" ,MusicUrl =?", APlan.MusicUrl)
                              .Add(" ,LimitBeginDate =?", APlan.LimitBeginDate)
                              .Add(" ,LimitEndDate=?", APlan.LimitEndDate)
                              .Add(" where ID=?", SqlId(APlan.ID)));
}

bool TPlanStore::DeletePlans(const QString &APlanType, bool AFocusedOnly, const QString &AID)
{
    TSql sql;
    sql.Add(" delete from tb_Plan ").Add(" where PlanType =?", APlanType);
    if (AFocusedOnly)
        sql.Add(" and ID =?", SqlId(AID));
    return FDatabase.Exec(sql);
}

bool TPlanStore::SetAllPlansStatus(const QString &AStatus, const QString &APlanType)
{
    return FDatabase.Exec(TSql()
                              .Add(" update tb_Plan set ")
                              .Add(" Status=?", AStatus)
                              .Add(" where Status in('已禁用','已启用') ")
                              .Add(" and PlanType =?", APlanType));
}

namespace {

TSql PlanStatusStatement(const QString &AStatus, const QString &AID)
{
    return TSql()
        .Add(" update tb_Plan set ")
        .Add(" Status=?", AStatus)
        .Add(" where ID =?", SqlId(AID));
}

} // namespace

bool TPlanStore::SetPlanStatusById(const QString &AStatus, const QString &AID)
{
    return FDatabase.Exec(PlanStatusStatement(AStatus, AID));
}

void TPlanStore::WriteStatus(const QString &AStatus, const QString &AID, int ABusyMs)
{
    FDatabase.ExecOrRaise(PlanStatusStatement(AStatus, AID), ABusyMs);
}

void TPlanStore::InsertPlan(const TPlan &APlan)
{
    FDatabase.ExecOrRaise(TSql()
                              .Add(" insert into tb_Plan (PlanType, Status, PlanName, PlayDate,")
                              .Add(" BeginTime, EndTime, MusicUrl, LimitBeginDate, LimitEndDate)")
                              .Add(" values(?,?,?,?,?,?,?,?,?)", APlan.PlanType, APlan.Status,
                                   APlan.PlanName, APlan.PlayDate, APlan.BeginTime, APlan.EndTime,
                                   APlan.MusicUrl, APlan.LimitBeginDate, APlan.LimitEndDate));
}
