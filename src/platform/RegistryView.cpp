/*
 * Presents two INI files as registry roots. HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE each own a
 * Store that opens its file with QSettings once, at construction, and records a one-sentence
 * problem when it cannot. storeOf maps the first level of a backslash key path to a store and
 * joins the remaining levels with '/' into an INI group. keyExists, subKeys and values read
 * through inGroup, and describe turns each stored QVariant into the text and type the browser
 * shows. RegistryLocation splits and joins the "key||||value" form.
 */
#include "platform/RegistryView.h"

#include "platform/UserStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QRegularExpression>
#include <QSettings>
#include <QVariant>

#include <algorithm>

namespace kivo {

namespace {

// Root names are compared with these case-insensitively everywhere below.
const QString kCurrentUser = QStringLiteral("HKEY_CURRENT_USER");
const QString kLocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE");

// The levels of a key path; empty levels (doubled or trailing separators) mean nothing.
QStringList levelsOf(const QString& keyPath)
{
    // "HKEY_CURRENT_USER\\\\App\\" gives the two levels "HKEY_CURRENT_USER" and "App".
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// A text is shown as a number only when it reads back exactly as written, so "007" or "1e3"
// stay the texts they are.
bool isCanonicalInteger(const QString& text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    // "42" and "-5" pass. "007" reads as 7, which prints as "7", and "1e3" does not parse, so
    // neither passes.
    return ok && QString::number(number) == text;
}

// Environment references in the registry's own form mark a string that is expanded on reading.
bool looksExpandable(const QString& text)
{
    // Built once. It matches "%HOME%" but not "100%" or "%1%", because the name must start with a
    // letter or underscore.
    static const QRegularExpression reference(QStringLiteral("%[A-Za-z_][A-Za-z0-9_]*%"));
    return reference.match(text).hasMatch();
}

QString bytesShown(const QByteArray& bytes)
{
    QString shown;
    for (char byte : bytes)
        shown += QStringLiteral("%1 ").arg(int(static_cast<unsigned char>(byte)), 2, 10,
                                           QLatin1Char('0'));
    return shown;
}

RegistryValue describe(const QString& name, const QVariant& value)
{
    // Starts as an "Unknown" entry whose shown name is its name; the default branch keeps that
    // type and shows only toString().
    RegistryValue described{name, name, {}, QStringLiteral("Unknown")};
    const auto quoted = [](const QString& text) {
        return QLatin1Char('"') + text + QLatin1Char('"');
    };
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // The integer test comes first, so a text such as "12" is listed unquoted as Integer. Only
        // text that is neither a number nor has a reference gets quotes.
        if (isCanonicalInteger(text)) {
            described.shownValue = text;
            described.typeText = QStringLiteral("Integer");
        } else if (looksExpandable(text)) {
            described.shownValue = text;
            described.typeText = QStringLiteral("ExString");
        } else {
            described.shownValue = quoted(text);
            described.typeText = QStringLiteral("String");
        }
        break;
    }
    case QMetaType::QStringList:
        // The INI form splits a plain text at its commas; it is still one text to the user.
        described.shownValue = quoted(value.toStringList().join(QStringLiteral(", ")));
        described.typeText = QStringLiteral("String");
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        described.shownValue = value.toString();
        described.typeText = QStringLiteral("Integer");
        break;
    case QMetaType::QByteArray:
        described.shownValue = bytesShown(value.toByteArray());
        described.typeText = QStringLiteral("Binary");
        break;
    default:
        described.shownValue = value.toString();
        break;
    }
    return described;
}

} // namespace

// --- RegistryLocation ---------------------------------------------------------------------

RegistryLocation RegistryLocation::parse(const QString& text)
{
    RegistryLocation location;
    const QString separator = QString::fromLatin1(RegistryView::kLocationSeparator);
    // Splits at the first "||||". "HKEY_CURRENT_USER\\App||||Size" gives the key path
    // "HKEY_CURRENT_USER\\App" and the value "Size". A text without the separator names only a key
    // and leaves valueName empty.
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        location.keyPath = text;
        return location;
    }
    location.keyPath = text.left(at);
    location.valueName = text.mid(at + separator.size());
    location.namesValue = true;
    return location;
}

QString RegistryLocation::text() const
{
    // Joins the parts again, so text() of a parsed location gives back the text it was parsed
    // from, even when the value name is empty.
    if (!namesValue)
        return keyPath;
    return keyPath + QString::fromLatin1(RegistryView::kLocationSeparator) + valueName;
}

// --- RegistryView -------------------------------------------------------------------------

struct RegistryView::Store
{
    QString root;
    QString path;
    std::unique_ptr<QSettings> settings; // null when the file cannot be read
    // Empty while the file can be read or does not exist yet.
    QString problem;

    // Checks run in order: a missing file gives an empty store, a folder or an unreadable file
    // gives a problem and no settings, and a file QSettings rejects also ends with no settings.
    Store(const QString& rootName, const QString& filePath) : root(rootName), path(filePath)
    {
        const QFileInfo info(path);
        if (!info.exists()) {
            // No store yet: an empty key, nothing to complain about.
            settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
            return;
        }
        if (info.isDir()) {
            problem = QStringLiteral("%1 cannot be shown: %2 is a folder, not a file.")
                          .arg(root, QDir::toNativeSeparators(path));
            return;
        }
        // Opened and closed here only to learn whether the file can be read and, if not, why;
        // QSettings does the reading.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("%1 cannot be shown: the file %2 cannot be read (%3).")
                          .arg(root, QDir::toNativeSeparators(path), file.errorString());
            return;
        }
        file.close();
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        if (settings->status() != QSettings::NoError) {
            problem = QStringLiteral("%1 cannot be shown: the file %2 is damaged.")
                          .arg(root, QDir::toNativeSeparators(path));
            // Without settings, storeOf returns nullptr for this root, so every key below it
            // reports as absent.
            settings.reset();
        }
    }
};

const QStringList& RegistryView::rootNames()
{
    static const QStringList roots{QStringLiteral("HKEY_CLASSES_ROOT"),
                                   kCurrentUser,
                                   kLocalMachine,
                                   QStringLiteral("HKEY_USERS"),
                                   QStringLiteral("HKEY_PERFORMANCE_DATA"),
                                   QStringLiteral("HKEY_CURRENT_CONFIG"),
                                   QStringLiteral("HKEY_DYN_DATA")};
    return roots;
}

QString RegistryView::systemStorePath()
{
    return QStringLiteral("/etc/kivo/registry.ini");
}

// Delegates to the two-file constructor with the per-user store file and the system file.
RegistryView::RegistryView() : RegistryView(UserStore::defaultPath(), systemStorePath()) {}

RegistryView::RegistryView(const QString& userStoreFile, const QString& systemStoreFile)
    : m_user(std::make_unique<Store>(kCurrentUser, userStoreFile)),
      m_system(std::make_unique<Store>(kLocalMachine, systemStoreFile))
{}

RegistryView::~RegistryView() = default;

QString RegistryView::userStoreFile() const
{
    return m_user->path;
}

// "HKEY_CURRENT_USER\\Software\\App" gives the user store and the group "Software/App", and the
// root alone gives the group "". The other roots, and a store without settings, give nullptr and
// leave group untouched.
const RegistryView::Store* RegistryView::storeOf(const QString& keyPath, QString* group) const
{
    const QStringList levels = levelsOf(keyPath);
    if (levels.isEmpty())
        return nullptr;
    const Store* store = nullptr;
    if (levels.front().compare(kCurrentUser, Qt::CaseInsensitive) == 0)
        store = m_user.get();
    else if (levels.front().compare(kLocalMachine, Qt::CaseInsensitive) == 0)
        store = m_system.get();
    if (!store || !store->settings)
        return nullptr;
    *group = levels.mid(1).join(QLatin1Char('/'));
    return store;
}

namespace {

// Runs a read inside the INI group of a key; the settings object is left as it was found.
template <typename Read> auto inGroup(QSettings& settings, const QString& group, Read&& read)
{
    // An empty group means the root itself, so the read happens at the top level of the file.
    if (!group.isEmpty())
        settings.beginGroup(group);
    auto result = read(settings);
    if (!group.isEmpty())
        settings.endGroup();
    return result;
}

} // namespace

bool RegistryView::keyExists(const QString& keyPath) const
{
    const QStringList levels = levelsOf(keyPath);
    // A root alone exists whenever it is one of the listed names, even with an empty or unreadable
    // store. An empty path goes on to storeOf and gives false.
    if (levels.size() == 1)
        return std::any_of(rootNames().cbegin(), rootNames().cend(), [&](const QString& root) {
            return root.compare(levels.front(), Qt::CaseInsensitive) == 0;
        });
    QString group;
    const Store* store = storeOf(keyPath, &group);
    if (!store)
        return false;
    // "Software/App" is looked up as the group "App" among the child groups of "Software". One
    // level below the root, cut is -1 and the parent is the top level.
    const qsizetype cut = group.lastIndexOf(QLatin1Char('/'));
    const QString parent = cut < 0 ? QString() : group.left(cut);
    const QString name = group.mid(cut + 1);
    return inGroup(*store->settings, parent,
                   [&](QSettings& settings) { return settings.childGroups().contains(name); });
}

QStringList RegistryView::subKeys(const QString& keyPath) const
{
    QString group;
    const Store* store = storeOf(keyPath, &group);
    // For a root, keyExists is true and the group is empty, so the file's top-level groups are
    // returned.
    if (!store || !keyExists(keyPath))
        return {};
    QStringList keys = inGroup(*store->settings, group,
                               [](QSettings& settings) { return settings.childGroups(); });
    keys.sort(Qt::CaseInsensitive);
    return keys;
}

bool RegistryView::hasSubKeys(const QString& keyPath) const
{
    return !subKeys(keyPath).isEmpty();
}

QList<RegistryValue> RegistryView::values(const QString& keyPath) const
{
    if (!keyExists(keyPath))
        return {};
    RegistryValue unnamed{QString(), QString::fromLatin1(kDefaultName),
                          QString::fromLatin1(kValueNotSet), QStringLiteral("String")};
    QList<RegistryValue> listed;
    QString group;
    if (const Store* store = storeOf(keyPath, &group)) {
        // A key's unnamed value is the entry named like the key in its parent's group; the
        // same entries of this key belong to its sub-keys.
        const qsizetype cut = group.lastIndexOf(QLatin1Char('/'));
        const QString parent = cut < 0 ? QString() : group.left(cut);
        const QString name = group.mid(cut + 1);
        // A root has no parent group to hold an unnamed value, so its "(Default)" line keeps
        // "(value not set)".
        if (!group.isEmpty()) {
            inGroup(*store->settings, parent, [&](QSettings& settings) {
                if (settings.childKeys().contains(name)) {
                    unnamed = describe(QString(), settings.value(name));
                    unnamed.shownName = QString::fromLatin1(kDefaultName);
                    // An empty value, or one shown as an empty quoted text, counts as not set.
                    if (unnamed.shownValue.isEmpty() || unnamed.shownValue == QLatin1String("\"\""))
                        unnamed.shownValue = QString::fromLatin1(kValueNotSet);
                }
                return 0;
            });
        }
        inGroup(*store->settings, group, [&](QSettings& settings) {
            const QStringList subKeys = settings.childGroups();
            for (const QString& key : settings.childKeys()) {
                // An entry named like a sub-key is that sub-key's unnamed value, so it is not
                // listed here: in "Software", an entry "App" next to a group "App" belongs to
                // "App".
                if (!subKeys.contains(key))
                    listed.append(describe(key, settings.value(key)));
            }
            return 0;
        });
    }
    listed.append(unnamed);
    // "(Default)" is added last and placed by this sort; '(' comes before any digit or letter, so
    // it leads names that start with one.
    std::sort(listed.begin(), listed.end(), [](const RegistryValue& a, const RegistryValue& b) {
        return a.shownName.compare(b.shownName, Qt::CaseInsensitive) < 0;
    });
    return listed;
}

QString RegistryView::problem(const QString& rootName) const
{
    if (rootName.compare(kCurrentUser, Qt::CaseInsensitive) == 0)
        return m_user->problem;
    if (rootName.compare(kLocalMachine, Qt::CaseInsensitive) == 0)
        return m_system->problem;
    // The other roots have no store behind them and so never have a problem.
    return {};
}

QStringList RegistryView::problems() const
{
    QStringList found;
    // User store first, then the system store; readable stores add nothing.
    for (const Store* store : {m_user.get(), m_system.get()}) {
        if (!store->problem.isEmpty())
            found.append(store->problem);
    }
    return found;
}

} // namespace kivo
