#include "engine/ProgramHost.h"

#include <cstdio>

namespace kivo {

namespace {

HostResult noScripts()
{
    return HostResult::failure(QStringLiteral("Scripts cannot reach items in this program."));
}

} // namespace

HostResult ProgramHost::readProperty(const ScriptItemRef&, ScriptProperty, int, QVariant&)
{
    return noScripts();
}

HostResult ProgramHost::writeProperty(const ScriptItemRef&, ScriptProperty, int, const QVariant&)
{
    return noScripts();
}

HostResult ProgramHost::callItemMethod(const ScriptItemRef&, ScriptItemMethod, const QVariant&)
{
    return noScripts();
}

std::optional<QString> ProgramHost::askText(const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

bool ProgramHost::askYesNo(const QString&)
{
    return false;
}

void ProgramHost::writeOutput(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace kivo
