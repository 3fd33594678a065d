#pragma once

#include "builder/KivoResources.h"

#include <QString>

namespace kivo {

// The icon file cannot be used.
class IconError : public ResourceError
{
public:
    using ResourceError::ResourceError;
};

// Writes a program's icon into the resources of a copy of the runtime stub.
class IconChanger
{
public:
    // Writes the n images of the icon file as icon resources 0..n-1 and their directory as the
    // icon group groupName, all in language 1033; the image's other resources stay. Raises
    // IconError for an unusable icon file and ResourceError for an image that cannot take the
    // icon; the image is then left exactly as it was.
    static void changeIcon(const QString& imagePath, const QString& iconPath,
                           const QString& groupName);
};

} // namespace kivo
