#pragma once

#include <QByteArray>
#include <QIcon>

namespace kivo {

// This program's own resource section as the builder left it in the file.
QByteArray ownResourceSection();

// The program icon the builder wrote into this program; a null icon when there is none or its
// resources cannot be read.
QIcon runtimeIcon();

// The icon the builder wrote into a portable program's file (its start part carries the
// resource section).
QIcon runtimeIconOf(const QString& programFile);

} // namespace kivo
