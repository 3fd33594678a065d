#pragma once

#include "designer/ui/panels/PanelServices.h"
#include "model/GlobalValuesU.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace kivo {

class DesignSurface;
class DesignViewport;

// The panel of one item kind, or of the window (kind 0): its fields are made from a short
// description per kind, every field edits CurrentItem (the current window for the window
// panel) and the surface shows the change at once.
class KindPanel : public QWidget
{
    Q_OBJECT

public:
    // Every caption of the properties area takes this width, so that the fields of the header
    // and of every panel start at one line.
    static constexpr int kLabelWidth = 100;

    struct Context
    {
        TProject& project;
        TDesignerState& state;
        DesignViewport* viewport;
        PanelServices& services;
        // The Position and Size fields show CurrentItem's bounds again.
        std::function<void()> showGeometry;
    };

    KindPanel(int kind, Context context, QWidget* parent = nullptr);

    int kind() const { return m_kind; }
    // Every field shows its model value; nothing in the model changes.
    void load();

    // The entries of the media player's track bar lists, as they are offered.
    static QStringList trackBarEntries(const TWindow& window);
    // The DB Grids of every window, as the DB Navigator's "Control" list offers them.
    static QStringList dbGridEntries(const TProject& project);

private:
    using Loader = std::function<void()>;

    TItem& item() { return m_context.state.CurrentItem; }
    TWindow& currentWindow();
    DesignSurface* surface() const;
    // Before a field changes the model: the undo snapshot of the change. A typed field makes
    // one step of all its typing until it is left or Enter pressed (typingField wires that).
    void beginChange();
    void beginTyping(QWidget* field);
    void typingField(QLineEdit* field);
    // After a field changed CurrentItem: the surface shows it and the work counts as changed.
    void changed();

    // Row builders. Each adds a labelled field whose object name is its caption.
    QLineEdit* addText(const QString& caption, QString TItem::*field);
    QComboBox* addChoice(const QString& caption, const QStringList& choices, int TItem::*field);
    void addNumber(const QString& caption, int TItem::*field);
    void addConvertedNumber(const QString& caption, int TItem::*field);
    // A Number Field's decimals: 0 to kMostDecimals.
    void addDecimals();
    void addCheck(const QString& caption, bool TItem::*field);
    void addTrueFalse(const QString& caption, bool TItem::*field);
    void addPicture(const QString& caption, QString TItem::*field, bool flash);
    void addMedia();
    void addCommand(const QString& caption, const QString& command, std::function<void()> run,
                    std::function<QString()> shown = {});
    void addDate(const QString& caption);
    void addTrackPosition();
    void addGridSize();
    void addColour();
    void addFont();
    void addMediaLinks();
    void addNavigatorControl();
    void addCommonRows(bool takesFont);
    void addWindowRows();

    void addRow(const QString& caption, QWidget* field);
    void addRow(const QString& caption, QLayout* fields);

    void editList(QString TItem::*field);
    void editCheckList();
    void editDefaultText();
    void editPages();
    void browsePicture(QString TItem::*field, QLineEdit* shown, bool flash);
    void linkTrackBar(int entry, const QString& role);

    int m_kind;
    Context m_context;
    QFormLayout* m_form;
    std::vector<Loader> m_loaders;
};

} // namespace kivo
