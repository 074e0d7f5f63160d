#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <compare>
#include <optional>

// The release feed that the updater reads: one JSON object describing the newest release.
//
//     {
//         "version": "1.4.2",
//         "build": 57,
//         "downloadPage": "https://zorvane.app/download"
//     }
//
// "version" is one to four dot-separated whole numbers; "build" is a whole number from 0 up; "downloadPage"
// is the http or https page where the user gets that release. Other members are ignored, so the feed can
// grow without breaking older versions.
struct ReleaseInfo {
    QString version;
    qint64 build = 0;
    QUrl downloadPage;

    friend bool operator==(const ReleaseInfo &, const ReleaseInfo &) = default;
};

namespace ReleaseFeed {

// Feeds larger than this are not read: a release description is a few hundred bytes.
constexpr qint64 maximumSize = 64 * 1024;

// Absent for anything that is not a feed object as described above.
std::optional<ReleaseInfo> parse(const QByteArray &json);

// Compares dotted version numbers part by part, missing parts counting as 0 ("1.2" equals "1.2.0");
// absent when either text is not such a version.
std::optional<std::strong_ordering> compareVersions(const QString &a, const QString &b);

// True when `release` is later than the running version: a greater version, or the same version with a
// greater build. A running build that is not a whole number is not compared.
bool isNewer(const ReleaseInfo &release, const QString &currentVersion, const QString &currentBuild);

// "1.4.2 (57)"; a missing or empty part shows as "?".
QString versionText(const std::optional<QString> &version, const std::optional<QString> &build);

} // namespace ReleaseFeed
