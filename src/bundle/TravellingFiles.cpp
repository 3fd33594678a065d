/*
 * Collects the local files a project's items name, packs them into the data section of a portable
 * program, and unpacks them on the machine that runs it. filesOf walks every window item plus the
 * program, tray and timer items, and sorts absolute file paths into travelling and too-large
 * lists. section writes the chosen files in the order given. install reads them back into a
 * per-program data folder and records, in a process-wide map guarded by a mutex, where each
 * original now lives. resolve reads that map, so it only redirects paths after install has run.
 */
#include "bundle/TravellingFiles.h"

#include "bundle/BundleFormat.h"
#include "engine/ValueSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

namespace kivo {

namespace {

// This map from original path to installed copy is shared by install and resolve, which may run on
// different threads.
struct Copies
{
    QMutex lock;
    QHash<QString, QString> byOriginal;
};

Copies& copies()
{
    static Copies instance;
    return instance;
}

// Where the receiving computer has its own files: a step that names these means the computer's
// own copy (a program to launch, a system file to read), never the builder's.
bool isSystemPath(const QString& path)
{
    // A path is treated as system-owned only by prefix, so "/usr/share/x" matches while a relative
    // "usr/x" does not.
    static const char* const kSystemFolders[] = {
        "/usr/", "/etc/",  "/bin/", "/sbin/", "/lib/", "/lib32/",   "/lib64/", "/libx32/",
        "/opt/", "/proc/", "/sys/", "/dev/",  "/run/", "/var/lib/", "/snap/",  "/boot/"};
    for (const char* folder : kSystemFolders) {
        if (path.startsWith(QLatin1String(folder)))
            return true;
    }
    return false;
}

void addIfFile(const QString& value, TravellingFiles::Choice& choice)
{
    // A name built from items' values at run time is not known here; a web address is fetched.
    if (value.trimmed().isEmpty() || value.contains(QStringLiteral("[[")) ||
        value.contains(QStringLiteral("://")) || value.contains(QLatin1Char('\n')))
        return;
    const QString path = localPath(value);
    const QFileInfo info(path);
    // Only existing regular files with absolute paths are taken. A file already listed in either
    // list is not added twice.
    if (!info.isAbsolute() || isSystemPath(path) || !info.isFile() ||
        choice.travelling.contains(path) || choice.tooLarge.contains(path))
        return;
    // The size limit splits files rather than dropping them, so the caller can report the ones
    // left out.
    if (info.size() > TravellingFiles::kLargestTravellingFile)
        choice.tooLarge.append(path);
    else
        choice.travelling.append(path);
}

void addFromItem(const TItem& item, TravellingFiles::Choice& choice)
{
    // Only a media player's Location is checked; the action string parameters of every item are
    // checked as well.
    if (item.ItemType == kItemMediaPlayer)
        addIfFile(item.Location, choice);
    for (const TKivoAction& action : item.Actions) {
        for (const auto& [key, value] : action.ParamsS)
            addIfFile(value, choice);
    }
}

// A program or script the steps launch stays one on the receiving computer; the section keeps
// no file modes, so it is known by its first bytes.
bool isProgram(QByteArrayView content)
{
    // Only an ELF header or a "#!" line counts as a program, so other files never get execute
    // rights.
    return content.startsWith(QByteArrayView("\x7f"
                                             "ELF")) ||
           content.startsWith(QByteArrayView("#!"));
}

// Two files of the same name from different folders keep apart.
QString copyName(const QString& original, const QSet<QString>& taken)
{
    // A taken name gets a number in front, so "data.db" becomes "2-data.db", then "3-data.db".
    const QString name = QFileInfo(original).fileName();
    QString candidate = name;
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = QStringLiteral("%1-%2").arg(n).arg(name);
    return candidate;
}

} // namespace

TravellingFiles::Choice TravellingFiles::filesOf(const TProject& project)
{
    Choice choice;
    for (const TWindow& window : project.ArrWindows) {
        for (const TItem& item : window.ArrItems)
            addFromItem(item, choice);
    }
    // These three items belong to the project rather than to a window, so they are walked
    // separately.
    for (const TItem* item : {&project.ProgramItem, &project.TrayItem, &project.TimerItem})
        addFromItem(*item, choice);
    return choice;
}

QByteArray TravellingFiles::section(const QStringList& files)
{
    // With no files there is no section at all, not an empty one.
    if (files.isEmpty())
        return {};
    QByteArray out(reinterpret_cast<const char*>(bundle::kDataMagic), sizeof(bundle::kDataMagic));
    // These eight zero bytes reserve the total size, which is only known after every entry has
    // been written.
    out.append(8, '\0');
    for (const QString& path : files) {
        QFile file(path);
        // An unreadable file stops the whole section with an exception rather than leaving that
        // file out.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("The file %1 cannot be read.").arg(path).toStdString());
        const QByteArray name = path.toUtf8();
        const QByteArray bytes = file.readAll();
        char number[8];
        qToLittleEndian<quint16>(quint16(name.size()), number);
        out.append(number, 2);
        out.append(name);
        qToLittleEndian<quint64>(quint64(bytes.size()), number);
        out.append(number, 8);
        out.append(bytes);
    }
    // The size counts the 16-byte header. For example, one 10-byte file at "/a/x.db" gives 16 + 2
    // + 7 + 8 + 10 = 43.
    qToLittleEndian<quint64>(quint64(out.size()), out.data() + sizeof(bundle::kDataMagic));
    return out;
}

QString TravellingFiles::dataFolder(const QString& programName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kivo/") + programName;
}

// Returns an empty string on success, or a message naming what could not be read or written.
QString TravellingFiles::install(const QString& programFile, qint64 sectionOffset,
                                 const QString& programName)
{
    QFile program(programFile);
    if (!program.open(QIODevice::ReadOnly) || !program.seek(sectionOffset))
        return QStringLiteral("%1 cannot be read.").arg(programFile);
    const QByteArray header = program.read(bundle::kDataHeaderSize);
    if (header.size() != qsizetype(bundle::kDataHeaderSize) ||
        !header.startsWith(QByteArrayView(bundle::kDataMagic, sizeof(bundle::kDataMagic))))
        return QStringLiteral("The program's data in %1 is damaged.").arg(programFile);
    const quint64 size = qFromLittleEndian<quint64>(header.constData() + 8);
    // The stored size includes the header, so only the entries remain to be read. In the example
    // above, that is 43 - 16 = 27 bytes.
    const QByteArray section = program.read(qint64(size) - qint64(bundle::kDataHeaderSize));
    const QString folder = dataFolder(programName);
    QSet<QString> taken;
    qsizetype at = 0;
    // Every length is checked against the bytes actually read before use, so a truncated section
    // gives the "damaged" message instead of reading past the end.
    while (at < section.size()) {
        if (section.size() - at < 2)
            return QStringLiteral("The program's data in %1 is damaged.").arg(programFile);
        const quint16 nameSize = qFromLittleEndian<quint16>(section.constData() + at);
        if (section.size() - at < 2 + nameSize + 8)
            return QStringLiteral("The program's data in %1 is damaged.").arg(programFile);
        const QString original = QString::fromUtf8(section.constData() + at + 2, nameSize);
        const quint64 bytes = qFromLittleEndian<quint64>(section.constData() + at + 2 + nameSize);
        at += 2 + nameSize + 8;
        if (quint64(section.size() - at) < bytes)
            return QStringLiteral("The program's data in %1 is damaged.").arg(programFile);
        // The name is reserved even when this file is skipped below. Copy names therefore do not
        // depend on which originals happen to exist on this machine.
        const QString name = copyName(original, taken);
        taken.insert(name);
        // On the machine it was built on, the program works on the designer's own database,
        // as the builder's Run Program does; elsewhere on the user's copy.
        if (QFileInfo(original).isFile()) {
            at += qsizetype(bytes);
            continue;
        }
        const QString copy = QDir(folder).filePath(name);
        // The user's records live in the copy: a later start never writes over it.
        if (!QFileInfo::exists(copy)) {
            if (!QDir().mkpath(folder))
                return QStringLiteral("The folder %1 cannot be made.").arg(folder);
            const QByteArrayView content(section.constData() + at, qsizetype(bytes));
            // QSaveFile only replaces the target on commit, so a failed write leaves no
            // half-written copy behind.
            QSaveFile out(copy);
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(content.data(), qint64(bytes)) != qint64(bytes) || !out.commit())
                return QStringLiteral("%1 cannot be written.").arg(copy);
            // A program or script regains the owner's execute bit, because the section keeps no
            // file modes.
            if (isProgram(content))
                QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner |
                                                QFileDevice::ExeUser);
        }
        at += qsizetype(bytes);
        // The copy is recorded whether it was just written or already there. Skipped originals are
        // not recorded, so resolve leaves their paths unchanged.
        const QMutexLocker locked(&copies().lock);
        copies().byOriginal.insert(original, copy);
    }
    return {};
}

// A path install did not record comes back as it is.
QString TravellingFiles::resolve(const QString& path)
{
    const QMutexLocker locked(&copies().lock);
    return copies().byOriginal.value(path, path);
}

} // namespace kivo
