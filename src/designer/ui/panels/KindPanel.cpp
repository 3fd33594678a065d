/*
 * Builds the property form for one kind of design item, or for the window, and keeps it in step
 * with the model. Each add method creates a row and connects the row's edit signal to a handler.
 * The handler opens an undo step on the design surface, writes the current item through a member
 * pointer and calls changed(). Each add method also pushes a loader that copies the model back
 * into the row; load() runs every loader in order. Handlers run inside guarded with a call-site
 * number. standardPanelServices supplies the dialogs the rows open, each raising the designer's
 * dialog-open flag while it runs.
 */
#include "designer/ui/panels/KindPanel.h"

#include "designer/ItemCatalogue.h"
#include "designer/ListEditing.h"
#include "designer/LoadPicture.h"
#include "designer/ui/ArrowButton.h"
#include "designer/ui/CheckListItemsDialog.h"
#include "designer/ui/DefaultTextDialog.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/ListItemsDialog.h"
#include "designer/ui/NumberField.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/ColorText.h"
#include "model/DecimalNumbers.h"
#include "model/GlobalFunctionsU.h"
#include "reporting/Guard.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <stdexcept>

namespace kivo {

namespace {

// Each constant is the call-site number that one group of handlers below passes to guarded.
constexpr int kFieldCallSite = 3410;
constexpr int kBrowseCallSite = 3411;
constexpr int kFontCallSite = 3412;
constexpr int kColourCallSite = 3413;
constexpr int kListCallSite = 3414;
constexpr int kLinkCallSite = 3415;
constexpr int kWindowCallSite = 3416;
constexpr int kConvertCallSite = 3417;
// Upper end of the slider range for a track bar's default value, which starts at 0.
constexpr int kTrackBarMaximum = 100;

// Entry 0 of both media link lists. The two role texts are written into a linked track bar's
// Location.
const QString kNoTrackBar = QStringLiteral("<No Track Bar>");
const QString kPlayBackRole = QStringLiteral("Play Back Progress");
const QString kVolumeRole = QStringLiteral("Volume Control");

const QString kFlashFilters = QStringLiteral("Flash Files (*.swf);;All Files (*)");
const QString kMediaFilters = QStringLiteral(
    "All Media (*.avi *.mpg *.wmv *.flv *.mp4 *.m4v *.mp3 *.wma *.m4a *.wav *.midi);;Video "
    "(*.avi *.mpg *.wmv *.flv *.mp4 *.m4v);;Audio (*.mp3 *.wma *.m4a *.wav *.midi);;All Files "
    "(*)");

const QStringList kAlignments = {QStringLiteral("None"), QStringLiteral("Whole Plane"),
                                 QStringLiteral("Left"), QStringLiteral("Right"),
                                 QStringLiteral("Top"),  QStringLiteral("Bottom")};
const QStringList kTextTypes = {QStringLiteral("all characters"),
                                QStringLiteral("letters and numbers only"),
                                QStringLiteral("numbers only"), QStringLiteral("password")};

QString fontLine(const TFont_& font)
{
    // An empty name or a size of 0 or less still shows a readable line, using the fallback family
    // and size 8.
    const QString name = font.Name.isEmpty() ? QStringLiteral("MS Sans Serif") : font.Name;
    return name + QStringLiteral(", ") + QString::number(font.Size > 0 ? font.Size : 8);
}

// Runs a modal dialog with the dialog open flag set, and puts the flag back afterwards.
int runModal(QDialog& dialog, TDesignerState& state)
{
    const bool before = state.DialogOpen;
    state.DialogOpen = true;
    const int result = dialog.exec();
    // The previous value is restored rather than cleared, so a dialog opened while another holds
    // the flag leaves it raised for the outer one. The service lambdas below keep the same
    // pattern.
    state.DialogOpen = before;
    return result;
}

} // namespace

PanelServices standardPanelServices(QWidget* parent, TDesignerState& state)
{
    PanelServices services;
    // The lambdas keep a pointer to state, so state must outlive the returned services.
    TDesignerState* flags = &state;
    services.chooseFile = [parent, flags](const QString& filters) {
        const bool before = flags->DialogOpen;
        flags->DialogOpen = true;
        // An empty path means the user cancelled; every caller tests for it.
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filters);
        flags->DialogOpen = before;
        return path;
    };
    services.chooseFont = [parent, flags](QFont& font) {
        bool ok = false;
        const bool before = flags->DialogOpen;
        flags->DialogOpen = true;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        flags->DialogOpen = before;
        // The caller's font is replaced only when the dialog was accepted.
        if (ok)
            font = chosen;
        return ok;
    };
    services.chooseColour = [parent, flags](QColor& colour) {
        const bool before = flags->DialogOpen;
        flags->DialogOpen = true;
        const QColor chosen = QColorDialog::getColor(colour, parent);
        flags->DialogOpen = before;
        // A cancelled colour dialog gives an invalid colour, which is reported as false with the
        // colour left untouched.
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    };
    services.editList = [parent, flags](const QStringList& lines) -> std::optional<QStringList> {
        ListItemsDialog dialog(lines, parent);
        // A rejected dialog gives nullopt, so the caller opens no undo step.
        if (runModal(dialog, *flags) != QDialog::Accepted)
            return std::nullopt;
        return dialog.lines();
    };
    services.editCheckList = [parent, flags](const QStringList& lines, const QList<bool>& checked)
        -> std::optional<std::pair<QStringList, QList<bool>>> {
        CheckListItemsDialog dialog(lines, checked, parent);
        if (runModal(dialog, *flags) != QDialog::Accepted)
            return std::nullopt;
        return std::make_pair(dialog.lines(), dialog.checkedStates());
    };
    services.editDefaultText = [parent, flags](const QString& text) -> std::optional<QStringList> {
        DefaultTextDialog dialog(text, parent);
        if (runModal(dialog, *flags) != QDialog::Accepted)
            return std::nullopt;
        return dialog.lines();
    };
    services.showError = [parent, flags](const QString& message) {
        const bool before = flags->DialogOpen;
        flags->DialogOpen = true;
        // The chosen button is not read; Ok and Cancel both just close the message.
        QMessageBox::critical(parent, QStringLiteral("Error"), message,
                              QMessageBox::Ok | QMessageBox::Cancel);
        flags->DialogOpen = before;
    };
    return services;
}

KindPanel::KindPanel(int kind, Context context, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_context(context)
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setHorizontalSpacing(8);
    m_form->setVerticalSpacing(4);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Long captions put their field on the next line rather than squeezing it.
    m_form->setRowWrapPolicy(QFormLayout::WrapLongRows);

    // Shared by the list-backed kinds, which differ only in the text field that holds the list.
    const auto listCommand = [this](const QString& caption, const QString& command,
                                    QString TItem::*field) {
        addCommand(caption, command, [this, field] { editList(field); });
    };
    switch (kind) {
    case kItemWindow:
        // The window's rows are its own; it gets neither the common item rows nor the Manage
        // Functions button.
        addWindowRows();
        return;
    case kItemButton:
        addText(QStringLiteral("Caption"), &TItem::Caption);
        break;
    case kItemImage:
        addPicture(QStringLiteral("Image Location"), &TItem::Location, false);
        break;
    case kItemLabel:
    case kItemCheckBox:
    case kItemPanel:
    case kItemGroupBox:
        addText(QStringLiteral("Caption"), &TItem::Caption);
        if (kind == kItemCheckBox)
            addTrueFalse(QStringLiteral("Checked by Default"), &TItem::AutoPlay);
        if (kind == kItemPanel)
            addChoice(QStringLiteral("Border"),
                      {QStringLiteral("None"), QStringLiteral("Raised"), QStringLiteral("Lowered")},
                      &TItem::Index);
        if (kind == kItemPanel || kind == kItemGroupBox)
            addColour();
        break;
    case kItemTextField:
        addText(QStringLiteral("Caption"), &TItem::Caption);
        addChoice(QStringLiteral("Text Type"), kTextTypes, &TItem::TextType);
        addConvertedNumber(QStringLiteral("Max Length"), &TItem::MaxLimit);
        break;
    case kItemTextBox: {
        addCommand(QStringLiteral("Default Text"), QStringLiteral("Change"),
                   [this] { editDefaultText(); });
        auto* scrollBars = new QComboBox(this);
        scrollBars->addItems({QStringLiteral("Vertical Scroll Bar Only"),
                              QStringLiteral("Horizontal Scroll Bar Only"),
                              QStringLiteral("Both Scroll Bars")});
        scrollBars->setObjectName(QStringLiteral("Scroll Bars"));
        addRow(QStringLiteral("Scroll Bars"), scrollBars);
        connect(scrollBars, &QComboBox::activated, this, [this](int choice) {
            guarded(kFieldCallSite, [&] {
                beginChange();
                // The text box keeps its scroll-bar choice as a number in Location; for example,
                // Both Scroll Bars stores "2".
                item().Location = QString::number(choice);
                changed();
            });
        });
        m_loaders.push_back([this, scrollBars] {
            bool ok = false;
            const int choice = item().Location.trimmed().toInt(&ok);
            const QSignalBlocker blocker(scrollBars);
            // Any text other than 0, 1 or 2 leaves no entry selected.
            scrollBars->setCurrentIndex(ok && choice >= 0 && choice <= 2 ? choice : -1);
        });
        // A text box offers the first three text types, without password.
        addChoice(QStringLiteral("Text Type"), kTextTypes.mid(0, 3), &TItem::TextType);
        addConvertedNumber(QStringLiteral("Max Length"), &TItem::MaxLimit);
        break;
    }
    case kItemRadioGroup:
        addText(QStringLiteral("Caption"), &TItem::Caption);
        // Radio groups keep their list in Location, while drop-downs and text lists keep theirs in
        // Caption.
        listCommand(QStringLiteral("List Items"), QStringLiteral("Edit List"), &TItem::Location);
        addNumber(QStringLiteral("Default Selection"), &TItem::Index);
        break;
    case kItemCheckList:
        addCommand(QStringLiteral("List Items"), QStringLiteral("Edit List"),
                   [this] { editCheckList(); });
        break;
    case kItemDropDown:
        listCommand(QStringLiteral("List Items"), QStringLiteral("Edit List"), &TItem::Caption);
        addNumber(QStringLiteral("Default Selection"), &TItem::Index);
        break;
    case kItemNumberSelector:
        addNumber(QStringLiteral("Default Value"), &TItem::Index);
        addConvertedNumber(QStringLiteral("Min"), &TItem::MinLimit);
        addConvertedNumber(QStringLiteral("Max"), &TItem::MaxLimit);
        addDecimals();
        break;
    case kItemTextList:
        listCommand(QStringLiteral("Text List"), QStringLiteral("Change"), &TItem::Caption);
        break;
    case kItemDataGrid:
        addGridSize();
        addCheck(QStringLiteral("Read Only"), &TItem::ReadOnly);
        break;
    case kItemCalendar:
    case kItemDateSelector:
        addDate(QStringLiteral("Default Date"));
        break;
    case kItemWebBrowser:
        addText(QStringLiteral("Default Url"), &TItem::Location);
        break;
    case kItemMediaPlayer:
        addMedia();
        break;
    case kItemFlashPlayer:
        addPicture(QStringLiteral("Flash File Location"), &TItem::Location, true);
        break;
    case kItemImageButton:
        addPicture(QStringLiteral("Default Image"), &TItem::MouseOffLocation, false);
        addPicture(QStringLiteral("Mouse Hover Image"), &TItem::MouseOnLocation, false);
        addPicture(QStringLiteral("Mouse Down Image"), &TItem::MouseDownLocation, false);
        break;
    case kItemTrackBar:
        addTrackPosition();
        break;
    case kItemPageControl:
        addCommand(QStringLiteral("Pages"), QStringLiteral("Edit List"), [this] { editPages(); });
        addNumber(QStringLiteral("Default Page"), &TItem::Index);
        break;
    case kItemDBGrid:
        addText(QStringLiteral("Return Field"), &TItem::Location);
        break;
    case kItemDBNavigator:
        addNavigatorControl();
        break;
    default:
        break;
    }
    // The media player skips the common rows; addMedia supplies all of its rows.
    if (kind != kItemMediaPlayer)
        addCommonRows(ItemCatalogue::takesItemFont(kind));
    auto* functions = new QPushButton(QStringLiteral("Manage Functions"), this);
    functions->setObjectName(QStringLiteral("Manage Functions"));
    // The Manage Functions button spans a whole row below every other row.
    m_form->addRow(functions);
    connect(functions, &QPushButton::clicked, this,
            [this] { guarded(kFieldCallSite, [&] { m_context.services.manageFunctions(); }); });
}

TWindow& KindPanel::currentWindow()
{
    // The index is clamped before use, so a negative CurrentWindow reads window 0.
    const int index = std::clamp(m_context.state.CurrentWindow, 0, m_context.project.WindowCount());
    return m_context.project.ArrWindows[size_t(index)];
}

DesignSurface* KindPanel::surface() const
{
    return m_context.viewport->surface();
}

void KindPanel::load()
{
    // Loaders run in the order their rows were added. Handlers write to the model, and the loaders
    // read it back.
    for (const Loader& loader : m_loaders)
        loader();
}

void KindPanel::beginChange()
{
    // Called before each model write from a handler, so the surface can record the step to undo.
    surface()->beginChange();
}

void KindPanel::beginTyping(QWidget* field)
{
    // Passing the field lets the surface join the keystrokes of one field until endTyping, so a
    // whole typing undoes as one step.
    surface()->beginChange(field);
}

void KindPanel::typingField(QLineEdit* field)
{
    // editingFinished fires on Return or when the field loses focus, which closes the typing step.
    connect(field, &QLineEdit::editingFinished, this,
            [this, field] { surface()->endTyping(field); });
}

void KindPanel::changed()
{
    surface()->showCurrentItem();
    // The change may have moved or sized the item (a label follows its caption).
    if (m_context.showGeometry)
        m_context.showGeometry();
    surface()->markChanged();
}

// --- Rows -----------------------------------------------------------------------------------

namespace {

QLabel* rowLabel(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    // The fixed width makes every field in the form start at the same column.
    label->setFixedWidth(KindPanel::kLabelWidth);
    // A caption longer than the column goes on to a second line rather than being cut.
    label->setWordWrap(true);
    return label;
}

} // namespace

void KindPanel::addRow(const QString& caption, QWidget* field)
{
    QLabel* label = rowLabel(caption, this);
    // The buddy lets the label's mnemonic focus the field. Rows that hold a layout get no buddy.
    label->setBuddy(field);
    m_form->addRow(label, field);
}

void KindPanel::addRow(const QString& caption, QLayout* fields)
{
    m_form->addRow(rowLabel(caption, this), fields);
}

QLineEdit* KindPanel::addText(const QString& caption, QString TItem::*field)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(caption);
    addRow(caption, edit);
    typingField(edit);
    // textEdited fires only for user typing, not for setText from the loader, so loading never
    // writes back into the model.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        guarded(kFieldCallSite, [&] {
            beginTyping(edit);
            item().*field = text;
            changed();
        });
    });
    m_loaders.push_back([this, edit, field] {
        // Setting the same text again would move the cursor of someone typing.
        if (edit->text() != item().*field)
            edit->setText(item().*field);
        // Putting the cursor at 0 shows the start of a long text.
        edit->setCursorPosition(0);
    });
    return edit;
}

QComboBox* KindPanel::addChoice(const QString& caption, const QStringList& choices,
                                int TItem::*field)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(caption);
    combo->addItems(choices);
    addRow(caption, combo);
    // activated fires only on a user choice, and the loader also blocks signals, so refreshing the
    // combo does not write to the model.
    connect(combo, &QComboBox::activated, this, [this, field](int choice) {
        guarded(kFieldCallSite, [&] {
            beginChange();
            item().*field = choice;
            changed();
        });
    });
    m_loaders.push_back([this, combo, field] {
        const QSignalBlocker blocker(combo);
        const int value = item().*field;
        // A stored value outside the list, for example 5 with three choices, leaves no entry
        // selected.
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    });
    return combo;
}

void KindPanel::addTrueFalse(const QString& caption, bool TItem::*field)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(caption);
    combo->addItems({QStringLiteral("True"), QStringLiteral("False")});
    addRow(caption, combo);
    connect(combo, &QComboBox::activated, this, [this, field](int choice) {
        guarded(kFieldCallSite, [&] {
            beginChange();
            // Entry 0 is True, so the stored flag is choice == 0.
            item().*field = choice == 0;
            changed();
        });
    });
    m_loaders.push_back([this, combo, field] {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(item().*field ? 0 : 1);
    });
}

void KindPanel::addNumber(const QString& caption, int TItem::*field)
{
    auto* edit = new NumberField(0, this);
    edit->setObjectName(caption);
    edit->setFixedWidth(56);
    auto* arrows = new ArrowButton(this);
    arrows->setObjectName(caption + QStringLiteral(" Arrows"));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(2);
    pair->addWidget(edit);
    pair->addWidget(arrows);
    pair->addStretch(1);
    addRow(caption, pair);
    typingField(edit);
    connect(edit, &NumberField::valueEdited, this, [this, edit, field](int value) {
        guarded(kFieldCallSite, [&] {
            // An unchanged value opens no undo step.
            if (item().*field == value)
                return;
            beginTyping(edit);
            item().*field = value;
            changed();
        });
    });
    // Every click on the arrows is a step of its own.
    connect(arrows, &ArrowButton::stepped, this, [this, edit](int delta) {
        // Typing is ended both before and after the text change. The click therefore neither joins
        // earlier typing nor lets later typing join it, and the new value is one step from the
        // last valid value.
        surface()->endTyping(edit);
        edit->setText(QString::number(edit->lastValid() + delta));
        surface()->endTyping(edit);
    });
    m_loaders.push_back([this, edit, field] { edit->setValueQuietly(item().*field); });
}

void KindPanel::addConvertedNumber(const QString& caption, int TItem::*field)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(caption);
    edit->setFixedWidth(56);
    addRow(caption, edit);
    typingField(edit);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        guarded(kConvertCallSite, [&] {
            // An emptied field or a lone minus sign is a number still being typed.
            if (text.isEmpty() || text == QLatin1String("-"))
                return;
            bool ok = false;
            const int value = text.toInt(&ok);
            // Other text that toInt rejects, such as 12a, throws inside guarded with "'12a' is not
            // a valid integer value". The item keeps its old number because the write is never
            // reached.
            if (!ok)
                throw std::invalid_argument(
                    ("'" + text + "' is not a valid integer value").toStdString());
            beginTyping(edit);
            item().*field = value;
            changed();
        });
    });
    m_loaders.push_back([this, edit, field] {
        const QString text = QString::number(item().*field);
        // Equal text is left alone, so a field being typed in keeps its cursor. Text such as 012
        // is rewritten to 12 on the next load.
        if (edit->text() != text)
            edit->setText(text);
    });
}

void KindPanel::addDecimals()
{
    auto* decimals = new QSpinBox(this);
    decimals->setObjectName(kDecimalsProperty);
    decimals->setRange(0, kMostDecimals);
    decimals->setFixedWidth(56);
    addRow(kDecimalsProperty, decimals);
    connect(decimals, &QSpinBox::valueChanged, this, [this](int value) {
        guarded(kFieldCallSite, [&] {
            // An equal value is skipped so a refresh opens no empty undo step.
            if (numberFieldDecimals(item()) == value)
                return;
            beginChange();
            // Whole numbers, the first state of every Number Field, store nothing: a project
            // that never uses decimals is written as it always was.
            if (value == 0)
                item().PropsI.remove(kDecimalsProperty);
            else
                item().PropsI.insert(kDecimalsProperty, value);
            changed();
        });
    });
    m_loaders.push_back([this, decimals] {
        const QSignalBlocker blocker(decimals);
        decimals->setValue(numberFieldDecimals(item()));
    });
}

void KindPanel::addCheck(const QString& caption, bool TItem::*field)
{
    auto* check = new QCheckBox(caption, this);
    check->setObjectName(caption);
    m_form->addRow(check);
    // clicked fires only on user clicks, so setChecked in the loader never writes back.
    connect(check, &QCheckBox::clicked, this, [this, field](bool on) {
        guarded(kFieldCallSite, [&] {
            beginChange();
            item().*field = on;
            changed();
        });
    });
    m_loaders.push_back([this, check, field] {
        const QSignalBlocker blocker(check);
        check->setChecked(item().*field);
    });
}

void KindPanel::addCommand(const QString& caption, const QString& command,
                           std::function<void()> run, std::function<QString()> shown)
{
    auto* button = new QPushButton(command, this);
    button->setObjectName(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // A shown callback adds a value label that the loaders refresh. Without it, a stretch keeps
    // the button at the left.
    if (shown) {
        auto* value = new QLabel(this);
        value->setObjectName(caption + QStringLiteral(" Value"));
        value->setMinimumWidth(10);
        row->addWidget(value, 1);
        m_loaders.push_back([value, shown] { value->setText(shown()); });
    }
    row->addWidget(button);
    if (!shown)
        row->addStretch(1);
    addRow(caption, row);
    connect(button, &QPushButton::clicked, this,
            [run = std::move(run)] { guarded(kListCallSite, [&] { run(); }); });
}

void KindPanel::addPicture(const QString& caption, QString TItem::*field, bool flash)
{
    auto* path = new QLineEdit(this);
    path->setObjectName(caption);
    // The path is for display; only browsing changes the picture.
    path->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    browse->setObjectName(caption + QStringLiteral(" Browse"));
    // A path needs the whole width to be read; it goes under its caption.
    auto* row = new QHBoxLayout;
    row->addWidget(browse);
    row->addStretch(1);
    addRow(caption, row);
    // The read-only path gets a full-width row of its own under the Browse row.
    m_form->addRow(path);
    connect(browse, &QPushButton::clicked, this, [this, field, path, flash] {
        guarded(kBrowseCallSite, [&] { browsePicture(field, path, flash); });
    });
    m_loaders.push_back([this, path, field] {
        path->setText(item().*field);
        path->setCursorPosition(0);
    });
}

void KindPanel::browsePicture(QString TItem::*field, QLineEdit* shown, bool flash)
{
    // With no item selected, nothing is chosen or copied.
    if (m_context.state.CurrentItemIndex < 0)
        return;
    const QString chosen =
        m_context.services.chooseFile(flash ? kFlashFilters : pictureFileFilters());
    if (chosen.isEmpty())
        return;
    beginChange();
    // The field shows the chosen path until the next load, which shows the stored copy's path
    // instead.
    shown->setText(chosen);
    // Image buttons and flash players add the item's Index to the copy's name, for example _Image,
    // then 2, then the chosen file's extension. Other kinds always reuse the plain _Image name.
    const bool numbered = m_kind == kItemImageButton || m_kind == kItemFlashPlayer;
    // The copy lives in this session's scratch folder, which goes away with the builder; the
    // picture itself travels inside the saved document.
    const QString copy = TempFileName(QStringLiteral("_Image") +
                                      (numbered ? QString::number(item().Index) : QString()) +
                                      fileExtension(chosen));
    // QFile::copy does not overwrite an existing file, so an older copy under the same name is
    // removed first.
    if (QFile::exists(copy))
        QFile::remove(copy);
    if (!QFile::copy(chosen, copy))
        throw std::runtime_error(("Cannot copy " + chosen + " to " + copy).toStdString());
    item().*field = copy;
    // An image button's Location also takes the copy, from whichever of its three pictures was
    // browsed last.
    if (m_kind == kItemImageButton)
        item().Location = copy;
    changed();
}

void KindPanel::addMedia()
{
    auto* path = new QLineEdit(this);
    path->setObjectName(QStringLiteral("Default Media"));
    path->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    browse->setObjectName(QStringLiteral("Default Media Browse"));
    auto* row = new QHBoxLayout;
    row->addWidget(browse);
    row->addStretch(1);
    addRow(QStringLiteral("Default Media"), row);
    m_form->addRow(path);
    connect(browse, &QPushButton::clicked, this, [this, path] {
        guarded(kBrowseCallSite, [&] {
            const QString chosen = m_context.services.chooseFile(kMediaFilters);
            if (chosen.isEmpty())
                return;
            beginChange();
            path->setText(chosen);
            // The media path is stored as chosen; it is not copied to the scratch folder as
            // pictures are.
            item().Location = chosen;
            changed();
        });
    });
    m_loaders.push_back([this, path] { path->setText(item().Location); });

    addNumber(QStringLiteral("Default Volume"), &TItem::Volume);
    // A label with an empty caption lines the range hint up under the volume field.
    m_form->addRow(rowLabel(QString(), this), new QLabel(QStringLiteral("(0 - 100)"), this));
    addCheck(QStringLiteral("Repeat"), &TItem::RepeatPlayBack);
    addCheck(QStringLiteral("Auto Play"), &TItem::AutoPlay);
    addCheck(QStringLiteral("No Screen (Audio)"), &TItem::ScreenForAudio);
    addMediaLinks();
}

QStringList KindPanel::trackBarEntries(const TWindow& window)
{
    QStringList entries{kNoTrackBar};
    int n = 0;
    // Track bars are numbered in item order from 1, matching the count in linkTrackBar and in the
    // loader. Example: bars with volumes 30 and 70 give <No Track Bar>, Track Bar 1 Position
    // ("30") and Track Bar 2 Position ("70").
    for (const TItem& other : window.ArrItems) {
        if (other.ItemType != kItemTrackBar)
            continue;
        ++n;
        entries.append(QStringLiteral("Track Bar ") + QString::number(n) +
                       QStringLiteral(" Position (\"") + QString::number(other.Volume) +
                       QStringLiteral("\")"));
    }
    return entries;
}

void KindPanel::addMediaLinks()
{
    auto* volume = new QComboBox(this);
    volume->setObjectName(QStringLiteral("Volume Control"));
    auto* playBack = new QComboBox(this);
    playBack->setObjectName(QStringLiteral("Play Back Control"));
    addRow(QStringLiteral("Volume Control"), volume);
    addRow(QStringLiteral("Play Back Control"), playBack);
    connect(volume, &QComboBox::activated, this, [this](int entry) {
        guarded(kLinkCallSite, [&] {
            beginChange();
            // The volume choice is not stored in the player; only the chosen track bar is marked.
            linkTrackBar(entry, kVolumeRole);
        });
    });
    connect(playBack, &QComboBox::activated, this, [this](int entry) {
        guarded(kLinkCallSite, [&] {
            beginChange();
            // The play-back choice is kept in the player's Caption as the entry number, and it
            // also marks the track bar.
            item().Caption = QString::number(entry);
            linkTrackBar(entry, kPlayBackRole);
            surface()->markChanged();
        });
    });
    m_loaders.push_back([this, volume, playBack] {
        // Entries are rebuilt on every load because track bars may have been added, removed or
        // reordered since the last load.
        const QStringList entries = trackBarEntries(currentWindow());
        const QSignalBlocker volumeBlocker(volume);
        const QSignalBlocker playBackBlocker(playBack);
        volume->clear();
        volume->addItems(entries);
        playBack->clear();
        playBack->addItems(entries);
        bool ok = false;
        const int chosen = item().Caption.trimmed().toInt(&ok);
        // A Caption that is not a valid entry number shows entry 0.
        playBack->setCurrentIndex(ok && chosen >= 0 && chosen < entries.size() ? chosen : 0);
        // The volume choice lives in the track bar that carries this player's name.
        int n = 0;
        volume->setCurrentIndex(0);
        for (const TItem& other : currentWindow().ArrItems) {
            if (other.ItemType != kItemTrackBar)
                continue;
            ++n;
            // When several track bars carry this player's name and the volume role, the last one
            // wins.
            if (other.Location == kVolumeRole && other.Caption == item().Name)
                volume->setCurrentIndex(n);
        }
    });
}

void KindPanel::linkTrackBar(int entry, const QString& role)
{
    // Entry 0 (No Track Bar) and negative entries leave every track bar as it was.
    if (entry <= 0)
        return;
    int n = 0;
    for (TItem& other : currentWindow().ArrItems) {
        // ++n runs only for track bars, because || short-circuits. n therefore counts track bars,
        // just as trackBarEntries numbers them.
        if (other.ItemType != kItemTrackBar || ++n != entry)
            continue;
        // The player is named in the track bar, so the running program knows which player the
        // bar drives.
        other.Location = role;
        other.Caption = item().Name;
        surface()->markChanged();
        return;
    }
}

QStringList KindPanel::dbGridEntries(const TProject& project)
{
    QStringList entries;
    // Grids from every window of the project are listed as WindowName.ItemName.
    for (const TWindow& window : project.ArrWindows) {
        for (const TItem& other : window.ArrItems) {
            if (other.ItemType == kItemDBGrid)
                entries.append(window.Name + QLatin1Char('.') + other.Name);
        }
    }
    return entries;
}

void KindPanel::addNavigatorControl()
{
    auto* control = new QComboBox(this);
    control->setObjectName(QStringLiteral("Control"));
    addRow(QStringLiteral("Control"), control);
    connect(control, &QComboBox::activated, this, [this, control](int entry) {
        guarded(kLinkCallSite, [&] {
            // The chosen text is written both through item() and into the window's item at
            // CurrentItemIndex.
            const QString text = control->itemText(entry);
            beginChange();
            item().Caption = text;
            TWindow& window = currentWindow();
            const int index = m_context.state.CurrentItemIndex;
            if (index >= 0 && index <= window.ItemsCount())
                window.ArrItems[size_t(index)].Caption = text;
            surface()->markChanged();
        });
    });
    m_loaders.push_back([this, control] {
        const QSignalBlocker blocker(control);
        control->clear();
        control->addItems(dbGridEntries(m_context.project));
        // A Caption that names no listed grid leaves no entry selected.
        control->setCurrentIndex(int(control->findText(item().Caption, Qt::MatchExactly)));
    });
}

void KindPanel::addDate(const QString& caption)
{
    auto* date = new QDateEdit(this);
    date->setObjectName(caption);
    date->setCalendarPopup(true);
    addRow(caption, date);
    // Closing the date editor ends the typing step, so date changes are joined until then.
    connect(date, &QDateEdit::editingFinished, this, [this, date] { surface()->endTyping(date); });
    connect(date, &QDateEdit::dateChanged, this, [this, date](const QDate& value) {
        guarded(kFieldCallSite, [&] {
            // The date is stored as text in Caption. Unchanged text opens no step.
            const QString text = ItemCatalogue::shortDate(value);
            if (item().Caption == text)
                return;
            beginTyping(date);
            item().Caption = text;
            changed();
        });
    });
    m_loaders.push_back([this, date] {
        const QDate value = parseShortDate(item().Caption);
        const QSignalBlocker blocker(date);
        // A Caption that does not parse shows today's date, without writing it to the item.
        date->setDate(value.isValid() ? value : QDate::currentDate());
    });
}

void KindPanel::addTrackPosition()
{
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("Default Value"));
    slider->setRange(0, kTrackBarMaximum);
    addRow(QStringLiteral("Default Value"), slider);
    // One drag of the slider is one step.
    connect(slider, &QSlider::sliderReleased, this,
            [this, slider] { surface()->endTyping(slider); });
    connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        guarded(kFieldCallSite, [&] {
            if (item().Volume == value)
                return;
            beginTyping(slider);
            // Changes made without dragging, such as arrow keys or clicks on the groove, are
            // closed at once, so each is its own step. A drag stays open until sliderReleased.
            if (!slider->isSliderDown())
                surface()->endTyping(slider);
            item().Volume = value;
            changed();
        });
    });
    m_loaders.push_back([this, slider] {
        const QSignalBlocker blocker(slider);
        slider->setValue(item().Volume);
    });
}

void KindPanel::addGridSize()
{
    // The loop builds a Rows field and a Cols field with the same handler shape, told apart by
    // rows.
    for (const bool rows : {true, false}) {
        const QString caption = rows ? QStringLiteral("Rows") : QStringLiteral("Cols");
        auto* edit = new QLineEdit(this);
        edit->setObjectName(caption);
        edit->setFixedWidth(56);
        addRow(caption, edit);
        typingField(edit);
        connect(edit, &QLineEdit::textEdited, this, [this, edit, rows](const QString& text) {
            guarded(kFieldCallSite, [&] {
                bool ok = false;
                const int count = text.toInt(&ok);
                // Text that is not a number, or a negative count, is ignored and the grid stays as
                // it was.
                if (!ok || count < 0)
                    return;
                beginTyping(edit);
                TextGrid cells;
                // SetContentToGrid fills cells from the item, and GetContentFromGrid stores them
                // back, as both are used here and in the loader.
                item().SetContentToGrid(cells);
                // Example: a 3×4 grid with Rows set to 5 gains two rows of four empty cells; Cols
                // set to 2 cuts every row to two cells. With no rows, Cols has nothing to resize,
                // and new rows take the first row's column count.
                size_t columns = cells.empty() ? 0 : cells.front().size();
                if (rows)
                    cells.resize(size_t(count), std::vector<QString>(columns));
                else
                    for (auto& row : cells)
                        row.resize(size_t(count));
                item().GetContentFromGrid(cells);
                changed();
            });
        });
        m_loaders.push_back([this, edit, rows] {
            TextGrid cells;
            item().SetContentToGrid(cells);
            // The column count comes from the first row, or 0 for an empty grid.
            const size_t count = rows ? cells.size() : (cells.empty() ? 0 : cells.front().size());
            const QString text = QString::number(count);
            if (edit->text() != text)
                edit->setText(text);
        });
    }
}

void KindPanel::addColour()
{
    auto* swatch = new QLabel(this);
    swatch->setObjectName(QStringLiteral("Color Value"));
    swatch->setFixedSize(36, 18);
    swatch->setFrameShape(QFrame::Box);
    auto* change = new QPushButton(QStringLiteral("Change"), this);
    change->setObjectName(QStringLiteral("Color"));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(swatch);
    row->addWidget(change);
    row->addStretch(1);
    addRow(QStringLiteral("Color"), row);
    connect(change, &QPushButton::clicked, this, [this] {
        guarded(kColourCallSite, [&] {
            bool ok = false;
            const TColor stored = TextToColor(item().Location.trimmed(), &ok);
            // Text that TextToColor cannot read opens the dialog at kClBtnFace.
            QColor colour = toQColor(ok ? stored : kClBtnFace);
            if (!m_context.services.chooseColour(colour))
                return;
            beginChange();
            item().Location = ColorToText(fromQColor(colour));
            changed();
            // load() refreshes the swatch, which the handler does not update itself.
            load();
        });
    });
    m_loaders.push_back([this, swatch] {
        bool ok = false;
        const TColor stored = TextToColor(item().Location.trimmed(), &ok);
        swatch->setStyleSheet(
            QStringLiteral("background: %1;").arg(toQColor(ok ? stored : kClBtnFace).name()));
        swatch->setToolTip(item().Location);
    });
}

void KindPanel::addFont()
{
    auto* shown = new QLabel(this);
    shown->setObjectName(QStringLiteral("Font Value"));
    auto* change = new QPushButton(QStringLiteral("Change"), this);
    change->setObjectName(QStringLiteral("Font"));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(shown, 1);
    row->addWidget(change);
    addRow(QStringLiteral("Font"), row);
    connect(change, &QPushButton::clicked, this, [this] {
        guarded(kFontCallSite, [&] {
            TFont_& stored = item().Font;
            QFont font = itemFont(stored);
            if (!m_context.services.chooseFont(font))
                return;
            beginChange();
            // A family that only stands in for the stored one keeps the stored name, so a
            // project keeps naming the fonts of the system it was made on.
            if (font.family() != installedFontFamily(stored.Name))
                stored.Name = font.family();
            // A font without a point size, such as a pixel-sized one, keeps the stored size.
            stored.Size = font.pointSize() > 0 ? font.pointSize() : stored.Size;
            // Style is rebuilt from the four flags; for example, a bold underlined font stores
            // kFontBold | kFontUnderline.
            stored.Style = (font.bold() ? kFontBold : 0) | (font.italic() ? kFontItalic : 0) |
                           (font.underline() ? kFontUnderline : 0) |
                           (font.strikeOut() ? kFontStrikeOut : 0);
            changed();
            // load() refreshes the shown font line.
            load();
        });
    });
    m_loaders.push_back([this, shown] { shown->setText(fontLine(item().Font)); });
}

void KindPanel::addCommonRows(bool takesFont)
{
    addText(QStringLiteral("Hint"), &TItem::Hint);
    QComboBox* align = addChoice(QStringLiteral("Alignment"), kAlignments, &TItem::Align);
    // After docking, the Position and Size fields show where the item went.
    connect(align, &QComboBox::activated, this, [this] { m_context.showGeometry(); });
    if (takesFont)
        addFont();
}

// --- Content editors ------------------------------------------------------------------------

void KindPanel::editList(QString TItem::*field)
{
    const std::optional<QStringList> lines =
        m_context.services.editList(splitItemList(item().*field));
    // A cancelled dialog leaves both the item and the undo history untouched.
    if (!lines)
        return;
    beginChange();
    item().*field = joinListLines(*lines);
    changed();
}

void KindPanel::editCheckList()
{
    QStringList lines;
    QList<bool> checked;
    // Caption holds both the texts and their checked states. They are split into two parallel
    // lists for the dialog and joined back from the dialog's lists.
    for (const CheckListEntry& entry : splitCheckList(item().Caption)) {
        lines.append(entry.text);
        checked.append(entry.checked);
    }
    const auto edited = m_context.services.editCheckList(lines, checked);
    if (!edited)
        return;
    beginChange();
    item().Caption = joinCheckListLines(edited->first, edited->second);
    changed();
}

void KindPanel::editDefaultText()
{
    const std::optional<QStringList> lines = m_context.services.editDefaultText(item().Caption);
    if (!lines)
        return;
    beginChange();
    item().Caption = joinDefaultTextLines(*lines);
    changed();
}

void KindPanel::editPages()
{
    QStringList captions;
    // Only the tab captions are edited. The surface takes the new list for the current page
    // control, and only markChanged follows, not changed().
    for (const TabEntry& tab : splitTabList(item().Caption))
        captions.append(tab.caption);
    const std::optional<QStringList> lines = m_context.services.editList(captions);
    if (!lines)
        return;
    beginChange();
    surface()->setCurrentPageControlTabs(*lines);
    surface()->markChanged();
}

// --- The window -----------------------------------------------------------------------------

void KindPanel::addWindowRows()
{
    auto* title = new QLineEdit(this);
    title->setObjectName(QStringLiteral("Window Title"));
    addRow(QStringLiteral("Window Title"), title);
    // The whole typing of a title undoes in one step.
    typingField(title);
    connect(title, &QLineEdit::textEdited, this, [this, title](const QString& text) {
        guarded(kWindowCallSite, [&] {
            beginTyping(title);
            currentWindow().Title = text;
            // The title is also copied into the project's Title, and the viewport repaints the
            // frame so the picture's title bar shows it.
            m_context.project.Title = text;
            m_context.viewport->paintFrame();
            surface()->markChanged();
        });
    });
    m_loaders.push_back([this, title] {
        if (title->text() != currentWindow().Title)
            title->setText(currentWindow().Title);
    });

    struct WindowChoice
    {
        QString caption;
        QStringList choices;
        int TWindow::*field;
        // Tells the shared handler what follows the write: 0 calls borderTypeChosen and repaints
        // the frame, 1 calls windowStateChosen, and 2 only stores the value.
        int which; // 0 border, 1 state, 2 style
    };
    const WindowChoice rows[] = {
        {QStringLiteral("Border Type"),
         {QStringLiteral("No Border"), QStringLiteral("Tool Box Border"),
          QStringLiteral("Tool Box Sizeable Border"), QStringLiteral("Close Button Only"),
          QStringLiteral("All Buttons")},
         &TWindow::BorderType,
         0},
        {QStringLiteral("Window State"),
         {QStringLiteral("Normal"), QStringLiteral("Maximized"), QStringLiteral("Minimized")},
         &TWindow::WindowState,
         1},
        {QStringLiteral("Window Style"),
         {QStringLiteral("Regular"), QStringLiteral("Always On Top")},
         &TWindow::WindowStyle,
         2},
    };
    for (const WindowChoice& row : rows) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(row.caption);
        combo->addItems(row.choices);
        addRow(row.caption, combo);
        // The member pointer and which are copied out because rows is local to this function,
        // which returns before any handler runs.
        const auto field = row.field;
        const int which = row.which;
        connect(combo, &QComboBox::activated, this, [this, field, which](int choice) {
            guarded(kWindowCallSite, [&] {
                beginChange();
                currentWindow().*field = choice;
                if (which == 0) {
                    m_context.services.borderTypeChosen(choice);
                    m_context.viewport->paintFrame();
                } else if (which == 1) {
                    m_context.services.windowStateChosen(choice);
                }
                surface()->markChanged();
            });
        });
        m_loaders.push_back([this, combo, field] {
            const QSignalBlocker blocker(combo);
            const int value = currentWindow().*field;
            // A stored value outside the list leaves no entry selected.
            combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
        });
    }
}

} // namespace kivo
