#pragma once

#include "core/PlanRecords.h"
#include "engine/WriteQueue.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct TDataStore;

// The writes of the run log and of one-time plans' statuses as records that
// a file can hold: what the database could not take is kept beside it, and
// written at the next start, each log entry once.

// A log entry for APlan, ended with AStatus at ACreateTime.
QJsonObject LogRecord(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                      const TPlayProof &AProof);
// A one-time plan's new status.
QJsonObject StatusRecord(const QString &AID, const QString &AStatus);
// The write a record stands for; a log entry already stored is not
// stored again. An empty write for a record that is not one of these.
TWriteQueue::TWrite WriteOfRecord(TDataStore &AStore, const QJsonObject &ARecord);

// What a record holds, in words for the user (a report of a write lost).
QString DescribeRecord(const QJsonObject &ARecord);

// The file beside the database that holds the writes kept when the
// program ended (Data/PendingWrites.json for Data/Data.dll).
QString JournalFile(const QString &ADbFile);
// The plan that plays, noted when it starts (Data/Playing.json): found at
// a start, it was cut by a crash or a power cut.
QString PlayingNoteFile(const QString &ADbFile);

// Writes ARecords to AFile through a temporary file (none removes it);
// false, with the reason in AError, when it cannot be written.
bool SaveRecords(const QString &AFile, const QList<QJsonObject> &ARecords, QString *AError);
// The records of AFile; none when it is not there. A file that cannot be
// read gives none and says why in AError.
QList<QJsonObject> LoadRecords(const QString &AFile, QString *AError);
