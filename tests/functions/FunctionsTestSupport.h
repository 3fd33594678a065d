#pragma once

#include "model/GlobalValuesU.h"

#include <QString>

#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kivo::test {

inline TItem makeItem(int itemType, const QString& name)
{
    TItem item;
    item.ItemType = itemType;
    item.Name = name;
    return item;
}

inline TWindow makeWindow(const QString& name, std::vector<TItem> items = {})
{
    TWindow window;
    window.Name = name;
    window.ArrItems = std::move(items);
    return window;
}

// A project whose windows are exactly the ones given.
inline TProject makeProject(std::vector<TWindow> windows)
{
    TProject project;
    project.ArrWindows = std::move(windows);
    return project;
}

} // namespace kivo::test
