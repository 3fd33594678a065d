#pragma once

#include "designer/ui/panels/PanelServices.h"
#include "model/GlobalValuesU.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kivo {

class DesignSurface;

// "Window Background": how the current window's client area is filled (a colour, a picture or
// nothing). Every choice is written into the window at once and shown on the design surface
// while the dialog is still open, so there is nothing to confirm or cancel at the end. Run it
// modally (exec()); while it shows, the designer's dialog open flag is set, and it is put back
// when the dialog hides.
class WindowBackgroundDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Window Background";
    static constexpr const char* kTabTitle = "Background";
    static constexpr const char* kColourOption = "Use a Color";
    static constexpr const char* kImageOption = "Use an Image";
    static constexpr const char* kNoneOption = "No Background";
    static constexpr const char* kColourLabel = "Background Color:";
    static constexpr const char* kSwatchHint = "Click to Change";
    static constexpr const char* kColourButtonText = "...";
    static constexpr const char* kImageLabel = "Background Image";
    static constexpr const char* kBrowseText = "Browse...";
    static constexpr const char* kStretchText = "Stretch Image";
    static constexpr const char* kCloseText = "Close";
    static constexpr int kChoiceCallSite = 3660;
    static constexpr int kColourCallSite = 3661;
    static constexpr int kBrowseCallSite = 3662;
    static constexpr int kStretchCallSite = 3663;

    // The window is always the project's current one (TDesignerState::CurrentWindow). The
    // surface is repainted after every change and asked for an undo snapshot before it and to
    // mark the project changed after it; without a surface the model alone changes.
    WindowBackgroundDialog(TProject& project, TDesignerState& state, DesignSurface* surface,
                           PanelServices services, QWidget* parent = nullptr);
    ~WindowBackgroundDialog() override;

    // The controls take the current window's background: its choice, colour, picture path and
    // stretch flag. Showing the dialog does this; nothing in the model changes.
    void showWindowValues();

    // What the user's clicks do, callable directly.
    void choose(int backgroundType);
    void changeColour();
    void browsePicture();
    void setStretch(bool stretch);

    QRadioButton* option(int backgroundType) const;
    QFrame* swatch() const { return m_swatch; }
    QColor swatchColour() const { return m_swatchColour; }
    QPushButton* colourButton() const { return m_colourButton; }
    QLabel* colourLabel() const { return m_colourLabel; }
    QLabel* imageLabel() const { return m_imageLabel; }
    QLineEdit* pathField() const { return m_pathField; }
    QPushButton* browseButton() const { return m_browseButton; }
    QCheckBox* stretchBox() const { return m_stretchBox; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWindow& window();
    QWidget* buildBackgroundTab();
    // The controls of the chosen kind show, the others hide.
    void showControlsFor(int backgroundType);
    void setSwatchColour(const QColor& colour);
    // Around every change of the model: an undo snapshot before, unsaved work and a repaint
    // after.
    void beforeChange();
    void afterChange();
    void repaintSurface();
    void holdDialogOpenFlag();
    void releaseDialogOpenFlag();

    TProject& m_project;
    TDesignerState& m_state;
    DesignSurface* m_surface;
    PanelServices m_services;

    QTabWidget* m_tabs = nullptr;
    QRadioButton* m_colourOption = nullptr;
    QRadioButton* m_imageOption = nullptr;
    QRadioButton* m_noneOption = nullptr;
    QLabel* m_colourLabel = nullptr;
    QFrame* m_swatch = nullptr;
    QPushButton* m_colourButton = nullptr;
    QLabel* m_imageLabel = nullptr;
    QLineEdit* m_pathField = nullptr;
    QPushButton* m_browseButton = nullptr;
    QCheckBox* m_stretchBox = nullptr;
    QColor m_swatchColour;

    bool m_holdsDialogFlag = false;
    bool m_flagBefore = false;
};

} // namespace kivo
