#pragma once

#include "core/PlanRecords.h"
#include "core/SqliteDatabase.h"

// Every statement the program sends, one builder per issuing operation.
// Values are bound to the "?" of their line; the lines, clauses and orders
// are fixed here and nowhere else.

// One plan kind's grid: enabled and disabled plans by begin time.
TSql SqlGetPlanList(const QString &APlanType);
// One-time plans left waiting or playing.
TSql SqlGetOncePlayingList();
// All holidays by begin date.
TSql SqlGetHolidayList();
// Today's log entries (AToday true, ATodayDate "yyyy-MM-dd") or all of them,
// newest first.
TSql SqlShowLog(bool AToday, const QString &ATodayDate);
// One log entry for a plan and the event's status.
TSql SqlAddLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus);
TSql SqlDeleteAllLog();
// A plan name already used by an enabled or disabled plan of the type.
TSql SqlIsExists(const QString &APlanName, const QString &APlanType);
// A new plan, enabled.
TSql SqlAddPlan(const TPlan &APlan);
// A changed plan (name, dates, times, music, range) by APlan.ID.
TSql SqlEditPlan(const TPlan &APlan);
// A holiday name already used.
TSql SqlIsHolidayExists(const QString &AHolidayName);
// A new holiday with its status.
TSql SqlAddHoliday(const THoliday &AHoliday);
// A changed holiday (name and dates) by AHoliday.ID.
TSql SqlEditHoliday(const THoliday &AHoliday);
// The plan with AID of the type (AFocusedOnly), or every plan of the type.
TSql SqlDeletePlans(const QString &APlanType, bool AFocusedOnly, const QString &AID = QString());
// The holiday with AID (AFocusedOnly), or every holiday.
TSql SqlDeleteHolidays(bool AFocusedOnly, const QString &AID = QString());
// Enable or disable every enabled or disabled plan of the type.
TSql SqlSetAllPlansStatus(const QString &AStatus, const QString &APlanType);
// One plan's status by its ID (the scheduler and playback).
TSql SqlSetPlanStatusById(const QString &AStatus, const QString &AID);
// The focused plan's status (the plan menus).
TSql SqlSetFocusedPlanStatus(const QString &AStatus, const QString &AID);
// Enable or disable the holiday with AID (AFocusedOnly), or every holiday.
TSql SqlSetHolidayStatus(bool AEnable, bool AFocusedOnly, const QString &AID = QString());
