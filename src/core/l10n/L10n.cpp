#include "core/l10n/L10n.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

LocalizedBundle::LocalizedBundle(QString path, QHash<QString, QString> table)
    : m_path(std::move(path)), m_table(std::move(table)) {}

std::optional<QString> LocalizedBundle::text(const QString &key) const {
    const auto it = m_table.constFind(key);
    if (it == m_table.constEnd())
        return std::nullopt;
    return *it;
}

namespace L10n {

namespace {

// The active language and its table live together in one box, so that a lookup on any thread never pairs
// the code of one language with the table of another.
struct Box {
    QMutex lock;
    QString activeLanguageCode;
    std::shared_ptr<const LocalizedBundle> activeBundle;

    Box() {
        activeLanguageCode = preferredSupportedLanguage(systemPreferredLanguages());
        activeBundle = bundle(activeLanguageCode, defaultHostRoot());
    }
};

Box &sharedBox() {
    static Box box; // created exactly once, also when threads race to the first lookup
    return box;
}

struct Snapshot {
    QString code;
    std::shared_ptr<const LocalizedBundle> bundle;
};

Snapshot snapshot() {
    Box &box = sharedBox();
    QMutexLocker locker(&box.lock);
    return {box.activeLanguageCode, box.activeBundle};
}

std::optional<QString> readTable(const QString &folder) {
    QFile file(folder + QStringLiteral("/Localizable.strings"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString normalizedTag(QString tag) {
    // POSIX locale names ("pt_BR.UTF-8@euro") and BCP 47 tags ("pt-BR") name the same thing.
    const qsizetype cut = tag.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        tag.truncate(cut);
    return tag.replace(QLatin1Char('_'), QLatin1Char('-')).trimmed();
}

} // namespace

QString defaultHostRoot() {
    return QStringLiteral(":/l10n");
}

const QStringList &supportedLanguageCodes() {
    static const QStringList codes{QStringLiteral("en"),    QStringLiteral("ru"),      QStringLiteral("es"),
                                   QStringLiteral("de"),    QStringLiteral("fr"),      QStringLiteral("it"),
                                   QStringLiteral("pt-BR"), QStringLiteral("zh-Hans"), QStringLiteral("ja"),
                                   QStringLiteral("ko"),    QStringLiteral("uk")};
    return codes;
}

QString string(const QString &key) {
    const Snapshot current = snapshot();
    return current.bundle->text(key).value_or(key);
}

QString format(const QString &key, const QVariantList &args) {
    const Snapshot current = snapshot();
    const QString pattern = current.bundle->text(key).value_or(key);
    return formatString(pattern, args, QLocale(current.code));
}

// The matching rule: the preferences are tried in order and the first one that names a supported language
// wins. A preference matches a supported code exactly (ignoring case), or through its language alone, so a
// regional variant falls to the supported language ("de-CH" gives "de"). Two languages are offered in one
// variant only: every Portuguese gives "pt-BR", and Chinese gives "zh-Hans" unless the preference asks for
// the traditional script ("zh-Hant") or a region that writes it (Taiwan, Hong Kong, Macao), which matches
// nothing. A language we do not offer ("sv") matches nothing; when nothing matches, the answer is "en".
QString preferredSupportedLanguage(const QStringList &preferredLanguages) {
    const QStringList &supported = supportedLanguageCodes();
    for (const QString &preference : preferredLanguages) {
        const QString tag = normalizedTag(preference);
        if (tag.isEmpty())
            continue;
        for (const QString &code : supported) {
            if (tag.compare(code, Qt::CaseInsensitive) == 0)
                return code;
        }
        const QStringList subtags = tag.toLower().split(QLatin1Char('-'));
        const QString language = subtags.first();
        if (language == QLatin1String("pt"))
            return QStringLiteral("pt-BR");
        if (language == QLatin1String("zh")) {
            static const QStringList traditional{QStringLiteral("hant"), QStringLiteral("tw"),
                                                 QStringLiteral("hk"), QStringLiteral("mo")};
            const bool isTraditional = std::any_of(subtags.begin() + 1, subtags.end(),
                                                   [](const QString &s) { return traditional.contains(s); });
            if (isTraditional)
                continue;
            return QStringLiteral("zh-Hans");
        }
        if (supported.contains(language))
            return language;
    }
    return QStringLiteral("en");
}

std::shared_ptr<const LocalizedBundle> bundle(const QString &code, const QString &hostRoot) {
    for (const QString &candidate : {code, QStringLiteral("en")}) {
        const QString folder = hostRoot + QLatin1Char('/') + candidate + QStringLiteral(".lproj");
        if (const auto text = readTable(folder))
            return std::make_shared<const LocalizedBundle>(folder, parseStrings(*text));
    }
    const auto rootText = readTable(hostRoot);
    return std::make_shared<const LocalizedBundle>(hostRoot, rootText ? parseStrings(*rootText)
                                                                      : QHash<QString, QString>{});
}

QStringList systemPreferredLanguages() {
    return QLocale::system().uiLanguages();
}

QString activeLanguageCode() {
    return snapshot().code;
}

QString BundleBox::activate(AppLanguage language, const QString &hostRoot,
                            const QStringList &preferredLanguages) {
    const QString code =
        language == AppLanguage::system ? preferredSupportedLanguage(preferredLanguages) : rawValue(language);
    // Reading the table happens outside the lock; only the swap of both fields is guarded.
    auto table = bundle(code, hostRoot);
    Box &box = sharedBox();
    QMutexLocker locker(&box.lock);
    box.activeLanguageCode = code;
    box.activeBundle = std::move(table);
    return code;
}

QString excerpt(const QString &outside, qsizetype limit) {
    if (outside.size() <= limit)
        return outside;
    // Never between the two halves of a surrogate pair.
    if (limit > 0 && outside.at(limit - 1).isHighSurrogate())
        --limit;
    return outside.left(limit) + QChar(0x2026);
}

QString systemError(int errorNumber, const QString &raw) {
    static constexpr std::pair<int, const char *> known[] = {
        {ENOENT, L10n::key("error.system.no_such_file")},
        {EACCES, L10n::key("error.system.permission_denied")},
        {EPERM, L10n::key("error.system.not_permitted")},
        {ENOTDIR, L10n::key("error.system.not_a_folder")},
        {EISDIR, L10n::key("error.system.is_a_folder")},
        {ENOSPC, L10n::key("error.system.no_space")},
        {EDQUOT, L10n::key("error.system.quota")},
        {EROFS, L10n::key("error.system.read_only")},
        {EEXIST, L10n::key("error.system.exists")},
        {ENAMETOOLONG, L10n::key("error.system.name_too_long")},
        {ELOOP, L10n::key("error.system.link_loop")},
        {EBUSY, L10n::key("error.system.busy")},
        {ETXTBSY, L10n::key("error.system.busy")},
        {EIO, L10n::key("error.system.input_output")},
        {ENOTEMPTY, L10n::key("error.system.not_empty")},
        {EXDEV, L10n::key("error.system.other_device")},
    };
    for (const auto &[number, key] : known)
        if (number == errorNumber)
            return string(QString::fromLatin1(key));
    if (!raw.isEmpty() || errorNumber == 0)
        return raw;
    return systemErrorText(errorNumber);
}

QString systemErrorAt(const QString &path, int errorNumber) {
    return path + QStringLiteral(": ") + systemError(errorNumber);
}

} // namespace L10n
