#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// "Window.Item", or "ProgramForm" for the program's title.
struct ComponentReference
{
    QString window;
    QString item;
    bool programTitle = false;

    QString text() const;
};

// Nothing for a text that is neither "ProgramForm" nor a window name, a full stop and an item
// name. Window names hold no full stop, item names may.
std::optional<ComponentReference> parseComponentReference(const QString& text);

// Replaces every "[[Window.Item]]" in text by what currentValue gives for the reference.
// References that are malformed or for which currentValue gives nothing stay as written;
// values put in are not searched again, so a value holding "[[...]]" stays as it is.
QString substituteReferences(
    const QString& text,
    const std::function<std::optional<QString>(const ComponentReference&)>& currentValue);
// The same, and "[[=Name]]" replaced by what programValue gives for the program value Name
// (left as written when it gives nothing).
QString substituteReferences(
    const QString& text,
    const std::function<std::optional<QString>(const ComponentReference&)>& currentValue,
    const std::function<std::optional<QString>(const QString&)>& programValue);

} // namespace kivo
