#include "runtime/RuntimeIcon.h"

#include "builder/KivoResources.h"

#include <QPixmap>

namespace kivo {

QIcon runtimeIcon()
{
    QIcon icon;
    try {
        const KivoResources resources = KivoResources::fromSectionBytes(ownResourceSection());
        for (const QImage& image : resources.iconImages(kProgramIconGroup, kLanguageEnglishUs))
            icon.addPixmap(QPixmap::fromImage(image));
    } catch (const ResourceError&) {
        // A program whose icon cannot be read still runs; it shows the default window icon.
        return {};
    }
    return icon;
}

} // namespace kivo
