#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <stdexcept>

namespace kivo {

// A resource directory or the executable that carries it cannot be read or written.
class ResourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One resource: a typed, numbered or named block of bytes in one language.
struct KivoResource
{
    quint16 type = 0;
    quint16 id = 0;  // the identifier of a numbered resource; 0 for a named one
    QByteArray name; // the name of a named resource; empty for a numbered one
    quint16 language = 0;
    QByteArray data;

    bool isNamed() const { return !name.isEmpty(); }
};

inline constexpr quint16 kResourceTypeIcon = 3;
inline constexpr quint16 kResourceTypeIconGroup = 14;
inline constexpr quint16 kLanguageEnglishUs = 1033;
// The group under which the builder stores a program's icon and the runtime looks for it.
inline constexpr char kProgramIconGroup[] = "gokivogo";
// The reserved section of the runtime stub that holds the directory.
inline constexpr char kResourceSectionName[] = ".kivores";

// The resource directory kept in the stub's reserved section. Little-endian throughout:
//   header (16 bytes): magic "KVRS", version u16 (1), entry count u16,
//                      directory length u32 (header and entries), reserved u32 (0)
//   entry: type u16, language u16, name length u16 (0 for a numbered resource),
//          identifier u16 (0 for a named resource), data length u32,
//          then the name bytes, then the data bytes
// The rest of the section after the directory is zero.
class KivoResources
{
public:
    static constexpr qsizetype kHeaderSize = 16;
    static constexpr qsizetype kEntryHeaderSize = 12;

    // Parses a section's bytes; raises ResourceError on any inconsistency.
    static KivoResources fromSectionBytes(const QByteArray& section);
    // Reads the directory from the reserved section of an ELF executable.
    static KivoResources readFromExecutable(const QString& path);

    // The section's new bytes, exactly sectionSize long; raises ResourceError when the
    // directory does not fit.
    QByteArray toSectionBytes(qsizetype sectionSize) const;
    // Rewrites the reserved section of an ELF executable; nothing outside the section's bytes
    // is touched, and nothing at all when the directory does not fit or the file is not what
    // it should be.
    void writeToExecutable(const QString& path) const;

    const QList<KivoResource>& entries() const { return m_entries; }
    const KivoResource* find(quint16 type, quint16 id, quint16 language) const;
    const KivoResource* find(quint16 type, const QByteArray& name, quint16 language) const;
    // Replaces the entry with the same type, identifier or name and language, or adds it.
    void put(const KivoResource& resource);

    // The images of an icon group, in the group's order; images that cannot be decoded are
    // left out. Raises ResourceError when the group itself is damaged.
    QList<QImage> iconImages(const QByteArray& groupName, quint16 language) const;

private:
    QList<KivoResource> m_entries;
};

} // namespace kivo
