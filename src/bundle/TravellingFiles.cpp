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

constexpr QByteArrayView kSqliteMagic("SQLite format 3\0", 16);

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

bool isSqliteFile(const QString& path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) &&
           file.read(kSqliteMagic.size()) == kSqliteMagic;
}

void addIfDatabase(const QString& value, QStringList& files)
{
    if (value.trimmed().isEmpty() || value.contains(QStringLiteral("[[")))
        return;
    const QString path = localPath(value);
    if (QFileInfo(path).isAbsolute() && !files.contains(path) && isSqliteFile(path))
        files.append(path);
}

void addFromItem(const TItem& item, QStringList& files)
{
    for (const TKivoAction& action : item.Actions) {
        for (const auto& [key, value] : action.ParamsS)
            addIfDatabase(value, files);
    }
}

// Two databases of the same name from different folders keep apart.
QString copyName(const QString& original, const QSet<QString>& taken)
{
    const QString name = QFileInfo(original).fileName();
    QString candidate = name;
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = QStringLiteral("%1-%2").arg(n).arg(name);
    return candidate;
}

} // namespace

QStringList TravellingFiles::databasesOf(const TProject& project)
{
    QStringList files;
    for (const TWindow& window : project.ArrWindows) {
        for (const TItem& item : window.ArrItems)
            addFromItem(item, files);
    }
    for (const TItem* item : {&project.ProgramItem, &project.TrayItem, &project.TimerItem})
        addFromItem(*item, files);
    return files;
}

QByteArray TravellingFiles::section(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    QByteArray out(reinterpret_cast<const char*>(bundle::kDataMagic), sizeof(bundle::kDataMagic));
    out.append(8, '\0');
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("The database %1 cannot be read.").arg(path).toStdString());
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
    qToLittleEndian<quint64>(quint64(out.size()), out.data() + sizeof(bundle::kDataMagic));
    return out;
}

QString TravellingFiles::dataFolder(const QString& programName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kivo/") + programName;
}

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
    const QByteArray section = program.read(qint64(size) - qint64(bundle::kDataHeaderSize));
    const QString folder = dataFolder(programName);
    QSet<QString> taken;
    qsizetype at = 0;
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
            QSaveFile out(copy);
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(section.constData() + at, qint64(bytes)) != qint64(bytes) ||
                !out.commit())
                return QStringLiteral("%1 cannot be written.").arg(copy);
        }
        at += qsizetype(bytes);
        const QMutexLocker locked(&copies().lock);
        copies().byOriginal.insert(original, copy);
    }
    return {};
}

QString TravellingFiles::resolve(const QString& path)
{
    const QMutexLocker locked(&copies().lock);
    return copies().byOriginal.value(path, path);
}

} // namespace kivo
