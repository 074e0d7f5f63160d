#pragma once

#include <QDateTime>
#include <QString>

// "<folder>/<name without its extension>.<label>-yyyyMMdd-HHmmss[-copy].<extension>": the name of a copy
// Zorvane keeps beside one of its files rather than overwrite what a user may still need. The time is
// local, so that the name reads as the user's clock did; a copy number above 1 tells apart two of a second.
QString besideFile(const QString &path, QStringView label, const QDateTime &date, QStringView extension,
                   int copy = 1);
