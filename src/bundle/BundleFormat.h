#pragma once

// The layout of a portable program, shared by the packer, the builder, the start part and the
// runtime (none of them needs Qt for it):
//
//   the start part (an ELF executable)
//   the bundle header (kHeaderSize bytes, below)
//   the bundle: one zstd frame holding the archive of the runtime, its libraries and plugins
//   the project document ("<KivoProject>" ... "</KivoProject>")
//
// The start part finds the header right after its own ELF image (the end of its section
// table). The archive is a sequence of entries: path length (u16), path, mode (u32), size
// (u64), bytes; all numbers little-endian.

#include <cstdint>
#include <cstring>
#include <string>

#include "bundle/Sha256.h"

namespace kivo::bundle {

inline constexpr char kHeaderMagic[8] = {'K', 'I', 'V', 'O', 'B', 'N', 'D', '1'};
inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::size_t kHashSize = 32;
inline constexpr std::size_t kGlibcFieldSize = 16;
// The cache folder of a bundle is named after the first bytes of its hash.
inline constexpr std::size_t kCacheNameBytes = 16;

// Files a program carries for its user (its local databases): after the bundle, before the
// document, a section of its own: kDataMagic, its whole size (u64), then entries of original
// path length (u16), original path, size (u64), bytes.
inline constexpr char kDataMagic[8] = {'K', 'I', 'V', 'O', 'D', 'A', 'T', '1'};
inline constexpr std::size_t kDataHeaderSize = 16;
inline constexpr const char* kDataOffsetVariable = "KIVO_PROGRAM_DATA";

// What the start part hands to the runtime, and the variables it changed for the runtime
// alone, which the runtime puts back before it starts anything.
inline constexpr const char* kProgramFileVariable = "KIVO_PROGRAM_FILE";
inline constexpr const char* kDocumentOffsetVariable = "KIVO_PROGRAM_DOCUMENT";
inline constexpr const char* kChangedVariablesVariable = "KIVO_HOST_CHANGED";
inline constexpr const char* kSavedVariablePrefix = "KIVO_HOST_SAVED_";
inline constexpr const char* kChangedVariables[] = {"LD_LIBRARY_PATH", "QT_PLUGIN_PATH",
                                                    "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_CONF_PATH"};
// Set by the start part when it cannot start the program: the runtime then only shows this
// text, with this title, in a message box (and ends with 0 once it was shown).
inline constexpr const char* kStartFailureVariable = "KIVO_START_FAILURE";
inline constexpr const char* kStartFailureTitleVariable = "KIVO_START_FAILURE_TITLE";
// Names inside the bundle.
inline constexpr const char* kRuntimeName = "PlainProgram.exe";
inline constexpr const char* kLibraryFolder = "lib";
inline constexpr const char* kPluginFolder = "plugins";
inline constexpr const char* kManifestName = ".kivo-manifest";

struct Header
{
    std::uint64_t compressedSize = 0;
    std::uint64_t rawSize = 0;
    std::uint8_t hash[kHashSize] = {}; // SHA-256 of the compressed bytes
    char glibc[kGlibcFieldSize] = {};  // the newest GLIBC symbol version the bundle needs

    std::string cacheName() const { return Sha256::hex(hash, kCacheNameBytes); }
};

inline void putU64(std::uint8_t* at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint64_t getU64(const std::uint8_t* at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

inline void writeHeader(const Header& header, std::uint8_t (&bytes)[kHeaderSize])
{
    std::memset(bytes, 0, kHeaderSize);
    std::memcpy(bytes, kHeaderMagic, sizeof(kHeaderMagic));
    putU64(bytes + 8, header.compressedSize);
    putU64(bytes + 16, header.rawSize);
    std::memcpy(bytes + 24, header.hash, kHashSize);
    std::memcpy(bytes + 24 + kHashSize, header.glibc, kGlibcFieldSize);
}

inline bool readHeader(const std::uint8_t* bytes, Header& header)
{
    if (std::memcmp(bytes, kHeaderMagic, sizeof(kHeaderMagic)) != 0)
        return false;
    header.compressedSize = getU64(bytes + 8);
    header.rawSize = getU64(bytes + 16);
    std::memcpy(header.hash, bytes + 24, kHashSize);
    std::memcpy(header.glibc, bytes + 24 + kHashSize, kGlibcFieldSize);
    header.glibc[kGlibcFieldSize - 1] = '\0';
    return true;
}

// Where an ELF64 image ends: its section header table comes last in the files our linker
// writes. Returns 0 when the bytes are not a 64-bit little-endian ELF header.
inline std::uint64_t elfImageEnd(const std::uint8_t* ehdr, std::size_t size)
{
    if (size < 64 || std::memcmp(ehdr,
                                 "\x7f"
                                 "ELF\x02\x01",
                                 6) != 0)
        return 0;
    const std::uint64_t sectionTable = getU64(ehdr + 0x28);
    const std::uint16_t entrySize = static_cast<std::uint16_t>(ehdr[0x3a] | (ehdr[0x3b] << 8));
    const std::uint16_t count = static_cast<std::uint16_t>(ehdr[0x3c] | (ehdr[0x3d] << 8));
    return sectionTable + std::uint64_t(entrySize) * count;
}

} // namespace kivo::bundle
