#pragma once

#include <QString>

namespace kivo {

// How a runtime started by a portable program's start part finds its program: the start part
// names the program file and where its document begins, and changed some of the environment
// for the runtime alone.
struct PortableLaunch
{
    bool active = false;
    QString programFile;
    qint64 documentOffset = -1;
    qint64 dataOffset = -1; // the files the program carries, -1 when none
};

// Reads what the start part handed over and takes it out of the environment.
PortableLaunch takePortableLaunch();

// Puts back the variables the start part changed for the runtime (its library path above all),
// so that programs the runtime starts get the user's own environment. The runtime's own
// libraries were found when it started and stay loaded.
void restoreHostEnvironment();

} // namespace kivo
