/*
 * Composes the sibling name purely as text; whether that name is already taken is left to the
 * caller.
 */
#include "platform/BesideFile.h"

#include <QFileInfo>
#include <QLocale>

QString besideFile(const QString &path, QStringView label, const QDateTime &date, QStringView extension,
                   int copy) {
    const QFileInfo info(path);
    QString stem = info.fileName();
    // Only the last extension goes: "a.tar.gz" gives "a.tar", while ".bashrc", with its dot at 0,
    // stays whole.
    if (const qsizetype dot = stem.lastIndexOf(QLatin1Char('.')); dot > 0)
        stem.truncate(dot);
    QString name = info.path() + QLatin1Char('/') + stem + QLatin1Char('.');
    name.append(label);
    name += QLatin1Char('-') + QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    if (copy > 1)
        name += QStringLiteral("-%1").arg(copy);
    name += QLatin1Char('.');
    name.append(extension);
    return name;
}
