#pragma once

#include "designer/ui/panels/PanelServices.h"
#include "model/GlobalValuesU.h"

#include <QWidget>

#include <array>
#include <map>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kivo {

class ArrowButton;
class DesignViewport;
class KindPanel;
class NumberField;

// The properties area: the header with the selected item's (or the window's) name and type,
// the Position and Size fields with their arrows, and the panel of the item's kind (or of the
// window). Each of the three blocks sits under a button that folds it away, so that a user who
// works in one block keeps it near the top.
class PropertiesArea : public QWidget
{
    Q_OBJECT

public:
    enum Field { kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3 };
    enum Section { kHeaderSection = 0, kGeometrySection = 1, kKindSection = 2 };

    PropertiesArea(TProject& project, TDesignerState& state, DesignViewport* viewport,
                   QWidget* parent = nullptr);

    NumberField* field(Field which) const { return m_fields[size_t(which)]; }
    ArrowButton* arrows(Field which) const { return m_arrows[size_t(which)]; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* typeLabel() const { return m_type; }
    QLabel* kindTitle() const { return m_kindTitle; }
    // The panel shown now: the selected item's kind, or the window's; none while the kind
    // section is folded away.
    KindPanel* kindPanel() const;

    // The button over a section; checked while the section is open.
    QAbstractButton* sectionButton(Section which) const { return m_sectionButtons[size_t(which)]; }
    // The block a section button folds away.
    QWidget* sectionBlock(Section which) const { return m_sectionBlocks[size_t(which)]; }
    bool sectionExpanded(Section which) const;
    // Folding a block moves everything under it up by the block's height; unfolding moves it
    // back. A folded kind section shows no panel until it is opened again.
    void setSectionExpanded(Section which, bool expanded);
    // The dialogs and hooks the panels use; other parts of the builder (and tests) replace
    // what they need.
    PanelServices& services() { return m_services; }

    // Shows CurrentItem, or the current window when nothing is selected.
    void refresh();
    // While a window grip is dragged, the Width and Height fields show the new size; they store
    // it in the window as if it had been typed.
    void showDraggedWindowSize(int width, int height);

private:
    void onValue(Field which, int value);
    void showGeometry();
    void onNameEdited(const QString& name);
    void applyName(const QString& name);
    void applyWindowName(const QString& name);
    KindPanel* panelFor(int kind);
    void showKindPanel(KindPanel* panel);
    QWidget* addSection(Section which, const QString& title, QWidget* block);
    TWindow& currentWindow();

    TProject& m_project;
    TDesignerState& m_state;
    DesignViewport* m_viewport;
    PanelServices m_services;
    QLineEdit* m_name;
    QString m_lastAcceptedName;
    QLabel* m_type;
    QLabel* m_kindTitle;
    QVBoxLayout* m_panelColumn = nullptr;
    QWidget* m_panelHost = nullptr;
    std::map<int, KindPanel*> m_panels;
    KindPanel* m_shownPanel = nullptr;
    std::array<NumberField*, 4> m_fields{};
    std::array<ArrowButton*, 4> m_arrows{};
    std::array<QAbstractButton*, 3> m_sectionButtons{};
    std::array<QWidget*, 3> m_sectionBlocks{};
    QVBoxLayout* m_column = nullptr;
};

} // namespace kivo
