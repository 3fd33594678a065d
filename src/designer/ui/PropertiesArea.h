#pragma once

#include "model/GlobalValuesU.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

namespace kivo {

class ArrowButton;
class DesignViewport;
class NumberField;

// The properties area: the header with the selected item's (or the window's) name and type,
// the Position and Size fields with their arrows, and the place of the kind's own panel.
class PropertiesArea : public QWidget
{
    Q_OBJECT

public:
    enum Field { kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3 };

    PropertiesArea(TProject& project, TDesignerState& state, DesignViewport* viewport,
                   QWidget* parent = nullptr);

    NumberField* field(Field which) const { return m_fields[size_t(which)]; }
    ArrowButton* arrows(Field which) const { return m_arrows[size_t(which)]; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* typeLabel() const { return m_type; }

    // Shows CurrentItem, or the current window when nothing is selected.
    void refresh();
    // While a window grip is dragged, the Width and Height fields show the new size; they store
    // it in the window as if it had been typed.
    void showDraggedWindowSize(int width, int height);

private:
    void onValue(Field which, int value);
    TWindow& currentWindow();

    TProject& m_project;
    TDesignerState& m_state;
    DesignViewport* m_viewport;
    QLineEdit* m_name;
    QLabel* m_type;
    QLabel* m_kindTitle;
    std::array<NumberField*, 4> m_fields{};
    std::array<ArrowButton*, 4> m_arrows{};
};

} // namespace kivo
