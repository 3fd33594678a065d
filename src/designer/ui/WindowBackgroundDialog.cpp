/*
 * Edits the current window's background live: the constructor builds one tab with three radio
 * choices and two control sets, a colour row and an image column. Clicks reach choose,
 * changeColour, browsePicture and setStretch through guarded lambdas. Each of these wraps its
 * write to the model in beforeChange and afterChange, so the surface takes a snapshot first and
 * then marks the project changed and repaints. showEvent sets the designer's DialogOpen flag and
 * reloads the controls from the window. hideEvent and the destructor restore the flag's earlier
 * value, and m_holdsDialogFlag makes each restore happen once per set.
 */
#include "designer/ui/WindowBackgroundDialog.h"

#include "designer/LoadPicture.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DialogButtons.h"
#include "model/ColorText.h"
#include "model/EmbeddedFiles.h"
#include "reporting/Guard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kivo {

namespace {

constexpr QSize kSwatchSize(48, 22);
constexpr int kColourButtonWidth = 32;
constexpr int kPathFieldMinimumWidth = 240;

bool isBackgroundType(int type)
{
    // Any other stored value is shown as no background by showWindowValues and is refused by
    // choose.
    return type == kBGColor || type == kBGImage || type == kBGNone;
}

} // namespace

WindowBackgroundDialog::WindowBackgroundDialog(TProject& project, TDesignerState& state,
                                               DesignSurface* surface, PanelServices services,
                                               QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state), m_surface(surface),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("WindowBackgroundDialog"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildBackgroundTab(), QString::fromLatin1(kTabTitle));
    column->addWidget(m_tabs);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(QString::fromLatin1(kCloseText), QDialogButtonBox::AcceptRole);
    close->setAutoDefault(false);
    column->addWidget(buttons);
    // Closing only accepts, because every change has already been written into the window.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });

    showWindowValues();
}

WindowBackgroundDialog::~WindowBackgroundDialog()
{
    // Restores the flag if no hide event has done so; when it has, m_holdsDialogFlag is false and
    // this does nothing.
    releaseDialogOpenFlag();
}

QWidget* WindowBackgroundDialog::buildBackgroundTab()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(10);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(16);
    auto* group = new QButtonGroup(page);
    // Pointers to the member pointers let one loop create and store each button. The ids are given
    // in this order, 0, 1 and 2, and choose takes the id as the background type, so the order has
    // to match the kBG values.
    const std::pair<QRadioButton**, const char*> options[] = {
        {&m_colourOption, kColourOption},
        {&m_imageOption, kImageOption},
        {&m_noneOption, kNoneOption},
    };
    int id = 0;
    for (const auto& [button, text] : options) {
        *button = new QRadioButton(QString::fromLatin1(text), page);
        (*button)->setObjectName(QString::fromLatin1(text));
        group->addButton(*button, id++);
        choices->addWidget(*button);
    }
    choices->addStretch(1);
    column->addLayout(choices);
    connect(group, &QButtonGroup::idClicked, this,
            [this](int type) { guarded(kChoiceCallSite, [&] { choose(type); }); });

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    // The colour and the picture controls share one place; only one set is ever shown, and the
    // place keeps its size so that the dialog does not jump while choosing.
    auto* colourBox = new QWidget(page);
    colourBox->setObjectName(QStringLiteral("ColourControls"));
    auto* colourRow = new QHBoxLayout(colourBox);
    colourRow->setContentsMargins(0, 0, 0, 0);
    m_colourLabel = new QLabel(QString::fromLatin1(kColourLabel), colourBox);
    m_swatch = new QFrame(colourBox);
    m_swatch->setObjectName(QStringLiteral("Swatch"));
    m_swatch->setFixedSize(kSwatchSize);
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setAutoFillBackground(true);
    m_swatch->setCursor(Qt::PointingHandCursor);
    m_swatch->setToolTip(QString::fromLatin1(kSwatchHint));
    // Lets eventFilter turn a click on the swatch into a colour change.
    m_swatch->installEventFilter(this);
    m_colourButton = new QPushButton(QString::fromLatin1(kColourButtonText), colourBox);
    m_colourButton->setFixedWidth(kColourButtonWidth);
    m_colourButton->setAutoDefault(false);
    colourRow->addWidget(m_colourLabel);
    colourRow->addWidget(m_swatch);
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch(1);
    connect(m_colourButton, &QPushButton::clicked, this,
            [this] { guarded(kColourCallSite, [&] { changeColour(); }); });

    auto* imageBox = new QWidget(page);
    imageBox->setObjectName(QStringLiteral("ImageControls"));
    auto* imageColumn = new QVBoxLayout(imageBox);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    m_imageLabel = new QLabel(QString::fromLatin1(kImageLabel), imageBox);
    m_pathField = new QLineEdit(imageBox);
    m_pathField->setObjectName(QStringLiteral("BackgroundImagePath"));
    m_pathField->setReadOnly(true);
    m_pathField->setMinimumWidth(kPathFieldMinimumWidth);
    m_browseButton = new QPushButton(QString::fromLatin1(kBrowseText), imageBox);
    m_browseButton->setAutoDefault(false);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pathField, 1);
    pathRow->addWidget(m_browseButton);
    m_stretchBox = new QCheckBox(QString::fromLatin1(kStretchText), imageBox);
    imageColumn->addWidget(m_imageLabel);
    imageColumn->addLayout(pathRow);
    imageColumn->addWidget(m_stretchBox);
    connect(m_browseButton, &QPushButton::clicked, this,
            [this] { guarded(kBrowseCallSite, [&] { browsePicture(); }); });
    connect(m_stretchBox, &QCheckBox::clicked, this,
            [this](bool checked) { guarded(kStretchCallSite, [&] { setStretch(checked); }); });

    auto* details = new QGridLayout;
    details->setContentsMargins(0, 0, 0, 0);
    // Both boxes sit in the same grid cell. Keeping their size while hidden makes the cell as
    // large as the larger box, whichever set is shown.
    for (QWidget* box : {colourBox, imageBox}) {
        QSizePolicy policy = box->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        box->setSizePolicy(policy);
        details->addWidget(box, 0, 0, Qt::AlignTop);
    }
    column->addLayout(details);
    column->addStretch(1);
    return page;
}

TWindow& WindowBackgroundDialog::window()
{
    // A negative CurrentWindow is read as window 0.
    const int index = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    return m_project.ArrWindows[size_t(index)];
}

QRadioButton* WindowBackgroundDialog::option(int backgroundType) const
{
    switch (backgroundType) {
    case kBGColor:
        return m_colourOption;
    case kBGImage:
        return m_imageOption;
    case kBGNone:
        return m_noneOption;
    default:
        // Callers check the type with isBackgroundType first, so they never get null here.
        return nullptr;
    }
}

void WindowBackgroundDialog::showWindowValues()
{
    const TWindow& shown = window();
    // A stored kind we do not know paints like no background, so that is what the dialog says.
    const int type = isBackgroundType(shown.BGType) ? shown.BGType : kBGNone;
    // The type is one of the three known kinds, so option returns a button.
    option(type)->setChecked(true);
    setSwatchColour(toQColor(shown.BGColor));
    m_pathField->setText(shown.BGImage);
    // Cursor at 0 shows the start of a long path rather than its end.
    m_pathField->setCursorPosition(0);
    m_stretchBox->setChecked(shown.BGImageStretch);
    showControlsFor(type);
    // A repaint only; nothing in the model changes here.
    repaintSurface();
}

void WindowBackgroundDialog::choose(int backgroundType)
{
    if (!isBackgroundType(backgroundType))
        return;
    // Keeps the radio buttons in step when choose is called directly rather than by a click.
    option(backgroundType)->setChecked(true);
    // Only a real change of kind takes a snapshot and marks the project changed; choosing the
    // current kind again only updates the controls.
    if (window().BGType != backgroundType) {
        beforeChange();
        window().BGType = backgroundType;
        afterChange();
    }
    if (backgroundType == kBGImage) {
        TWindow& changed = window();
        m_stretchBox->setChecked(changed.BGImageStretch);
        // A window read with another kind of background has its picture path but no decoded
        // picture yet.
        if (changed.BGBitmap.isNull() && EmbeddedFiles::ensure(changed.BGImage) &&
            QFileInfo(changed.BGImage).isFile())
            LoadPicture(changed.BGImage, changed.BGBitmap);
    }
    showControlsFor(backgroundType);
    repaintSurface();
}

void WindowBackgroundDialog::changeColour()
{
    // The picker starts from the swatch colour and writes its answer into it. A missing service, a
    // false return or an invalid colour leaves the window and the swatch as they were.
    QColor colour = m_swatchColour;
    if (!m_services.chooseColour || !m_services.chooseColour(colour) || !colour.isValid())
        return;
    beforeChange();
    window().BGColor = fromQColor(colour);
    // The swatch shows the colour after it has gone into the model's form and back, so it matches
    // what the window stores.
    setSwatchColour(toQColor(window().BGColor));
    afterChange();
}

void WindowBackgroundDialog::browsePicture()
{
    if (!m_services.chooseFile)
        return;
    const QString chosen = m_services.chooseFile(pictureFileFilters());
    // An empty result, such as a cancelled file choice, changes nothing.
    if (chosen.isEmpty())
        return;
    beforeChange();
    TWindow& changed = window();
    changed.BGImage = chosen;
    m_pathField->setText(chosen);
    m_pathField->setCursorPosition(0);
    // A file that does not decode is reported by the loader and leaves the picture shown so far.
    LoadPicture(chosen, changed.BGBitmap);
    afterChange();
}

void WindowBackgroundDialog::setStretch(bool stretch)
{
    // The box always shows the value given; an unchanged value returns before any snapshot is
    // taken.
    m_stretchBox->setChecked(stretch);
    if (window().BGImageStretch == stretch)
        return;
    beforeChange();
    window().BGImageStretch = stretch;
    afterChange();
}

void WindowBackgroundDialog::showControlsFor(int backgroundType)
{
    // The parents are the two boxes from buildBackgroundTab; for no background both boxes hide.
    m_swatch->parentWidget()->setVisible(backgroundType == kBGColor);
    m_pathField->parentWidget()->setVisible(backgroundType == kBGImage);
}

void WindowBackgroundDialog::setSwatchColour(const QColor& colour)
{
    m_swatchColour = colour;
    QPalette palette = m_swatch->palette();
    // The swatch fills its background automatically, so the Window colour of its palette is what
    // it shows.
    palette.setColor(QPalette::Window, colour);
    m_swatch->setPalette(palette);
}

void WindowBackgroundDialog::beforeChange()
{
    if (m_surface)
        m_surface->beginChange();
}

void WindowBackgroundDialog::afterChange()
{
    if (m_surface)
        m_surface->markChanged();
    repaintSurface();
}

void WindowBackgroundDialog::repaintSurface()
{
    if (m_surface)
        m_surface->update();
}

void WindowBackgroundDialog::holdDialogOpenFlag()
{
    if (m_holdsDialogFlag)
        return;
    // The earlier value is kept, so a dialog opened while another had already set the flag
    // restores true, not false. The early return keeps a second show from overwriting this saved
    // value with true.
    m_flagBefore = m_state.DialogOpen;
    m_state.DialogOpen = true;
    m_holdsDialogFlag = true;
}

void WindowBackgroundDialog::releaseDialogOpenFlag()
{
    if (!m_holdsDialogFlag)
        return;
    m_state.DialogOpen = m_flagBefore;
    m_holdsDialogFlag = false;
}

void WindowBackgroundDialog::showEvent(QShowEvent* event)
{
    holdDialogOpenFlag();
    // The flag is set and the values are loaded before the base show runs.
    showWindowValues();
    QDialog::showEvent(event);
}

void WindowBackgroundDialog::hideEvent(QHideEvent* event)
{
    // The base hide runs first and the flag is restored after it.
    QDialog::hideEvent(event);
    releaseDialogOpenFlag();
}

bool WindowBackgroundDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Acting on release, and only inside the swatch, lets a press that is dragged off the swatch
    // do nothing; returning true keeps the swatch from seeing the click.
    if (watched == m_swatch && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_swatch->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        guarded(kColourCallSite, [&] { changeColour(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kivo
