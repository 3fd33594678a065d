#pragma once

#include "model/GlobalValuesU.h"

#include <QString>

#include <functional>

namespace kivo {

inline constexpr const char* kIconGroupName = "gokivogo";

struct ProgramImageResult
{
    bool ok = false;
    QString programPath; // the path actually written, ".exe" appended where needed
    QString error;
};

// The path a program image is written to: ".exe" is appended unless the path already ends in
// exactly ".exe" (the test is case-sensitive, so "APP.EXE" becomes "APP.EXE.exe").
QString programImagePath(const QString& target);

// Writes the project's icon into the resources of a copy of the runtime stub at the target and
// then the project document at the payload offset. The target must already hold the copy.
// Errors are reported (call site 25) and end the build at that step: an icon error leaves the
// bare stub without a document.
ProgramImageResult buildProgramImage(TProject& project, const QString& target,
                                     const std::function<void(int)>& onProgress = {});

// Copies the runtime stub beside the builder to the target (replacing any file there) and
// builds the image in it.
ProgramImageResult copyStubAndBuild(TProject& project, const QString& target,
                                    const std::function<void(int)>& onProgress = {});

} // namespace kivo
