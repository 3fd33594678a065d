/*
 * A modal tab dialog that edits one value slot of a step, with one page for each source kind and
 * its own editors on each page. editSlot drives an opening in order. prepare resets every page for
 * the request's value name and kind, and loadSlot reads the slot and fills the page of its stored
 * source. exec then runs the dialog, and on OK confirm has storeSlot read the slot again, overlay
 * what the open page shows through fillSlot, and write it back. The tab index doubles as the
 * stored source kind. applySize sizes the dialog to the open page on every page change, and file
 * picking and opening the registry store go through the replaceable chooseFile and openStoreFile
 * hooks.
 */
#include "functions/ui/GetTextForm.h"

#include "designer/ItemCatalogue.h"
#include "functions/PathPlaceholders.h"
#include "functions/ui/FormulaEditor.h"
#include "functions/ui/RegistryBrowser.h"
#include "functions/ui/SubTextOptions.h"
#include "functions/ui/ValueSourceChoices.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/GlobalValuesU.h"
#include "reporting/Guard.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kivo {

namespace {

// Item data role under which each list line keeps the reference stored in the slot; the line's
// text is only for reading.
constexpr int kReferenceRole = Qt::UserRole;
// Number of tabs; setPage maps any page outside 0 to 5 onto the direct page.
constexpr int kPageCount = 6;

// Page heights. The direct page grows for a long text and for the picture hint.
constexpr int kShortPageHeight = 90;
constexpr int kLongTextPageHeight = 238;
constexpr int kHintPageHeight = 130;
// Shared by the file and internet pages, which have the same layout.
constexpr int kFilePageHeight = 414;
constexpr int kRegistryPageHeight = 558;
constexpr int kCalculationPageHeight = 420;

// Page 0 places its editors at fixed columns: the text field 96 pixels from the page's left
// edge, the file name field 119 with ">" before it.
constexpr int kEditorLeft = 96;
constexpr int kTextFieldWidth = 586;
constexpr int kFileFieldWidth = 474;
constexpr int kFileFieldLeft = 119;
constexpr int kPageMargin = 9;
constexpr int kLabelGap = 6;
constexpr int kPlaceholderButtonWidth = 20;
// The item lists of the file and internet pages show about five lines.
constexpr int kSourceListHeight = 110;

QListWidget* newComponentList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

// Refills the list with one line per choice, each carrying its reference under kReferenceRole, and
// selects the first line; with no choices the list stays empty and has no current line.
void fillList(QListWidget* list, const QList<ComponentChoice>& choices)
{
    list->clear();
    for (const ComponentChoice& choice : choices) {
        auto* line = new QListWidgetItem(choice.text, list);
        line->setData(kReferenceRole, choice.reference);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// Selects the line that stores the reference, or the first line when none does.
void selectReference(QListWidget* list, const QString& reference)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(kReferenceRole).toString() == reference) {
            list->setCurrentRow(row);
            return;
        }
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// The reference of the selected line, or an empty string when no line is current or the current
// line is not selected, as in an empty list.
QString selectedReference(const QListWidget* list)
{
    const QListWidgetItem* line = list->currentItem();
    return line && line->isSelected() ? line->data(kReferenceRole).toString() : QString();
}

// True for the kinds from kValueText to kValueDate, so those must form one contiguous range;
// prepare turns any other kind into plain text.
bool isKnownValueKind(int kind)
{
    return kind >= kValueText && kind <= kValueDate;
}

// The system locale's short date format, used as the date picker's display format.
QString shortDateFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

} // namespace

// All six pages are built before prepare(Request{}) runs at the end, because prepare writes to
// widgets on every page; the dialog thus starts in the state of an empty text request.
TGetTextForm::TGetTextForm(const TProject& project, QWidget* parent)
    : QDialog(parent), m_project(project)
{
    setObjectName(QStringLiteral("GetTextForm"));
    // Keeps the dialog above other windows and asks for a fixed-size frame on Windows; applySize
    // sets the size itself.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_pages = new QTabWidget(this);
    // Tabs are added in the order of the kSource constants: page() returns the tab index as the
    // source kind to store, and setTabText addresses tabs by those constants.
    m_pages->addTab(buildDirectPage(), QString());
    m_pages->addTab(buildComponentPage(), QString());
    m_pages->addTab(buildFilePage(), QString());
    m_pages->addTab(buildInternetPage(), QString());
    m_pages->addTab(buildRegistryPage(), QString());
    m_pages->addTab(buildCalculationPage(), QString());

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QString::fromLatin1(kOkText));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromLatin1(kCancelText));
    // OK does not close at once: confirm stores the slot first, run inside guarded with its own
    // call-site number.
    connect(m_buttons, &QDialogButtonBox::accepted, this,
            [this] { guarded(kStoreCallSite, [&] { confirm(); }); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_heading);
    column->addWidget(m_pages);
    column->addSpacing(kButtonGap);
    column->addWidget(m_buttons);
    // The layout imposes no size; applySize fixes the dialog size for each page instead.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    // Every page change resizes the dialog to the new page and moves the focus into it; setPage
    // and prepare rely on this whenever the index really changes.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        guarded(kPageCallSite, [&] {
            applySize();
            focusPage();
        });
    });

    // Defaults for the two public hooks; the file dialog gets this dialog as parent and only a
    // filter, with no caption or start folder.
    chooseFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    openStoreFile = [](const QString& storeFile) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(storeFile));
    };

    prepare(Request{});
}

TGetTextForm::~TGetTextForm() = default;

// --- building the pages ---------------------------------------------------------------------

QWidget* TGetTextForm::buildDirectPage()
{
    // Lays out every direct editor in one row after the label; showEditorOfKind later shows only
    // the one for the value kind, so all of them start at the same column.
    auto* page = new QWidget;
    m_valueLabel = new QLabel(page);
    // 96 - 9 - 6 = 81 pixels: the 9-pixel margin, this label and the 6-pixel gap put each editor's
    // left edge at 96.
    m_valueLabel->setFixedWidth(kEditorLeft - kPageMargin - kLabelGap);
    m_valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_textField = new QLineEdit(page);
    m_textField->setFixedWidth(kTextFieldWidth);

    m_textBox = new QPlainTextEdit(page);
    // A long text is shown unwrapped, with both scroll bars always present.
    m_textBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_fileRow = new QWidget(page);
    m_placeholderButton = new QToolButton(m_fileRow);
    m_placeholderButton->setText(QString::fromLatin1(kPlaceholderButtonText));
    m_placeholderButton->setFixedWidth(kPlaceholderButtonWidth);
    m_placeholderButton->setPopupMode(QToolButton::InstantPopup);
    m_placeholderButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Hides the menu arrow so that the 20-pixel button shows only its ">" text.
    m_placeholderButton->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* menu = new QMenu(m_placeholderButton);
    // Each menu entry captures its own inserted text by value and hands it to choosePlaceholder.
    for (const TPathPlaceholder& placeholder : pathPlaceholderMenu()) {
        const QString text = placeholder.inserted;
        connect(menu->addAction(placeholder.menuText), &QAction::triggered, this,
                [this, text] { guarded(kPlaceholderCallSite, [&] { choosePlaceholder(text); }); });
    }
    m_placeholderButton->setMenu(menu);
    m_fileField = new QLineEdit(m_fileRow);
    m_fileField->setFixedWidth(kFileFieldWidth);
    m_browseButton = new QPushButton(QString::fromLatin1(kBrowseText), m_fileRow);
    // Not auto-default, so focusing Browse does not make it the button that Enter presses.
    m_browseButton->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout(m_fileRow);
    fileRow->setContentsMargins(0, 0, 0, 0);
    // 119 - 96 - 20 = 3 pixels: the 20-pixel ">" button starts at 96, so the file name field
    // starts at 119.
    fileRow->setSpacing(kFileFieldLeft - kEditorLeft - kPlaceholderButtonWidth);
    fileRow->addWidget(m_placeholderButton);
    fileRow->addWidget(m_fileField);
    fileRow->addSpacing(kLabelGap);
    fileRow->addWidget(m_browseButton);
    fileRow->addStretch(1);
    connect(m_browseButton, &QPushButton::clicked, this,
            [this] { guarded(kBrowseCallSite, [&] { browseAnyFile(); }); });

    m_numberEditor = new QSpinBox(page);
    // A number of any size: the slot does not limit it.
    m_numberEditor->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_numberEditor->setMinimumWidth(160);

    m_datePicker = new QDateEdit(page);
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(shortDateFormat());
    m_datePicker->setMinimumWidth(160);

    m_pictureHint = new QLabel(QString::fromLatin1(kPictureHintText), page);
    m_pictureHint->setWordWrap(true);

    // The label takes a one-line editor's height so that its text lines up with whichever editor
    // is shown at the top of the row.
    m_valueLabel->setFixedHeight(m_textField->sizeHint().height());
    auto* row = new QHBoxLayout;
    row->setSpacing(kLabelGap);
    row->addWidget(m_valueLabel, 0, Qt::AlignTop);
    for (QWidget* editor :
         std::initializer_list<QWidget*>{m_textField, m_fileRow, m_numberEditor, m_datePicker})
        row->addWidget(editor, 0, Qt::AlignTop);
    // Only the long text box takes the row's spare width.
    row->addWidget(m_textBox, 1);
    row->addStretch(0);

    // Column items are 0 the editor row, 1 the hint row and 2 the trailing stretch;
    // showEditorOfKind sets stretch by the indices 0 and 2, so this order must stay.
    m_directColumn = new QVBoxLayout(page);
    m_directColumn->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    m_directColumn->addLayout(row);
    auto* hintRow = new QHBoxLayout;
    // 96 - 9 = 87 pixels after the margin, so the hint starts under the editors at 96.
    hintRow->addSpacing(kEditorLeft - kPageMargin);
    hintRow->addWidget(m_pictureHint, 1);
    m_directColumn->addLayout(hintRow);
    m_directColumn->addStretch(1);
    return page;
}

QWidget* TGetTextForm::buildComponentPage()
{
    auto* page = new QWidget;
    m_componentList = newComponentList(page, "componentList");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addWidget(m_componentList);
    return page;
}

QWidget* TGetTextForm::buildFilePage()
{
    auto* page = new QWidget;
    m_fileDirect = new QRadioButton(QString::fromLatin1(kFileDirectText), page);
    m_fileFromComponent = new QRadioButton(QString::fromLatin1(kFileComponentText), page);
    // The direct choice starts checked, and the exclusive group keeps one of the two checked from
    // then on.
    m_fileDirect->setChecked(true);
    auto* choice = new QButtonGroup(page);
    choice->addButton(m_fileDirect);
    choice->addButton(m_fileFromComponent);

    m_fileTypedRow = new QWidget(page);
    m_fileNameField = new QLineEdit(m_fileTypedRow);
    m_fileBrowseButton = new QPushButton(QString::fromLatin1(kFileBrowseText), m_fileTypedRow);
    m_fileBrowseButton->setAutoDefault(false);
    auto* typedRow = new QHBoxLayout(m_fileTypedRow);
    typedRow->setContentsMargins(0, 0, 0, 0);
    typedRow->addWidget(m_fileNameField, 1);
    typedRow->addWidget(m_fileBrowseButton);
    m_fileComponentList = newComponentList(page, "fileComponentList");
    m_fileComponentList->setFixedHeight(kSourceListHeight);

    m_fileOptions = new SubTextOptions(true, page);

    auto* radios = new QHBoxLayout;
    radios->addWidget(m_fileDirect);
    radios->addWidget(m_fileFromComponent);
    radios->addStretch(1);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addLayout(radios);
    column->addWidget(m_fileTypedRow);
    column->addWidget(m_fileComponentList);
    column->addWidget(m_fileOptions);
    column->addStretch(1);

    // Only the direct button is connected: in the exclusive group, checking either button toggles
    // this one too, so showFileSource runs on every change.
    connect(m_fileDirect, &QRadioButton::toggled, this,
            [this] { guarded(kSourceChoiceCallSite, [&] { showFileSource(); }); });
    connect(m_fileBrowseButton, &QPushButton::clicked, this,
            [this] { guarded(kFileBrowseCallSite, [&] { browseTextFile(); }); });
    return page;
}

QWidget* TGetTextForm::buildInternetPage()
{
    auto* page = new QWidget;
    m_urlDirect = new QRadioButton(QString::fromLatin1(kUrlDirectText), page);
    m_urlFromComponent = new QRadioButton(QString::fromLatin1(kUrlComponentText), page);
    m_urlDirect->setChecked(true);
    auto* choice = new QButtonGroup(page);
    choice->addButton(m_urlDirect);
    choice->addButton(m_urlFromComponent);

    // Starts with kUrlPreset, which prepare and loadSlot also restore.
    m_urlField = new QLineEdit(QString::fromLatin1(kUrlPreset), page);
    m_urlComponentList = newComponentList(page, "urlComponentList");
    m_urlComponentList->setFixedHeight(kSourceListHeight);

    m_urlOptions = new SubTextOptions(true, page);

    auto* radios = new QHBoxLayout;
    radios->addWidget(m_urlDirect);
    radios->addWidget(m_urlFromComponent);
    radios->addStretch(1);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addLayout(radios);
    column->addWidget(m_urlField);
    column->addWidget(m_urlComponentList);
    column->addWidget(m_urlOptions);
    column->addStretch(1);

    // As on the file page, this one connection covers both radio buttons.
    connect(m_urlDirect, &QRadioButton::toggled, this,
            [this] { guarded(kSourceChoiceCallSite, [&] { showUrlSource(); }); });
    return page;
}

QWidget* TGetTextForm::buildCalculationPage()
{
    auto* page = new QWidget;
    // The editor reads the project for its references; prepare refreshes them on each opening.
    m_formulaEditor = new FormulaEditor(m_project, page);
    auto* column = new QVBoxLayout(page);
    column->addWidget(m_formulaEditor);
    return page;
}

QWidget* TGetTextForm::buildRegistryPage()
{
    auto* page = new QWidget;
    // The browser takes the page's spare height; prepare hands it a new RegistryView on each
    // opening.
    m_registry = new RegistryBrowser(page);
    m_editRegistryButton = new QPushButton(QString::fromLatin1(kEditRegistryText), page);
    m_editRegistryButton->setAutoDefault(false);
    m_registryOptions = new SubTextOptions(false, page);

    auto* editRow = new QHBoxLayout;
    editRow->addStretch(1);
    editRow->addWidget(m_editRegistryButton);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addWidget(m_registry, 1);
    column->addLayout(editRow);
    column->addWidget(m_registryOptions);

    connect(m_editRegistryButton, &QPushButton::clicked, this,
            [this] { guarded(kEditRegistryCallSite, [&] { editRegistry(); }); });
    return page;
}

// --- an opening ---------------------------------------------------------------------------

bool TGetTextForm::editSlot(const Request& request, TKivoAction& step, int slot,
                            const ActionInfo* layout)
{
    // prepare must come first: it clears every page and returns to the direct page, and loadSlot
    // then fills only the page of the stored source.
    prepare(request);
    loadSlot(step, slot, layout);
    // The target is kept only while exec runs; confirm is the only reader.
    m_editedStep = &step;
    m_editedSlot = slot;
    m_editedLayout = layout;
    const bool stored = exec() == QDialog::Accepted;
    m_editedStep = nullptr;
    return stored;
}

void TGetTextForm::confirm()
{
    // Outside an editSlot opening there is nothing to store, and OK only accepts.
    if (m_editedStep) {
        // Stored into a copy first: should storing fail, the dialog stays open and the slot
        // keeps its keys.
        TKivoAction updated = *m_editedStep;
        storeSlot(updated, m_editedSlot, m_editedLayout);
        *m_editedStep = updated;
    }
    accept();
}

void TGetTextForm::prepare(const Request& request)
{
    // An unknown value kind falls back to plain text, so the direct page always shows one editor.
    m_request = request;
    if (!isKnownValueKind(m_request.valueKind))
        m_request.valueKind = kValueText;
    const QString& name = m_request.valueName;
    setWindowTitle(m_request.title);
    // The value name feeds the label, the heading and all six tab captions; with the name "File"
    // the label reads "File:" and the third tab "Get File From A File".
    m_valueLabel->setText(name + QLatin1Char(':'));
    m_heading->setText(QStringLiteral("Choose a Place To Get The %1 From:").arg(name));
    m_pages->setTabText(kSourceDirect, QStringLiteral("Define %1 Directly").arg(name));
    m_pages->setTabText(kSourceComponent, QStringLiteral("Get %1 From A Component").arg(name));
    m_pages->setTabText(kSourceFile, QStringLiteral("Get %1 From A File").arg(name));
    m_pages->setTabText(kSourceInternet, QStringLiteral("Get %1 From An Internet File").arg(name));
    m_pages->setTabText(kSourceRegistry, QStringLiteral("Get %1 From The Registry").arg(name));
    m_pages->setTabText(kSourceCalculation, QStringLiteral("Calculate %1").arg(name));

    // The values belong to the slot being opened; only the check boxes carry over.
    m_textField->clear();
    m_textBox->clear();
    m_fileField->clear();
    m_numberEditor->setValue(0);
    m_datePicker->setDate(QDate::currentDate());
    m_fileNameField->clear();
    m_urlField->setText(QString::fromLatin1(kUrlPreset));
    m_formulaEditor->refreshReferences();
    m_formulaEditor->setFormula(QString());
    // The shown editor and the list contents depend on the request's kind, so they are redone here
    // for each opening.
    showEditorOfKind();
    fillComponentLists();
    // The registry page starts from a new view with an empty location.
    m_registry->browse(std::make_unique<RegistryView>());
    m_registry->setLocation(QString());
    // Radio choices are not reset here; these calls only make the shown field or list match the
    // current choice.
    showFileSource();
    showUrlSource();

    // When the direct page is already open, currentChanged does not fire, so the size is applied
    // here; otherwise the page change handler sizes and focuses.
    if (m_pages->currentIndex() == kSourceDirect)
        applySize();
    else
        m_pages->setCurrentIndex(kSourceDirect);
}

void TGetTextForm::showEditorOfKind()
{
    // One direct editor is visible at a time, since prepare has already turned any unknown kind
    // into kValueText.
    const int kind = m_request.valueKind;
    m_textField->setVisible(kind == kValueText);
    m_textBox->setVisible(kind == kValueLongText);
    m_fileRow->setVisible(kind == kValueFileName);
    m_numberEditor->setVisible(kind == kValueNumber);
    m_datePicker->setVisible(kind == kValueDate);
    m_pictureHint->setVisible(m_request.pictureHint);
    // A long text fills the page; the one-line editors keep their height at the top.
    const bool fills = kind == kValueLongText;
    // For a long text the row gets all spare height (stretch 1 and 0); otherwise the trailing
    // stretch does (0 and 1) and the row keeps its natural height.
    m_directColumn->setStretch(0, fills ? 1 : 0);
    m_directColumn->setStretch(2, fills ? 0 : 1);
}

void TGetTextForm::fillComponentLists()
{
    // One set of choices for the kind fills all three lists, each starting at its first line.
    const QList<ComponentChoice> choices = componentChoicesFor(m_project, m_request.valueKind);
    for (QListWidget* list : {m_componentList, m_fileComponentList, m_urlComponentList})
        fillList(list, choices);
}

void TGetTextForm::loadSlot(const TKivoAction& step, int slot, const ActionInfo* layout)
{
    // An unknown source kind reads as a typed-in value.
    const TValueSlot stored = readValueSlot(step, slot, layout);
    // Only the page of the stored source is filled; the other pages keep what prepare set.
    switch (stored.source) {
    case kSourceComponent:
        selectReference(m_componentList, stored.value);
        break;
    case kSourceFile:
        if (stored.locationFromItem) {
            // Checking either radio toggles the direct button, whose handler shows the matching
            // field or list.
            m_fileFromComponent->setChecked(true);
            selectReference(m_fileComponentList, stored.location);
        } else {
            m_fileDirect->setChecked(true);
            m_fileNameField->setText(stored.location);
        }
        m_fileOptions->load(stored);
        break;
    case kSourceInternet:
        if (stored.locationFromItem) {
            m_urlFromComponent->setChecked(true);
            selectReference(m_urlComponentList, stored.location);
        } else {
            m_urlDirect->setChecked(true);
            // An empty address starts from the scheme, as a fresh page does.
            m_urlField->setText(stored.location.isEmpty() ? QString::fromLatin1(kUrlPreset)
                                                          : stored.location);
        }
        m_urlOptions->load(stored);
        break;
    case kSourceRegistry:
        m_registry->setLocation(stored.location);
        m_registryOptions->load(stored);
        break;
    case kSourceCalculation:
        m_formulaEditor->setFormula(stored.value);
        break;
    default:
        loadDirect(stored.value);
        break;
    }
    // setPage also sizes the dialog; a source outside 0 to 5 opens the direct page, matching the
    // default case above.
    setPage(stored.source);
}

void TGetTextForm::loadDirect(const QString& value)
{
    switch (m_request.valueKind) {
    case kValueLongText: {
        QString shown = value;
        // Stored line ends are CRLF and the box uses LF; directValue turns them back, so a round
        // trip keeps the text. A lone CR is left as it is.
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        m_textBox->setPlainText(shown);
        break;
    }
    case kValueFileName:
        m_fileField->setText(value);
        break;
    case kValueNumber: {
        bool whole = false;
        // Surrounding spaces are trimmed, so " 42 " shows 42; anything that is not a whole int,
        // such as "4.5" or an empty text, shows 0.
        const int number = value.trimmed().toInt(&whole);
        m_numberEditor->setValue(whole ? number : 0);
        break;
    }
    case kValueDate: {
        // A text that is no date leaves the picker's date as it is.
        const QDate date = parseShortDate(value);
        if (date.isValid())
            m_datePicker->setDate(date);
        break;
    }
    default:
        m_textField->setText(value);
        break;
    }
}

// The text the direct page stores for the current kind, the reverse of loadDirect.
QString TGetTextForm::directValue() const
{
    switch (m_request.valueKind) {
    case kValueLongText: {
        QString stored = m_textBox->toPlainText();
        // Every LF becomes CRLF: "a\nb" is stored as "a\r\nb".
        stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return stored;
    }
    case kValueFileName:
        return m_fileField->text();
    case kValueNumber:
        // Decimal text of the spin box value, which loadDirect parses back with toInt.
        return QString::number(m_numberEditor->value());
    case kValueDate:
        // Written through ItemCatalogue::shortDate and read back through parseShortDate in
        // loadDirect.
        return ItemCatalogue::shortDate(m_datePicker->date());
    default:
        return m_textField->text();
    }
}

void TGetTextForm::fillSlot(TValueSlot& slot) const
{
    // The open tab index is the source kind; only the fields that page shows are set, so a direct
    // value leaves the slot's location as it was read.
    slot.source = page();
    switch (slot.source) {
    case kSourceDirect:
        slot.value = directValue();
        break;
    case kSourceComponent:
        slot.value = selectedReference(m_componentList);
        break;
    case kSourceFile:
        slot.locationFromItem = m_fileFromComponent->isChecked();
        slot.location = slot.locationFromItem ? selectedReference(m_fileComponentList)
                                              : m_fileNameField->text();
        m_fileOptions->store(slot);
        break;
    case kSourceInternet:
        slot.locationFromItem = m_urlFromComponent->isChecked();
        slot.location =
            slot.locationFromItem ? selectedReference(m_urlComponentList) : m_urlField->text();
        m_urlOptions->store(slot);
        break;
    case kSourceRegistry:
        // The registry page has no component choice, so the flag is always cleared.
        slot.locationFromItem = false;
        slot.location = m_registry->location();
        m_registryOptions->store(slot);
        break;
    case kSourceCalculation:
        slot.value = m_formulaEditor->formula();
        break;
    default:
        break;
    }
}

void TGetTextForm::storeSlot(TKivoAction& step, int slot, const ActionInfo* layout) const
{
    // Starts from the slot as it is now stored, so keys the open page does not set keep their
    // values when written back.
    TValueSlot value = readValueSlot(step, slot, layout);
    fillSlot(value);
    writeValueSlot(step, slot, value, layout);
}

// --- pages and sizes ----------------------------------------------------------------------

int TGetTextForm::page() const
{
    return m_pages->currentIndex();
}

void TGetTextForm::setPage(int page)
{
    // Pages out of range, such as -1 or 6, open the direct page.
    if (page < 0 || page >= kPageCount)
        page = kSourceDirect;
    // Same rule as in prepare: without a tab change currentChanged stays silent, so the size is
    // applied here.
    if (m_pages->currentIndex() == page)
        applySize();
    else
        m_pages->setCurrentIndex(page);
}

int TGetTextForm::pageHeight() const
{
    // The direct and component pages both fall to the default: a long text kind gives 238, a
    // picture hint 130, and anything else 90.
    switch (page()) {
    case kSourceFile:
    case kSourceInternet:
        return kFilePageHeight;
    case kSourceRegistry:
        return kRegistryPageHeight;
    case kSourceCalculation:
        return kCalculationPageHeight;
    default:
        if (m_request.valueKind == kValueLongText)
            return kLongTextPageHeight;
        if (m_request.pictureHint)
            return kHintPageHeight;
        return kShortPageHeight;
    }
}

void TGetTextForm::applySize()
{
    // The open page has its height; the others must not count, or they would hold the page
    // area at the size of the tallest.
    for (int index = 0; index < m_pages->count(); ++index) {
        QWidget* each = m_pages->widget(index);
        if (index == m_pages->currentIndex()) {
            each->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            each->setFixedHeight(pageHeight());
        } else {
            each->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            each->setMinimumHeight(0);
            each->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
    // The page area caches its size in the dialog's layout; it must be asked again.
    m_pages->updateGeometry();
    // Invalidate and then activate recompute the layout at once, so minimumSize below reflects the
    // new page height.
    layout()->invalidate();
    layout()->activate();
    // Long value names make long page captions; the dialog widens so that all stay readable.
    const QMargins margins = layout()->contentsMargins();
    // Say the tab bar wants 800 pixels and the margins are 11 each: 800 + 22 + 9 = 831 exceeds
    // kWidth 720, so the dialog is 831 wide; a tab bar of 600 gives 642, and the width stays 720.
    const int tabsWidth =
        m_pages->tabBar()->sizeHint().width() + margins.left() + margins.right() + kPageMargin;
    // The height is the layout's minimum, which now follows the open page's fixed height.
    setFixedSize(std::max(int(kWidth), tabsWidth), layout()->minimumSize().height());
}

void TGetTextForm::focusPage()
{
    // The file, internet and registry pages get no explicit focus.
    switch (page()) {
    case kSourceDirect:
        switch (m_request.valueKind) {
        case kValueLongText:
            m_textBox->setFocus();
            break;
        case kValueFileName:
            m_fileField->setFocus();
            break;
        case kValueNumber:
            m_numberEditor->setFocus();
            break;
        case kValueDate:
            m_datePicker->setFocus();
            break;
        default:
            m_textField->setFocus();
            break;
        }
        break;
    case kSourceComponent:
        m_componentList->setFocus();
        break;
    case kSourceCalculation:
        m_formulaEditor->formulaField()->setFocus();
        break;
    default:
        break;
    }
}

void TGetTextForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog on the available area of its screen each time it is shown.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    // Focus is set again on showing, because an opening that stays on the same page raises no
    // currentChanged.
    focusPage();
}

// --- controls -----------------------------------------------------------------------------

void TGetTextForm::showFileSource()
{
    // Each row follows one button: the typed name is hidden while the component choice is checked,
    // the list while the direct choice is.
    m_fileTypedRow->setHidden(m_fileFromComponent->isChecked());
    m_fileComponentList->setHidden(m_fileDirect->isChecked());
}

void TGetTextForm::showUrlSource()
{
    m_urlField->setHidden(m_urlFromComponent->isChecked());
    m_urlComponentList->setHidden(m_urlDirect->isChecked());
}

void TGetTextForm::choosePlaceholder(const QString& placeholder)
{
    // Replaces the whole field text rather than inserting at the cursor.
    m_fileField->setText(placeholder);
    m_fileField->setFocus();
}

void TGetTextForm::browseAnyFile()
{
    // With no chooseFile set, or a cancelled choice giving an empty path, the field keeps its
    // text.
    const QString chosen = chooseFile ? chooseFile(QString::fromLatin1(kAnyFileFilter)) : QString();
    if (!chosen.isEmpty())
        m_fileField->setText(QDir::toNativeSeparators(chosen));
}

void TGetTextForm::browseTextFile()
{
    const QString chosen =
        chooseFile ? chooseFile(QString::fromLatin1(kTextFileFilter)) : QString();
    if (!chosen.isEmpty())
        m_fileNameField->setText(QDir::toNativeSeparators(chosen));
}

void TGetTextForm::editRegistry()
{
    // Without a view in the browser, a default RegistryView supplies the path.
    const QString storeFile =
        m_registry->view() ? m_registry->view()->userStoreFile() : RegistryView().userStoreFile();
    // The editor needs a file to open, also before anything was ever stored.
    if (!QFileInfo::exists(storeFile)) {
        // Creates the folder chain and then an empty file: opening for writing creates the file,
        // and nothing is written.
        QDir().mkpath(QFileInfo(storeFile).absolutePath());
        QFile created(storeFile);
        if (created.open(QIODevice::WriteOnly))
            created.close();
    }
    // With openStoreFile cleared, the file is still created but not opened.
    if (openStoreFile)
        openStoreFile(storeFile);
}

} // namespace kivo
