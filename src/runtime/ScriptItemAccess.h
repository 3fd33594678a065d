#pragma once

#include "engine/ProgramHost.h"

class QWidget;

namespace kivo {

// What a script's Window.Item.Property does on an item's widget. Called on the user-interface
// thread. Lines, options and indexes count from 1 (0: none selected).
class ScriptItemAccess
{
public:
    static HostResult read(int itemType, QWidget* widget, ScriptProperty property, int index,
                           QVariant& value);
    static HostResult write(int itemType, QWidget* widget, ScriptProperty property, int index,
                            const QVariant& value);
    static HostResult call(int itemType, QWidget* widget, ScriptItemMethod method,
                           const QVariant& argument);
};

} // namespace kivo
