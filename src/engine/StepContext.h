#pragma once

#include "engine/NetworkTransfers.h"
#include "engine/RegistryStore.h"
#include "engine/StepRunner.h"

#include <QString>

#include <atomic>

namespace kivo {

class ProgramDatabases;
class ProgramHost;
class ProgramValues;
class TProject;

// Everything a step may reach while it runs.
struct StepContext
{
    const TProject& project;
    ProgramHost& host;
    const EngineSettings& settings;
    const std::atomic<bool>& stop;
    RegistryStore registry;
    // The window that holds the item whose event runs; empty for the program items.
    QString window;
    // The program's open databases; nothing where database steps cannot run.
    ProgramDatabases* databases = nullptr;
    // The program's named values; nothing where a program keeps none (then "[[=Name]]" is
    // empty and "Set a Program Value" fails).
    ProgramValues* programValues = nullptr;

    TransferLimits fileLimits() const
    {
        return {settings.connectSeconds, settings.transferSeconds, settings.maxDownloadBytes,
                &stop};
    }
    TransferLimits textLimits() const
    {
        return {settings.connectSeconds, settings.transferSeconds, settings.maxInternetTextBytes,
                &stop};
    }
};

} // namespace kivo
