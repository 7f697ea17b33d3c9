#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A table as CSV for spreadsheet programs: UTF-8 with a byte-order mark (so
// Chinese reads right when the file is opened), lines ended with CR LF, a
// field quoted when it holds a comma, a quote or a line break, and quotes
// inside doubled. A field that a spreadsheet would take for a formula
// (starting with =, +, -, @, TAB or CR) is written after a ' so that it
// stays text.
QByteArray CsvText(const QStringList &AHeader, const QList<QStringList> &ARows);
