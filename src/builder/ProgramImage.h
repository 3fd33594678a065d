#pragma once

#include "model/GlobalValuesU.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {

inline constexpr const char* kIconGroupName = "gokivogo";

// A portable program carries everything it needs but the host's basic libraries (it runs on
// any Linux desktop); a small one is the runtime stub and the document, and needs Qt installed.
enum class ProgramForm { Portable, Small };

struct ProgramImageResult
{
    bool ok = false;
    QString programPath; // the path actually written, ".exe" appended where needed
    QString error;
    qint64 size = 0;        // bytes written
    QString glibc;          // a portable program: the newest C library version it needs
    bool reported = false;  // the error was reported to the user already (call site 25)
    QStringList travelling; // a portable program: the files it carries from this computer
    QStringList leftBehind; // ... and those it names that were too large to carry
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

// Builds the finished program of the form at the target: the runtime stub beside the builder
// (with, for a portable program, its start part and bundle), the icon and the document. The
// program is written into a scratch file beside the target that replaces the target only once
// it is whole: a failed build keeps the program that was there and leaves nothing new behind.
// A portable program carries the files its steps name unless it only runs here (Run Program),
// where it uses the originals anyway.
enum class CarriedFiles { Carried, LeftHere };
ProgramImageResult copyStubAndBuild(TProject& project, const QString& target,
                                    const std::function<void(int)>& onProgress = {},
                                    ProgramForm form = ProgramForm::Portable,
                                    CarriedFiles files = CarriedFiles::Carried);

// The same at exactly the path given, without appending ".exe" (the deploy location).
ProgramImageResult buildProgramAt(TProject& project, const QString& path,
                                  const std::function<void(int)>& onProgress = {},
                                  ProgramForm form = ProgramForm::Portable,
                                  CarriedFiles files = CarriedFiles::Carried);

// Where the builder keeps the parts of portable programs (beside the runtime stub).
QString portableStartPath();
QString portableBundlePath();
// An extra part of portable programs whose items need it: "media" or "web".
QString portablePartPath(const QString& name);

} // namespace kivo
