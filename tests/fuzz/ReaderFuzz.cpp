// Feeds arbitrary bytes to the project document reader: it must neither crash, hang nor
// allocate without bound. Built with `make fuzz` (clang, libFuzzer, AddressSanitizer).

#include "model/KivoProjectU.h"
#include "reporting/ErrorReport.h"

#include <QByteArray>
#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString& scratchFolder()
{
    static QString folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Extracted pictures go to a private folder that is emptied after every input.
    scratchFolder() = QDir::tempPath() + QStringLiteral("/kivo-fuzz-%1").arg(getpid());
    QDir().mkpath(scratchFolder());
    qputenv("TMPDIR", scratchFolder().toLocal8Bit());
    // Format errors are reported; keep them off the network.
    kivo::setReportDelivery(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    kivo::TProject project;
    kivo::ReaderHooks hooks;
    int items = 0;
    hooks.OnItemRead = [&items](int, int) { ++items; };
    kivo::KivoProject::readDocument(project, bytes, hooks);
    QDir(scratchFolder()).removeRecursively();
    QDir().mkpath(scratchFolder());
    return 0;
}
