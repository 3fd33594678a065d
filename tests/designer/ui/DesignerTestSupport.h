#pragma once

#include "designer/ItemCatalogue.h"
#include "designer/ui/BuilderWindow.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <QRect>
#include <QTest>

#include <memory>

namespace kivo::test {

// Once per test program: nothing is sent anywhere, and the builder's pictures and data come
// from this build rather than from an installed copy.
inline void prepareDesignerTests()
{
    setReportDelivery(false);
    Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
}

// An item as a document holds it: the kind's defaults, then where it sits and in what.
inline TItem storedItem(int kind, const QString& name, const QRect& bounds,
                        const QString& parent = QStringLiteral("Panel10"),
                        int pageControlNumber = 0)
{
    TItem item;
    ItemCatalogue::fillDefaults(item, kind, pageControlNumber);
    item.Name = name;
    item.X = bounds.x();
    item.Y = bounds.y();
    item.Width = bounds.width();
    item.Height = bounds.height();
    item.ParentName = parent;
    return item;
}

// The size a new item of the kind gets, placed at a point.
inline QRect catalogueBounds(int kind, const QPoint& at)
{
    const TItemKind* info = ItemCatalogue::kind(kind);
    return QRect(at, info ? QSize(info->width, info->height) : QSize(0, 0));
}

// A fresh project with the builder's window on it, shown at one fixed size so surface
// coordinates are the same on every run. Test classes call showBuilder() from init() and
// closeBuilder() from cleanup(), so each test function starts from a new project.
class ShownBuilder
{
protected:
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;

    [[nodiscard]] bool showBuilder()
    {
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        m_window->resize(1280, 800);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    // The window refers to the state and the project, so it goes first.
    void closeBuilder()
    {
        m_window.reset();
        m_state.reset();
        m_project.reset();
    }
};

} // namespace kivo::test
