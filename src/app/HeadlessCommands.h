#pragma once

#include <QStringList>

#include <optional>

namespace kivo {

// The sub-commands of `kivo` that run without a window: `build`, `resave`, `--version` and
// `--help`. Returns the exit code when the arguments name one of them, nothing when the
// builder should start its window instead.
std::optional<int> runHeadlessCommand(const QStringList& arguments);

// Whether the arguments (the program name first) ask for a sub-command rather than the window;
// decided before any display is touched.
bool isCommandLineForHeadless(const QStringList& arguments);
// A lone word that names no file: a mistyped sub-command, not a project to open.
bool looksLikeUnknownCommand(const QString& argument);

// Reads a project file into a fresh model the way opening it in the builder would, including
// taking over the extracted icon. Returns an error text, empty on success. A damaged document
// is an error unless acceptDamaged, when a warning is printed and what was read is kept.
class TProject;
QString loadProjectForCommand(TProject& project, const QString& path, bool acceptDamaged = false);

} // namespace kivo
