#include "runtime/RuntimeIcon.h"

namespace kivo {
namespace {

// Room for a multi-size icon including a 256-pixel image stored as an uncompressed bitmap.
constexpr unsigned kSectionSize = 1024 * 1024;

// The builder rewrites these bytes in each copy of this program (the icon's resources). The
// initialiser is an empty resource directory: data that is not all zeros keeps the section in
// the file (zeros alone may become a section without file bytes), and `used` keeps the
// compiler from dropping an array that nothing seems to read.
__attribute__((section(".kivores"), used)) const unsigned char kKivoResSection[kSectionSize] = {
    'K', 'V', 'R', 'S', // magic
    1,   0,             // version
    0,   0,             // entries
    16,  0,   0,   0,   // directory length: the header alone
};

} // namespace

QByteArray ownResourceSection()
{
    // The compiler knows the initialiser above and could fold reads of the array into it; the
    // file holds different bytes by the time this runs, so the pointer is made opaque.
    const unsigned char* bytes = kKivoResSection;
    __asm__("" : "+r"(bytes));
    return QByteArray(reinterpret_cast<const char*>(bytes), kSectionSize);
}

} // namespace kivo
