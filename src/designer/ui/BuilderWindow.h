#pragma once

#include "model/GlobalValuesU.h"

#include <QMainWindow>

class QMenu;

namespace kivo {

class DesignSurface;
class DesignViewport;
class PropertiesArea;

// The builder's main window: menus, the toolbox column, the design viewport with the program
// window being designed, and the properties area. The model and the designer state belong to
// the caller.
class BuilderWindow : public QMainWindow
{
    Q_OBJECT

public:
    BuilderWindow(TProject& project, TDesignerState& state, QWidget* parent = nullptr);

    DesignViewport* viewport() const { return m_viewport; }
    DesignSurface* surface() const;
    PropertiesArea* properties() const { return m_properties; }
    QMenu* toolsMenu() const { return m_toolsMenu; }
    QWidget* toolboxColumn() const { return m_toolboxColumn; }

    // OpenWindow: shows window index of the project on the surface.
    void openWindow(int index);

private:
    void buildMenus();

    TProject& m_project;
    TDesignerState& m_state;
    DesignViewport* m_viewport = nullptr;
    PropertiesArea* m_properties = nullptr;
    QWidget* m_toolboxColumn = nullptr;
    QMenu* m_toolsMenu = nullptr;
};

} // namespace kivo
