/*
 * Turns an icon file into the runtime stub's icon resources and stores them in a program image.
 * iconResources parses and checks the whole icon file into one resource per image plus a group
 * directory that refers to them by number. changeIcon then reads the image's existing resources,
 * puts the new ones over those with the same key and writes the result back, so nothing is written
 * until the icon file has passed every check.
 */
#include "builder/IconChanger.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace kivo {
namespace {

constexpr qsizetype kIconHeaderSize = 6;
// Each directory entry holds the image's size at byte 8 and its offset in the file at byte 12.
constexpr qsizetype kIconEntrySize = 16;
// The group keeps an entry's width, height, colours, reserved byte, planes, bits per pixel and
// image size, and puts the resource identifier where the file has the image offset.
constexpr qsizetype kKeptEntryBytes = 12;
constexpr quint16 kIconFileType = 1;

[[noreturn]] void failIcon(const QString& message)
{
    throw IconError(message.toStdString());
}

// The icon file's images as icon resources, followed by their group; everything is checked
// before anything is written.
QList<KivoResource> iconResources(const QString& iconPath, const QByteArray& groupName)
{
    QFile file(iconPath);
    if (!file.open(QIODevice::ReadOnly))
        failIcon(QStringLiteral("%1 cannot be opened: %2").arg(iconPath, file.errorString()));
    const QByteArray bytes = file.readAll();
    const auto damaged = [&](const QString& why) {
        failIcon(QStringLiteral("The icon file %1 is damaged: %2").arg(iconPath, why));
    };
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    };

    if (bytes.size() < kIconHeaderSize)
        damaged(QStringLiteral("it has no header"));
    if (u16(0) != 0 || u16(2) != kIconFileType)
        failIcon(QStringLiteral("%1 is not an icon file").arg(iconPath));
    const quint16 count = u16(4);
    if (count == 0)
        damaged(QStringLiteral("it holds no images"));
    // Checked before the loop so that every u16 and u32 read of an entry stays inside the bytes.
    if (bytes.size() < kIconHeaderSize + kIconEntrySize * count)
        damaged(QStringLiteral("its directory of %1 images is cut short").arg(count));

    QList<KivoResource> resources;
    QByteArray group = bytes.first(kIconHeaderSize);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype entry = kIconHeaderSize + kIconEntrySize * i;
        const quint32 size = u32(entry + 8);
        const quint32 offset = u32(entry + 12);
        // The offset is checked first so that bytes.size() - offset cannot go below zero; a
        // 100-byte file with offset 90 and size 20 fails because 20 > 10.
        if (size == 0 || offset > quint64(bytes.size()) || size > bytes.size() - offset)
            damaged(QStringLiteral("image %1 is empty or lies outside the file").arg(i));
        resources.append(
            {kResourceTypeIcon, i, {}, kLanguageEnglishUs, bytes.sliced(offset, size)});
        // The 12 kept bytes plus the 2-byte identifier below make each group entry 14 bytes long,
        // matching the group entries KivoResources reads, where bytes 12 and 13 hold the number of
        // the icon resource.
        group.append(bytes.sliced(entry, kKeptEntryBytes));
        char id[2];
        qToLittleEndian<quint16>(i, id);
        group.append(id, sizeof(id));
    }
    // The group copies the file's header, so its image count equals the number of icon resources
    // 0..count-1 above.
    resources.append({kResourceTypeIconGroup, 0, groupName, kLanguageEnglishUs, group});
    return resources;
}

} // namespace

void IconChanger::changeIcon(const QString& imagePath, const QString& iconPath,
                             const QString& groupName)
{
    if (iconPath.trimmed().isEmpty() || !QFileInfo(iconPath).isFile())
        failIcon(QStringLiteral("Invalide filename %1").arg(iconPath));
    if (groupName.isEmpty())
        failIcon(QStringLiteral("The icon group needs a name"));
    const QList<KivoResource> icon = iconResources(iconPath, groupName.toUtf8());
    KivoResources resources = KivoResources::readFromExecutable(imagePath);
    // put replaces a resource with the same type, language and number, or name for the group, and
    // appends any other.
    for (const KivoResource& resource : icon)
        resources.put(resource);
    resources.writeToExecutable(imagePath);
}

} // namespace kivo
