#pragma once

#include <QStringList>

#include <optional>

namespace kivo {

// The sub-commands of `kivo` that run without a window: `build`, `resave`, `--version` and
// `--help`. Returns the exit code when the arguments name one of them, nothing when the
// builder should start its window instead.
std::optional<int> runHeadlessCommand(const QStringList& arguments);

// Reads a project file into a fresh model the way opening it in the builder would, including
// taking over the extracted icon. Returns an error text, empty on success.
class TProject;
QString loadProjectForCommand(TProject& project, const QString& path);

} // namespace kivo
