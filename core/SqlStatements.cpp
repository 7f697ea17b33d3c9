/*
 * Builds each statement the program runs as a TSql: fixed lines, with caller values bound to the
 * "?" of the line that adds them. Nothing runs here; callers hand the result to the database
 * layer, where the text doubles as the key of a prepared statement. Plan and holiday statuses are
 * written as literals in the text, except where a status is passed in. IDs go through SqlId, so a
 * numeric ID binds as an integer.
 */
#include "core/SqlStatements.h"

TSql SqlGetPlanList(const QString &APlanType)
{
    // Only enabled and disabled plans are listed; plans in the waiting or playing states of
    // one-time plans are left out.
    return TSql()
        .Add(" select * ")
        .Add(" from tb_Plan ")
        .Add(" where PlanType =?", APlanType)
        .Add(" and Status in('已启用','已禁用')")
        .Add(" order by BeginTime asc ");
}

// The one-time type is bound as a value, like any other plan type.
TSql SqlGetOncePlayingList()
{
    return TSql()
        .Add(" select * ")
        .Add(" from tb_Plan ")
        .Add(" where PlanType =?", cPlanTypeOnce)
        .Add(" and Status in('等待播放','正在播放')")
        .Add(" order by BeginTime asc ");
}

TSql SqlGetHolidayList()
{
    return TSql().Add(" select * ").Add(" from tb_Holiday ").Add(" order by BeginDate asc ");
}

// Matches by text prefix. An ATodayDate of the form "yyyy-MM-dd" becomes that date followed by
// "%", which selects every CreateTime that begins with that date. This relies on CreateTime being
// stored as text that starts with the date.
TSql SqlShowLog(bool AToday, const QString &ATodayDate)
{
    TSql sql;
    sql.Add(" select * ").Add(" from tb_Log ");
    if (AToday)
        sql.Add(" where CreateTime like ?", ATodayDate + '%');
    sql.Add(" order by CreateTime desc ");
    return sql;
}

TSql SqlAddLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus)
{
    // Nine columns and nine placeholders: the values in the Add calls must follow the column list
    // in the same order.
    return TSql()
        .Add(" insert into tb_Log (CreateTime, ")
        .Add(" PlanType, Status,")
        .Add(" PlanName, PlayDate, ")
        .Add(" BeginTime, EndTime, ")
        .Add(" MusicUrl, ")
        .Add(" LimitBeginDate, LimitEndDate ) ")
        .Add(" values(?,", ACreateTime)
        .Add("?,?,", APlan.PlanType, AStatus)
        .Add("?,?,", APlan.PlanName, APlan.PlayDate)
        .Add("?,?,", APlan.BeginTime, APlan.EndTime)
        .Add("?,", APlan.MusicUrl)
        .Add("?,?)", APlan.LimitBeginDate, APlan.LimitEndDate);
}

TSql SqlDeleteAllLog()
{
    return TSql().Add(" delete from tb_Log ");
}

TSql SqlIsExists(const QString &APlanName, const QString &APlanType)
{
    // A name counts as taken only among enabled and disabled plans of the same type, so waiting or
    // playing one-time plans do not block it.
    return TSql()
        .Add(" select PlanName ")
        .Add(" from tb_Plan ")
        .Add(" where Status in ('已启用','已禁用')")
        .Add(" and PlanName =?", APlanName)
        .Add(" and PlanType =?", APlanType);
}

TSql SqlAddPlan(const TPlan &APlan)
{
    // Status is a literal in the text, so eight values fill the nine columns.
    return TSql()
        .Add(" insert into tb_Plan ")
        .Add("(PlanType,       Status, ")
        .Add(" PlanName,       PlayDate, ")
        .Add(" BeginTime,      EndTime,  MusicUrl ,")
        .Add(" LimitBeginDate, LimitEndDate )")
        .Add(" values(?,'已启用',", APlan.PlanType)
        .Add("?,?,", APlan.PlanName, APlan.PlayDate)
        .Add("?,?,?,", APlan.BeginTime, APlan.EndTime, APlan.MusicUrl)
        .Add("?,?)", APlan.LimitBeginDate, APlan.LimitEndDate);
}

TSql SqlEditPlan(const TPlan &APlan)
{
    // PlanType and Status are left unchanged. A non-numeric ID binds as text, which matches no
    // row.
    return TSql()
        .Add(" update tb_Plan set ")
        .Add("  PlanName =?", APlan.PlanName)
        .Add(" ,PlayDate =?", APlan.PlayDate)
        .Add(" ,BeginTime =?", APlan.BeginTime)
        .Add(" ,EndTime =?", APlan.EndTime)
        .Add(" ,MusicUrl =?", APlan.MusicUrl)
        .Add(" ,LimitBeginDate =?", APlan.LimitBeginDate)
        .Add(" ,LimitEndDate=?", APlan.LimitEndDate)
        .Add(" where ID=?", SqlId(APlan.ID));
}

TSql SqlIsHolidayExists(const QString &AHolidayName)
{
    return TSql()
        .Add(" select HolidayName ")
        .Add(" from tb_Holiday")
        .Add(" where HolidayName =?", AHolidayName);
}

TSql SqlAddHoliday(const THoliday &AHoliday)
{
    return TSql()
        .Add(" insert into tb_Holiday")
        .Add("(HolidayName, Status, BeginDate, EndDate )")
        .Add(" values(?,", AHoliday.HolidayName)
        .Add("?,?,?)", AHoliday.Status, AHoliday.BeginDate, AHoliday.EndDate);
}

TSql SqlEditHoliday(const THoliday &AHoliday)
{
    return TSql()
        .Add(" update tb_Holiday set ")
        .Add(" HolidayName =?", AHoliday.HolidayName)
        .Add(",BeginDate   =?", AHoliday.BeginDate)
        .Add(",EndDate=?", AHoliday.EndDate)
        .Add(" where ID =?", SqlId(AHoliday.ID));
}

// Without AFocusedOnly, every plan of the type is deleted whatever its status, and AID is ignored.
TSql SqlDeletePlans(const QString &APlanType, bool AFocusedOnly, const QString &AID)
{
    TSql sql;
    sql.Add(" delete from tb_Plan ").Add(" where PlanType =?", APlanType);
    if (AFocusedOnly)
        sql.Add(" and ID =?", SqlId(AID));
    return sql;
}

TSql SqlDeleteHolidays(bool AFocusedOnly, const QString &AID)
{
    TSql sql;
    // Without AFocusedOnly there is no where clause, so every holiday is deleted.
    sql.Add(" delete from tb_Holiday ");
    if (AFocusedOnly)
        sql.Add(" where ID =?", SqlId(AID));
    return sql;
}

TSql SqlSetAllPlansStatus(const QString &AStatus, const QString &APlanType)
{
    // Only plans that are enabled or disabled change, so waiting or playing rows keep their state.
    return TSql()
        .Add(" update tb_Plan set ")
        .Add(" Status=?", AStatus)
        .Add(" where Status in('已禁用','已启用') ")
        .Add(" and PlanType =?", APlanType);
}

TSql SqlSetPlanStatusById(const QString &AStatus, const QString &AID)
{
    return TSql()
        .Add(" update tb_Plan set ")
        .Add(" Status=?", AStatus)
        .Add(" where ID =?", SqlId(AID));
}

TSql SqlSetFocusedPlanStatus(const QString &AStatus, const QString &AID)
{
    // Builds the same statement as SqlSetPlanStatusById, so both share one prepared statement.
    return SqlSetPlanStatusById(AStatus, AID);
}

TSql SqlSetHolidayStatus(bool AEnable, bool AFocusedOnly, const QString &AID)
{
    TSql sql;
    // AEnable picks between the enabled and disabled status constants. Without AFocusedOnly, every
    // holiday changes.
    sql.Add(" update tb_Holiday set ")
        .Add(" Status=?", AEnable ? cStatusEnabled : cStatusDisabled);
    if (AFocusedOnly)
        sql.Add(" where ID =?", SqlId(AID));
    return sql;
}
