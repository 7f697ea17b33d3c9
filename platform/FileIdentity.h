#pragma once

#include <QString>

// What tells one file on disk from another that has taken its place, or from
// itself with other permissions: the same text for the same, unchanged file;
// empty when there is no file at APath. Writing to the file does not change
// it.
QString FileIdentity(const QString &APath);
