#pragma once

#include "core/GridModel.h"
#include "core/SqliteDatabase.h"

// Refills a grid from a query: row k gets its label k+1 in cell 0 and the
// named columns in cells 1 onwards, in one update bracket.
void FillGrid(TVirtualTreeAdapter *AFVST, TSqlTable &ATable, const QStringList &AColumns);
