#pragma once

#include <QByteArray>
#include <QIcon>

namespace kivo {

// This program's own resource section as the builder left it in the file.
QByteArray ownResourceSection();

// The program icon the builder wrote into this program; a null icon when there is none or its
// resources cannot be read.
QIcon runtimeIcon();

} // namespace kivo
