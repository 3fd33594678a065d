// Feeds arbitrary bytes to the script parser and, when they parse, to the interpreter, with step,
// time and call-depth limits: nothing may crash, hang or allocate without bound. Files are out of
// reach. Built with `make fuzz-script` (clang, libFuzzer, AddressSanitizer).

#include "script/ScriptHost.h"
#include "script/ScriptProgram.h"

#include <QByteArray>

#include <cstdint>

namespace {

// One window with an item of each shape a script can reach, answering like a program would.
class SandboxHost : public kivo::ScriptHost
{
public:
    bool hasProgramWindows() const override { return true; }
    std::optional<QString> findWindow(const QString& name) const override
    {
        if (name.compare(QLatin1String("MainWindow"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("MainWindow");
        return std::nullopt;
    }
    std::optional<kivo::ScriptItemRef> findItem(const QString& window,
                                                const QString& item) const override
    {
        for (const char* name : {"Edit", "List", "Check"}) {
            if (item.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return kivo::ScriptItemRef{window, QLatin1String(name), 0};
        }
        return std::nullopt;
    }
    QVariant property(const kivo::ScriptItemRef&, kivo::ScriptProperty property, int index) override
    {
        if (property == kivo::ScriptProperty::Items && (index < 1 || index > 3))
            throw kivo::ScriptHostError(QStringLiteral("no such line"));
        return property == kivo::ScriptProperty::Text ? QVariant(QStringLiteral("text"))
                                                      : QVariant(1);
    }
    void setProperty(const kivo::ScriptItemRef&, kivo::ScriptProperty, int,
                     const QVariant&) override
    {}
    void callMethod(const kivo::ScriptItemRef&, kivo::ScriptItemMethod, const QVariant&) override {}
    void write(const QString&) override {}
    void showMessage(const QString&) override {}
    QString inputBox(const QString&, const QString&, const QString& given) override
    {
        return given;
    }
    bool askYesNo(const QString&) override { return true; }
    void beep() override {}
    void closeProgram() override {}
    bool shouldStop() override { return false; }
    bool allowsFiles() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString source = QString::fromUtf8(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    SandboxHost host;
    kivo::ScriptProblem problem;
    const auto program = kivo::ScriptProgram::compile(source, &host, problem);
    if (!program)
        return 0;
    kivo::ScriptLimits limits;
    limits.maxSteps = 200000;
    limits.maxMilliseconds = 500;
    limits.maxCallDepth = 500;
    program->run(host, limits);
    return 0;
}
