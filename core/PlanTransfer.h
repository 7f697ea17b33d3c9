#pragma once

#include "core/CalendarImport.h"

#include <QByteArray>

struct TDataStore;
struct TImportControl;

// The whole schedule as one file, to set up one computer and copy it to the
// others: the plans of the four kinds as their lists show them (enabled and
// disabled), the holidays and the make-up workdays, as JSON. The same
// schedule always gives the same bytes.
QByteArray ExportSchedule(TDataStore &AStore);

// Merges a file made by ExportSchedule, all or nothing: a plan is skipped
// when its kind has an enabled or disabled plan of that name (as adding
// one by hand is refused), a holiday when its name is taken, a make-up
// workday when its date has one. A file that is not such a file, or has a
// record it cannot read, changes nothing and says why in Error.
// Each record keeps the editors' rules (see ImportRules.h); AControl, when
// given, counts the records and can stop the import, which then stores
// nothing.
TImportSummary ImportSchedule(TDataStore &AStore, const QByteArray &AText,
                              TImportControl *AControl = nullptr);
