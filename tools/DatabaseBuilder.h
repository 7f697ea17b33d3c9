#pragma once

#include <QByteArray>
#include <QString>

enum class TBuildResult
{
    Created,
    Kept,
    Failed
};

// Writes a new keyed database at AFileName from the statements in
// ASchemaText, unless a file of that name exists already: an existing file is
// never touched. The file appears complete or not at all. On failure AError
// says why.
TBuildResult BuildDatabase(const QString &AFileName, const QString &ASchemaText,
                           const QByteArray &AKey, QString *AError = nullptr);
