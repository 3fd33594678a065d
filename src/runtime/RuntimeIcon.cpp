#include "runtime/RuntimeIcon.h"

#include "builder/KivoResources.h"

#include <QPixmap>

namespace kivo {

namespace {

template <typename ReadResources> QIcon iconFrom(ReadResources readResources)
{
    QIcon icon;
    try {
        const KivoResources resources = readResources();
        for (const QImage& image : resources.iconImages(kProgramIconGroup, kLanguageEnglishUs))
            icon.addPixmap(QPixmap::fromImage(image));
    } catch (const ResourceError&) {
        // A program whose icon cannot be read still runs; it shows the default window icon.
        return {};
    }
    return icon;
}

} // namespace

QIcon runtimeIcon()
{
    return iconFrom([] { return KivoResources::fromSectionBytes(ownResourceSection()); });
}

QIcon runtimeIconOf(const QString& programFile)
{
    return iconFrom([&] { return KivoResources::readFromExecutable(programFile); });
}

} // namespace kivo
