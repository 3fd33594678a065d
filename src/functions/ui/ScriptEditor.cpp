/*
 * A modal dialog for editing one event's Pascal script in a QScintilla editor. editEventScript
 * loads the item's script and runs the dialog, and onOk stores the text back into the item; m_item
 * is set only while the dialog runs. Each text change restarts a single-shot timer whose timeout
 * runs checkScript, and showProblem draws the result as a squiggle, a gutter glyph, the bottom
 * label and a tooltip. Breakpoints are a sorted list of 1-based line numbers, painted again after
 * every change. A find bar, block indentation and name completion from ScriptCompletionApis round
 * out the editor, and slot bodies run inside guarded with their call-site numbers.
 */
#include "functions/ui/ScriptEditor.h"

#include "functions/EventSteps.h"
#include "functions/ScriptCompletion.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/GlobalValuesU.h"
#include "reporting/Guard.h"
#include "reporting/HelpContext.h"
#include "reporting/ui/HelpWindow.h"

#include <Qsci/qsciabstractapis.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// Call-site numbers passed to guarded, one for each kind of slot.
constexpr int kOkCallSite = 4601;
constexpr int kGutterCallSite = 4602;
constexpr int kHelpCallSite = 4603;
constexpr int kCheckCallSite = 4604;
constexpr int kFindCallSite = 4605;
constexpr int kIndentCallSite = 4606;

constexpr int kWidth = 832;
constexpr int kHeight = 389;
constexpr int kBottomBarHeight = 56;

// The gutter: breakpoint glyphs (and the mark of a line with a problem) in the first margin,
// line numbers in the second.
constexpr int kGlyphMargin = 0;
// Margin indexes as QScintilla counts them; buildEditor gives the fold margin zero width.
constexpr int kNumberMargin = 1;
constexpr int kFoldMargin = 2;
constexpr int kGlyphMarginWidth = 28; // the glyph's centre 14 pixels from the gutter's edge

// Marker numbers; buildEditor also uses them as bit positions in the margin masks.
constexpr int kBreakpointGlyph = 1;
constexpr int kProblemGlyph = 2;
constexpr int kBreakpointLine = 3; // the grey line background, drawn behind the text
// Indicator numbers for the white text on breakpoint lines and for the problem squiggle.
constexpr int kBreakpointTextIndicator = 9;
constexpr int kProblemIndicator = 10;

const QColor kMarkedLineBackground(80, 80, 80);
const QColor kStringColour(128, 0, 128);
const QColor kProblemColour(200, 30, 30);

// Editor fonts are given in pixels on the 96 dots-per-inch screen the layout was made for.
constexpr double kPointsPerPixel = 72.0 / 96.0;
// Example: 13 pixels become 13 * 0.75 = 9.75 points, and the gutter's 11 pixels become 8.25.
constexpr int kEditorFontPixels = 13;
constexpr int kGutterFontPixels = 11;

QFont courierFont(int pixels)
{
    QFont font(installedFontFamily(QStringLiteral("Courier New")));
    // The monospace hint lets Qt fall back on another fixed-pitch family.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Scintilla sizes its styles in points.
    font.setPointSizeF(pixels * kPointsPerPixel);
    return font;
}

QPixmap roundGlyph(const QColor& fill, const QColor& rim)
{
    QPixmap glyph(14, 14);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rim, 1.2));
    painter.setBrush(fill);
    // An 11-pixel disc inset by 1.5, so the 1.2-pixel rim stays inside the 14-pixel pixmap.
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return glyph;
}

QPixmap problemGlyph()
{
    QPixmap glyph(14, 14);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kProblemColour);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(7, 3.5), QPointF(7, 8));
    painter.drawPoint(QPointF(7, 10.5));
    return glyph;
}

// Lines after which the next one is indented one step further.
bool opensBlock(const QString& line)
{
    static const QStringList kOpeners = {
        QStringLiteral("begin"), QStringLiteral("repeat"), QStringLiteral("then"),
        QStringLiteral("do"),    QStringLiteral("else"),   QStringLiteral("of"),
    };
    // Matching ignores case and surrounding spaces. 'begin' alone, 'if x > 0 then' and 'while
    // (a)do' all open a block, but 'mybegin' does not, because the keyword must stand alone or
    // follow a space or a closing bracket.
    const QString trimmed = line.trimmed().toLower();
    for (const QString& opener : kOpeners) {
        if (trimmed == opener || trimmed.endsWith(QLatin1Char(' ') + opener) ||
            trimmed.endsWith(QLatin1Char(')') + opener))
            return true;
    }
    return false;
}

} // namespace

// The names the editor completes, looked up as the user types. Plain look-ups in a list: a
// prepared word index built in a background thread would outlive a window closed early.
class ScriptCompletionApis : public QsciAbstractAPIs
{
public:
    explicit ScriptCompletionApis(QsciLexer* lexer) : QsciAbstractAPIs(lexer) {}

    void setNames(QStringList names) { m_names = std::move(names); }

    void updateAutoCompletionList(const QStringList& context, QStringList& list) override
    {
        // Whatever completionsFor finds for the words before the cursor is added to the list
        // QScintilla shows.
        list += completionsFor(m_names, context);
    }

    QStringList callTips(const QStringList&, int, QsciScintilla::CallTipsStyle,
                         QList<int>&) override
    {
        // No call tips are offered.
        return {};
    }

private:
    QStringList m_names;
};

TForm18::TForm18(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Source Code [Pascal Script]"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);

    // Both are replaceable members, and these are their defaults.
    openUrl = [](const QUrl& url) { openUrlInBuilder(url); };
    confirmStoreWithProblem = [this](const ScriptProblem& problem) {
        // No is the default button, so pressing Enter in the box does not store a script with a
        // problem.
        const auto answer = QMessageBox::warning(
            this, QStringLiteral("Kivo"),
            QStringLiteral("The script will not run as it stands.\n\nLine %1, column %2: %3\n\n"
                           "Store it anyway?")
                .arg(problem.line)
                .arg(problem.column)
                .arg(problem.message),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        return answer == QMessageBox::Yes;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildEditor();
    column->addWidget(m_editor, 1);
    column->addWidget(buildFindBar());
    column->addWidget(buildBottomBar());

    // Single-shot and restarted by every text change, so the check runs kCheckDelayMs after the
    // last change and not during typing.
    m_checkTimer = new QTimer(this);
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(kCheckDelayMs);
    connect(m_checkTimer, &QTimer::timeout, this,
            [this] { guarded(kCheckCallSite, [&] { checkNow(); }); });

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this,
            [this] { guarded(kFindCallSite, [&] { showFindBar(); }); });
    auto* next = new QShortcut(QKeySequence::FindNext, this);
    connect(next, &QShortcut::activated, this,
            [this] { guarded(kFindCallSite, [&] { findNext(true); }); });
    auto* previous = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previous, &QShortcut::activated, this,
            [this] { guarded(kFindCallSite, [&] { findNext(false); }); });
}

TForm18::~TForm18() = default;

void TForm18::buildEditor()
{
    m_editor = new QsciScintilla(this);
    m_editor->setObjectName(QStringLiteral("ScriptText"));
    // Text is UTF-8, and lines end in a plain newline.
    m_editor->setUtf8(true);
    m_editor->setEolMode(QsciScintilla::EolUnix);
    m_lexer = new QsciLexerPascal(m_editor);
    // applyFonts works on m_lexer, so it must come after the lexer is made.
    applyFonts();
    m_editor->setLexer(m_lexer);
    m_editor->setMarginsFont(courierFont(kGutterFontPixels));
    m_editor->setMarginsBackgroundColor(QColor(0xf0, 0xf0, 0xf0));
    m_editor->setMarginsForegroundColor(QColor(0x70, 0x70, 0x70));

    m_editor->setMarginType(kGlyphMargin, QsciScintilla::SymbolMargin);
    m_editor->setMarginWidth(kGlyphMargin, kGlyphMarginWidth);
    // The glyph margin shows only the breakpoint and problem glyphs; the background marker of
    // breakpoint lines appears in the text, not here.
    m_editor->setMarginMarkerMask(kGlyphMargin, (1 << kBreakpointGlyph) | (1 << kProblemGlyph));
    m_editor->setMarginSensitivity(kGlyphMargin, true);
    m_editor->setMarginType(kNumberMargin, QsciScintilla::NumberMargin);
    m_editor->setMarginMarkerMask(kNumberMargin, 0);
    // A click on a line number toggles a breakpoint just as a click on the glyph margin does.
    m_editor->setMarginSensitivity(kNumberMargin, true);
    m_editor->setMarginWidth(kFoldMargin, 0);
    m_editor->setMarginMarkerMask(kFoldMargin, 0);
    updateLineNumberWidth();
    // A little room between the numbers and the text; the horizontal scroll bar only when a
    // line is wider than the window.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMARGINLEFT, 0UL, 6L);
    // The scroll width starts at one pixel and, with tracking, grows to the widest line shown.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);

    m_editor->markerDefine(roundGlyph(QColor(0xd9, 0x3b, 0x3b), QColor(0x8f, 0x1d, 0x1d)),
                           kBreakpointGlyph);
    m_editor->markerDefine(problemGlyph(), kProblemGlyph);
    // Breakpoint lines get a dark grey background, and the text indicator below makes their text
    // white on it.
    m_editor->markerDefine(QsciScintilla::Background, kBreakpointLine);
    m_editor->setMarkerBackgroundColor(kMarkedLineBackground, kBreakpointLine);
    m_editor->indicatorDefine(QsciScintilla::TextColorIndicator, kBreakpointTextIndicator);
    m_editor->setIndicatorForegroundColor(Qt::white, kBreakpointTextIndicator);
    m_editor->indicatorDefine(QsciScintilla::SquiggleIndicator, kProblemIndicator);
    m_editor->setIndicatorForegroundColor(kProblemColour, kProblemIndicator);

    // What users of any code editor expect: indentation kept and deepened after "begin",
    // matching brackets shown, completion of names while typing.
    m_editor->setAutoIndent(true);
    m_editor->setIndentationsUseTabs(false);
    m_editor->setIndentationWidth(2);
    m_editor->setTabWidth(2);
    m_editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    m_editor->setMatchedBraceBackgroundColor(QColor(0xd6, 0xe8, 0xff));
    m_editor->setUnmatchedBraceForegroundColor(kProblemColour);
    // Its constructor attaches it to the lexer, which AcsAll then uses alongside the document's
    // own words.
    m_apis = new ScriptCompletionApis(m_lexer);
    m_editor->setAutoCompletionSource(QsciScintilla::AcsAll);
    // The list opens after two typed characters, matches any case, replaces the whole word under
    // the cursor and shows even when only one name fits.
    m_editor->setAutoCompletionThreshold(2);
    m_editor->setAutoCompletionCaseSensitivity(false);
    m_editor->setAutoCompletionReplaceWord(true);
    m_editor->setAutoCompletionUseSingle(QsciScintilla::AcusNever);

    connect(m_editor, &QsciScintilla::marginClicked, this,
            [this](int margin, int line, Qt::KeyboardModifiers) {
                guarded(kGutterCallSite, [&] {
                    // Scintilla counts lines from 0, but breakpoints are kept from 1.
                    if (margin == kGlyphMargin || margin == kNumberMargin)
                        onGutterClicked(line + 1);
                });
            });
    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        // Marks follow line numbers, so they are repainted on each change; the check waits for the
        // timer.
        repaintBreakpoints();
        m_checkTimer->start();
    });
    connect(m_editor, &QsciScintilla::linesChanged, this, [this] { updateLineNumberWidth(); });
    // A typed newline may deepen the indent, and a typed d may complete an 'end' that then moves
    // back.
    connect(m_editor, &QsciScintillaBase::SCN_CHARADDED, this, [this](int character) {
        guarded(kIndentCallSite, [&] {
            if (character == '\n')
                indentNewLine();
            else if (character == 'd' || character == 'D')
                outdentEnd();
        });
    });
    // Needed for the tooltips over the problem line; see eventFilter.
    m_editor->viewport()->installEventFilter(this);
}

void TForm18::indentNewLine()
{
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    // Auto-indent has already copied the indent of the line above, so this only adds a step.
    // Example: after '  begin' (indent 2), the new line gets 4 and the cursor moves to index 4.
    // The first line has no line above to look at.
    if (line == 0 || !opensBlock(m_editor->text(line - 1)))
        return;
    const int indent = m_editor->indentation(line - 1) + m_editor->indentationWidth();
    m_editor->setIndentation(line, indent);
    m_editor->setCursorPosition(line, indent);
}

void TForm18::outdentEnd()
{
    // "end" typed on a line of its own goes back to the level of the block it closes.
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    if (m_editor->text(line).trimmed().compare(QLatin1String("end"), Qt::CaseInsensitive) != 0)
        return;
    // Blank lines are passed over to find the line that sets the level.
    int previous = line - 1;
    while (previous >= 0 && m_editor->text(previous).trimmed().isEmpty())
        --previous;
    if (previous < 0)
        return;
    // Example: '  begin', then '    x := 1;', then '    end'. The line above end opens nothing, so
    // the target is 4 - 2 = 2. Directly after '  begin' (an empty block) the step is 0, and end
    // also goes to 2.
    const int step = opensBlock(m_editor->text(previous)) ? 0 : m_editor->indentationWidth();
    const int target = std::max(0, m_editor->indentation(previous) - step);
    // end only ever moves left, never deeper.
    if (target >= m_editor->indentation(line))
        return;
    m_editor->setIndentation(line, target);
    // The cursor goes back to just after the three letters of end.
    m_editor->setCursorPosition(line, target + 3);
}

void TForm18::applyFonts()
{
    const QFont font = courierFont(kEditorFontPixels);
    m_lexer->setDefaultFont(font);
    m_lexer->setFont(font);
    QFont keyword = font;
    keyword.setBold(true);
    // Keywords are bold, and strings and character literals take kStringColour.
    m_lexer->setFont(keyword, QsciLexerPascal::Keyword);
    m_lexer->setColor(kStringColour, QsciLexerPascal::SingleQuotedString);
    m_lexer->setColor(kStringColour, QsciLexerPascal::Character);
}

QWidget* TForm18::buildFindBar()
{
    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(m_findBar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("Find:"), m_findBar));
    m_findField = new QLineEdit(m_findBar);
    m_findField->setObjectName(QStringLiteral("FindText"));
    m_findField->setClearButtonEnabled(true);
    // The filter takes Esc and Enter in this field; see eventFilter.
    m_findField->installEventFilter(this);
    row->addWidget(m_findField, 1);
    // slot is copied into the connection, so each button keeps working after buildFindBar returns.
    const auto addButton = [&](const QString& text, const QString& tip, auto slot) {
        auto* button = new QToolButton(m_findBar);
        button->setText(text);
        button->setToolTip(tip);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this,
                [this, slot] { guarded(kFindCallSite, [&] { slot(); }); });
        row->addWidget(button);
    };
    addButton(QStringLiteral("Next"), QStringLiteral("Find the next match (F3)"),
              [this] { findNext(true); });
    addButton(QStringLiteral("Previous"), QStringLiteral("Find the previous match (Shift+F3)"),
              [this] { findNext(false); });
    addButton(QStringLiteral("\u2715"), QStringLiteral("Close (Esc)"), [this] {
        m_findBar->hide();
        m_editor->setFocus();
    });
    connect(m_findField, &QLineEdit::textEdited, this, [this] {
        // Searching as the user types starts again at the top of the selection.
        int line = 0;
        int index = 0;
        int endLine = 0;
        int endIndex = 0;
        // getSelection reports -1 when nothing is selected, and the search then starts at the
        // cursor. Moving to the selection's start lets a longer text match at the same place: with
        // 'a' matched, typing 'ab' finds the 'ab' that starts there.
        m_editor->getSelection(&line, &index, &endLine, &endIndex);
        if (line >= 0)
            m_editor->setCursorPosition(line, index);
        guarded(kFindCallSite, [&] { findNext(true); });
    });
    m_findBar->hide();
    return m_findBar;
}

QWidget* TForm18::buildBottomBar()
{
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("BottomBar"));
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    auto* row = new QHBoxLayout(m_bottomBar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_bottomBar);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("OK"));
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setText(QStringLiteral("Cancel"));
    // Enter belongs to the script being typed.
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { guarded(kOkCallSite, [&] { onOk(); }); });
    // Cancel closes without storing, and the item stays as it was.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);

    m_problemLabel = new QLabel(m_bottomBar);
    m_problemLabel->setObjectName(QStringLiteral("ProblemText"));
    m_problemLabel->setStyleSheet(QStringLiteral("color: #b42318;"));
    m_problemLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // The problem message takes the spare width between the two button boxes.
    row->addWidget(m_problemLabel, 1);

    auto* helpBox = new QDialogButtonBox(m_bottomBar);
    m_help = helpBox->addButton(QStringLiteral("Pascal Help..."), QDialogButtonBox::HelpRole);
    m_help->setAutoDefault(false);
    connect(helpBox, &QDialogButtonBox::helpRequested, this,
            [this] { guarded(kHelpCallSite, [&] { openUrl(helpUrl()); }); });
    row->addWidget(helpBox);
    return m_bottomBar;
}

QUrl TForm18::helpUrl()
{
    return shippedHelpUrl(scriptingHelpTopic());
}

bool TForm18::editEventScript(TItem& item, int eventId, const QString& eventLine)
{
    // Example: an eventLine of On Click gives the title "On Click" Event's Source Code.
    setWindowTitle(QLatin1Char('"') + eventLine + QStringLiteral("\" Event's Source Code"));
    // The text is prepared through scriptOfEvent and scriptForEditing, and storeScript in onOk
    // writes it back.
    m_editor->setText(scriptForEditing(scriptOfEvent(item, eventId)));
    // Undo reaches back to the text as opened, never into another event's script.
    m_editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_editor->setCursorPosition(0, 0);
    m_findBar->hide();
    // The problem shows at once, not only after the timer.
    checkNow();
    repaintBreakpoints();
    m_item = &item;
    m_eventId = eventId;
    // Centred on the screen of the parent, or of the dialog when it has no parent.
    if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_editor->setFocus();
    // Accepted only through onOk, after the script was stored or when m_item was null.
    const bool stored = exec() == QDialog::Accepted;
    // m_item points at the caller's item only while the dialog runs.
    m_item = nullptr;
    return stored;
}

void TForm18::setCompletionProject(const TProject& project)
{
    // The library's routines followed by the project's names; this replaces any earlier list.
    m_apis->setNames(scriptLibraryRoutines() + projectCompletionNames(project));
}

void TForm18::onOk()
{
    // Checks the current text now instead of relying on a result the timer may not have refreshed.
    checkNow();
    if (m_problem && !confirmStoreWithProblem(*m_problem)) {
        // Problem line and column count from 1, so they are turned into 0-based terms for the
        // cursor, and the dialog stays open.
        m_editor->setCursorPosition(m_problem->line - 1, std::max(0, m_problem->column - 1));
        m_editor->setFocus();
        return;
    }
    if (m_item) {
        // A failure while storing keeps the window open with the text, and stores nothing.
        TItem before = *m_item;
        try {
            storeScript(*m_item, m_eventId, m_editor->text());
        } catch (...) {
            *m_item = std::move(before);
            return;
        }
    }
    // Also reached when m_item is null, in which case nothing is stored.
    accept();
}

void TForm18::onGutterClicked(int line)
{
    toggleBreakpoint(line);
}

void TForm18::toggleBreakpoint(int line)
{
    // The list stays sorted with no duplicates. With {3, 7}, toggling 5 inserts it to give {3, 5,
    // 7}, and toggling 7 then removes 7.
    const auto at = std::lower_bound(m_breakpoints.begin(), m_breakpoints.end(), line);
    if (at != m_breakpoints.end() && *at == line)
        m_breakpoints.erase(at);
    else
        m_breakpoints.insert(at, line);
    repaintBreakpoints();
}

void TForm18::repaintBreakpoints()
{
    // The marks belong to line numbers, not to the text: they stay where they are when lines
    // come and go above them, so they are painted afresh from the list.
    m_editor->markerDeleteAll(kBreakpointGlyph);
    m_editor->markerDeleteAll(kBreakpointLine);
    const int lines = m_editor->lines();
    const int lastLine = std::max(0, lines - 1);
    // Clears the white-text indicator from the whole document, from the first line to the end of
    // the last.
    m_editor->clearIndicatorRange(0, 0, lastLine, m_editor->lineLength(lastLine),
                                  kBreakpointTextIndicator);
    for (const int line : m_breakpoints) {
        if (line > lines)
            break;
        m_editor->markerAdd(line - 1, kBreakpointGlyph);
        m_editor->markerAdd(line - 1, kBreakpointLine);
        m_editor->fillIndicatorRange(line - 1, 0, line - 1, m_editor->lineLength(line - 1),
                                     kBreakpointTextIndicator);
    }
}

void TForm18::checkNow()
{
    // Any pending timed check is dropped, since this one replaces it.
    m_checkTimer->stop();
    // An empty result means the script has no problem.
    m_problem = checkScript(m_editor->text());
    showProblem();
}

void TForm18::showProblem()
{
    // The old glyph and squiggle are removed first, so at most one problem is ever drawn.
    m_editor->markerDeleteAll(kProblemGlyph);
    const int lastLine = std::max(0, m_editor->lines() - 1);
    m_editor->clearIndicatorRange(0, 0, lastLine, m_editor->lineLength(lastLine),
                                  kProblemIndicator);
    if (!m_problem) {
        m_problemLabel->clear();
        return;
    }
    // The 1-based line is clamped into the document, so a line past the end marks the last line.
    const int line = std::clamp(m_problem->line - 1, 0, lastLine);
    const QString text = m_editor->text(line);
    // The length leaves out the line's newline, so the column is clamped onto a visible character.
    const int length = int(text.size()) - (text.endsWith(QLatin1Char('\n')) ? 1 : 0);
    int from = std::clamp(m_problem->column - 1, 0, std::max(0, length - 1));
    const long start = m_editor->positionFromLineIndex(line, from);
    // The squiggle covers the word that starts at the column. Example: on '  x := foo;', column 8
    // starts at f and spreads over foo. Column 5 is on ':', which is not a word character, so the
    // end stays at start and the next line makes the mark one character wide.
    long end = m_editor->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, start, true);
    const long lineEnd = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    if (end <= start)
        end = std::min(start + 1, lineEnd);
    if (end <= start && from > 0)
        from -= 1; // a problem at the end of a line marks its last character
    int endLine = 0;
    int endIndex = 0;
    m_editor->lineIndexFromPosition(int(end), &endLine, &endIndex);
    // At least one character is marked, even on an empty line.
    m_editor->fillIndicatorRange(line, from, endLine, std::max(endIndex, from + 1),
                                 kProblemIndicator);
    m_editor->markerAdd(line, kProblemGlyph);
    m_problemLabel->setText(
        QStringLiteral("Line %1: %2").arg(m_problem->line).arg(m_problem->message));
    // The tooltip shows the whole message when the label is too narrow for it.
    m_problemLabel->setToolTip(m_problemLabel->text());
}

void TForm18::updateLineNumberWidth()
{
    // Room for one digit more than the longest number, so the numbers never touch the text.
    const QString widest(QString::number(std::max(m_editor->lines(), 1)).size() + 1,
                         QLatin1Char('9'));
    m_editor->setMarginWidth(kNumberMargin, widest);
}

void TForm18::showFindBar()
{
    m_findBar->show();
    // A selection on one line seeds the search field; a selection over several lines is ignored.
    if (m_editor->hasSelectedText() && !m_editor->selectedText().contains(QLatin1Char('\n')))
        m_findField->setText(m_editor->selectedText());
    m_findField->setFocus();
    m_findField->selectAll();
}

void TForm18::findNext(bool forward)
{
    const QString wanted = m_findField->text();
    // An empty field searches for nothing and leaves the field's colour as it was.
    if (wanted.isEmpty())
        return;
    int line = 0;
    int index = 0;
    int endLine = 0;
    int endIndex = 0;
    m_editor->getSelection(&line, &index, &endLine, &endIndex);
    // A line of -1 means no selection, so the search starts at the cursor. A forward search starts
    // after the selection so the current match is not found again, and a backward search starts at
    // its beginning.
    if (line < 0)
        m_editor->getCursorPosition(&line, &index);
    else if (forward) {
        line = endLine;
        index = endIndex;
    }
    const bool found =
        m_editor->findFirst(wanted, false, false, false, true, forward, line, index, true);
    // The field turns pale red while nothing is found.
    m_findField->setStyleSheet(found ? QString()
                                     : QStringLiteral("QLineEdit { background: #fde8e8; }"));
}

bool TForm18::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_findField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Esc in the field closes the find bar instead of the dialog.
        if (key->key() == Qt::Key_Escape) {
            m_findBar->hide();
            m_editor->setFocus();
            return true;
        }
        // Enter searches on (Shift+Enter backwards); it must never reach the dialog, whose
        // OK button would close the window.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool forward = !key->modifiers().testFlag(Qt::ShiftModifier);
            guarded(kFindCallSite, [&] { findNext(forward); });
            return true;
        }
    }
    if (watched == m_editor->viewport() && event->type() == QEvent::ToolTip) {
        // The problem's message shows when the pointer rests on its line, in the text or the
        // gutter.
        const auto* help = static_cast<QHelpEvent*>(event);
        // Takes the position nearest the pointer, so a point over the gutter also maps to its
        // line.
        const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                                      help->pos().x(), help->pos().y());
        const long line =
            m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
        if (m_problem && line == m_problem->line - 1)
            QToolTip::showText(help->globalPos(), m_problem->message, m_editor->viewport());
        else
            QToolTip::hideText();
        // Every tooltip event on the text is handled here, so no other tooltip shows over it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kivo
