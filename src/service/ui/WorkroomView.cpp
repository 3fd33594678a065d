/*
 * Builds the Functions page: a card whose header switches between the current and past lists of
 * custom functions, a clickable row list on the left, and beside it a status page (progress steps,
 * figures, an editable time limit) and a messages page. Everything reads and edits records in
 * place through shownList, which points into the lists held by WorkroomCustomFunctions. showList
 * rebuilds the rows and selects the first, and selectFunction fills both pages from the chosen
 * record. Service exchanges run through runBehindBusyWindow; a single-shot timer defers
 * synchronisation, and the records' change signal brings the redraw back with the selection kept.
 */
#include "service/ui/WorkroomView.h"

#include "reporting/ErrorReport.h"
#include "reporting/Guard.h"
#include "service/InstallFile.h"
#include "service/WorkroomCustomFunctions.h"
#include "service/ui/AccountDialog.h"
#include "service/ui/BusyWindow.h"

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

namespace workroom {

// Flattens a description to one line for its row, then cuts it to kDescriptionLength characters.
// "\r\n" is replaced first so a Windows line end gives one space, not two: "a\r\nb" becomes "a b".
QString rowDescription(const QString& description)
{
    QString line = description;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Descriptions typed here end their lines with a bare line feed; they read as one line too.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A lone carriage return that is left also becomes a space.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.left(kDescriptionLength);
}

// An invalid time reads "00:00:00" rather than leaving the field empty; a valid one is shown in
// 24-hour HH:mm:ss.
QString labourTimeText(const QTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00");
}

// Number of lit progress steps for a status: status + 1, kept between 1 and kStepCount. Status 0
// lights one step and status 2 lights three; a negative status still lights the first, and one
// past the last step lights them all.
int litSteps(int status)
{
    return std::clamp(status + 1, 1, kStepCount);
}

} // namespace workroom

namespace {

// Each kind of handler passes its own call-site number to guarded along with its work.
constexpr int kShowListCallSite = 5701;
constexpr int kSelectCallSite = 5702;
constexpr int kTimeLimitCallSite = 5703;
constexpr int kAccountCallSite = 5704;
constexpr int kTabCallSite = 5705;

// Width of the list column while details are shown beside it; showList frees it when the list is
// empty.
constexpr int kListWidth = 400;
constexpr int kRowIconSize = 26;
// Upper bound of the time-limit spin box; a record's MaxTime is clamped into 0..kMaxHours before
// it is shown.
constexpr int kMaxHours = 100000;

// Indexed by step, in the order litSteps counts them.
const char* const kStepNumbers[workroom::kStepCount] = {"1.", "2.", "3.", "4."};
const char* const kStepCaptions[workroom::kStepCount] = {
    "Enter Function Details", "Awaiting Developer", "In Development", "Done"};

// Lit step captions and typed message text use kLitText; steps not yet reached and the message
// hint use kDimText.
const QColor kLitText(0x1f, 0x23, 0x28);
const QColor kDimText(0xa3, 0xaa, 0xb4);

// Rules are keyed on the object names set below; the functionRow[selected="true"] rule only takes
// effect because markSelectedRow repolishes a row when that property changes.
constexpr const char* kStyleSheet = R"(
QFrame#workroomCard {
    background-color: palette(base);
    border: 1px solid palette(midlight);
    border-radius: 10px;
}
QFrame#workroomDivider { background-color: palette(midlight); }
QPushButton#listTab, QPushButton#detailTab {
    border: none;
    border-bottom: 2px solid transparent;
    padding: 6px 4px;
    color: #8a939e;
    background: transparent;
}
QPushButton#listTab:checked, QPushButton#detailTab:checked {
    color: #1f2328;
    border-bottom: 2px solid palette(highlight);
    font-weight: 600;
}
QPushButton#listTab:hover, QPushButton#detailTab:hover { color: #1f2328; }
QLabel#workroomHeading { color: #1f2328; font-weight: 600; }
QFrame#functionRow { border-radius: 6px; border-left: 3px solid transparent; }
QFrame#functionRow:hover { background-color: #f1f4f8; }
QFrame#functionRow[selected="true"] {
    background-color: #e8f0fb;
    border-left: 3px solid palette(highlight);
}
QScrollArea#rowsScroll, QWidget#rowsHolder, QScrollArea#messageScroll, QWidget#messageList {
    background: transparent;
}
QLabel#rowName { color: #1f2328; font-weight: 600; }
QLabel#rowDescription { color: #7b848f; }
QLabel#emptyNote, QLabel#noMessages { color: #8a939e; }
QLabel#loadingPanel {
    background-color: rgba(255, 255, 255, 230);
    color: #1f2328;
    font-weight: 600;
    border-radius: 8px;
}
QLabel#figureName { color: #5b636d; }
QLabel#figureValue { color: #1f2328; font-weight: 600; }
QFrame#messageCard {
    background-color: #f6f8fa;
    border: 1px solid #e3e7ec;
    border-radius: 6px;
}
QLabel#messageTitle { color: #1f2328; font-weight: 700; }
QLabel#messageDate { color: #9aa1a9; font-weight: 700; }
QLabel#messageText { color: #1f2328; }
QPlainTextEdit#messageBox {
    border: 1px solid palette(mid);
    border-radius: 5px;
    padding: 4px 6px;
}
QPlainTextEdit#messageBox:focus { border: 1px solid palette(highlight); }
QPushButton#sendButton {
    min-width: 80px;
    padding: 5px 14px;
    border-radius: 5px;
    background-color: palette(highlight);
    color: palette(highlighted-text);
    border: 1px solid palette(highlight);
    font-weight: 600;
}
QPushButton#sendButton:disabled {
    background-color: palette(midlight);
    border-color: palette(midlight);
    color: palette(mid);
}
QToolButton#exportLink {
    border: none;
    color: palette(link);
    background: transparent;
    text-decoration: underline;
}
)";

// The row's picture: a rounded tile in the colour of the function's progress.
QPixmap rowIcon(int status)
{
    static const QColor colours[] = {QColor(0x9a, 0xa3, 0xad), QColor(0xd9, 0x8e, 0x1c),
                                     QColor(0x2f, 0x6f, 0xd6), QColor(0x2f, 0x9e, 0x5b)};
    // Picked by litSteps(status) - 1, which is 0 for status 0 or lower, so even an out-of-range
    // status maps to an entry.
    const QColor colour = colours[workroom::litSteps(status) - 1];
    const qreal scale = 3.0;
    // Painted at three times the logical size and then given a device pixel ratio of 3, so the
    // tile covers kRowIconSize logical pixels but stays sharp on dense screens.
    QPixmap pixmap(QSize(kRowIconSize, kRowIconSize) * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Inset by one pixel so the antialiased edge is not clipped by the pixmap border.
    painter.drawRoundedRect(QRectF(1, 1, kRowIconSize - 2, kRowIconSize - 2), 6, 6);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, kRowIconSize, kRowIconSize), Qt::AlignCenter,
                     QStringLiteral("{}"));
    painter.end();
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// Two arrows chasing each other: fetch the latest state.
QIcon updateIcon()
{
    const qreal scale = 3.0;
    QPixmap pixmap(QSize(18, 18) * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    QPen pen(QColor(0x2f, 0x6f, 0xd6), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt angles are in sixteenths of a degree: the arc starts at 40° and sweeps 250°
    // counter-clockwise, leaving a gap at the top right.
    painter.drawArc(QRectF(3, 3, 12, 12), 40 * 16, 250 * 16);
    painter.setBrush(pen.color());
    QPainterPath head;
    // A filled triangle at the open end of the arc forms the arrow head.
    head.moveTo(15.5, 2.5);
    head.lineTo(15.5, 8);
    head.lineTo(10, 8);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.drawPath(head);
    painter.end();
    pixmap.setDevicePixelRatio(scale);
    return QIcon(pixmap);
}

// The service reports the day of the last change; a time of day is shown only when one is known.
QString lastUpdateText(const QDateTime& lastUpdate)
{
    if (!lastUpdate.isValid())
        return {};
    // A time of exactly midnight counts as no time known, so a change made at midnight also shows
    // only its date.
    if (lastUpdate.time() == QTime(0, 0))
        return QLocale().toString(lastUpdate.date(), QLocale::ShortFormat);
    return QLocale().toString(lastUpdate, QLocale::ShortFormat);
}

void setTextColour(QLabel* label, const QColor& colour)
{
    // Colours through the label's palette; the labels coloured this way (step captions, numbers,
    // pointers) have no colour rule in the page's style sheet, which would otherwise win.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A row of the list: the whole row is one click target.
class FunctionRow : public QFrame
{
public:
    // index is the row's position in the list shown when the row was built; every showList
    // rebuilds all rows, so it stays in step with shownList.
    FunctionRow(int index, QWidget* parent, std::function<void(int)> clicked)
        : QFrame(parent), m_index(index), m_clicked(std::move(clicked))
    {
        setObjectName(QStringLiteral("functionRow"));
        setCursor(Qt::PointingHandCursor);
        setProperty("selected", false);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base handler runs first, then the callback reports this row's index.
        QFrame::mousePressEvent(event);
        m_clicked(m_index);
    }

private:
    int m_index;
    std::function<void(int)> m_clicked;
};

// Checkable flat tab button; the two of each pair share a QButtonGroup, so at most one of them is
// checked.
QPushButton* tabButton(const QString& text, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    // As wide as the bold caption of the chosen tab from the start, so that choosing one moves
    // nothing and cuts nothing off.
    QFont bold = button->font();
    bold.setBold(true);
    // For example, a bold caption 80 pixels wide gives a 104-pixel button.
    button->setFixedWidth(QFontMetrics(bold).horizontalAdvance(text) + 24);
    return button;
}

// The names match the style sheet's figureName and figureValue rules.
QLabel* figureName(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("figureName"));
    return label;
}

QLabel* figureValue(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("figureValue"));
    return label;
}

} // namespace

// The header, list and details are built before showList runs at the end, because it touches
// widgets from all three.
WorkroomView::WorkroomView(WorkroomCustomFunctions& functions, QWidget* parent)
    : QWidget(parent), m_functions(functions)
{
    setObjectName(QStringLiteral("functionsPage"));
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    // The folder dialog, the message box and the visibility test are kept in members, and the rest
    // of the view reaches them only through these, so they can be swapped without touching the
    // handlers.
    askFolder = [this] {
        return QFileDialog::getExistingDirectory(
            this, QStringLiteral("Select a directory"),
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    };
    showMessage = [this](const QString& text) {
        QMessageBox::information(this, QString::fromLatin1(kCaption), text);
    };
    isOnScreen = [this] { return isVisible(); };

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("workroomCard"));
    // The same lightly shadowed card as the Projects and Feedback views.
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 14, 20, 16);
    cardColumn->setSpacing(10);
    cardColumn->addWidget(buildHeader());
    auto* divider = new QFrame(card);
    divider->setObjectName(QStringLiteral("workroomDivider"));
    divider->setFixedHeight(1);
    cardColumn->addWidget(divider);
    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    body->addWidget(buildListArea());
    m_between = new QFrame(card);
    m_between->setObjectName(QStringLiteral("workroomDivider"));
    m_between->setFixedWidth(1);
    body->addWidget(m_between);
    body->addWidget(buildDetails(), 1);
    cardColumn->addLayout(body, 1);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->addStretch(1);
    // Stretches of 1, 100 and 1 centre the card and let it take almost all the width, up to its
    // 1000-pixel maximum.
    outer->addWidget(card, 100);
    outer->addStretch(1);
    card->setMaximumWidth(1000);

    m_syncTimer = new QTimer(this);
    // Each updateNow restarts it; QTimer::start on a running timer starts it over, so several
    // requests within kSyncDelayMs lead to one synchronise.
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(kSyncDelayMs);
    connect(m_syncTimer, &QTimer::timeout, this, [this] { synchronise(); });

    // "Update Now" of the Functions dialog is this view's.
    m_functions.setRefreshHandler([this] { updateNow(); });
    // Emitted on a worker thread during a synchronisation: the redraw comes here in turn.
    connect(&m_functions, &WorkroomCustomFunctions::recordsChanged, this,
            [this] { guarded(kShowListCallSite, [&] { recordsChanged(); }); });

    // Opens on the current list, with its first function selected if there is one.
    showList(ListMode::Current);
}

WorkroomView::~WorkroomView()
{
    // Removes the handler so that m_functions no longer calls updateNow on a destroyed view.
    m_functions.setRefreshHandler({});
}

QWidget* WorkroomView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both list tabs share the "listTab" name, so one style rule covers them.
    m_currentTab = tabButton(QString::fromLatin1(kCurrentTab), "listTab", header);
    m_pastTab = tabButton(QString::fromLatin1(kPastTab), "listTab", header);
    auto* group = new QButtonGroup(header);
    group->addButton(m_currentTab);
    group->addButton(m_pastTab);
    connect(m_currentTab, &QAbstractButton::clicked, this,
            [this] { guarded(kShowListCallSite, [&] { showList(ListMode::Current); }); });
    connect(m_pastTab, &QAbstractButton::clicked, this,
            [this] { guarded(kShowListCallSite, [&] { showList(ListMode::Past); }); });
    row->addWidget(m_currentTab);
    row->addWidget(m_pastTab);
    row->addStretch(1);

    m_updateNow = new QToolButton(header);
    m_updateNow->setObjectName(QStringLiteral("updateNowButton"));
    m_updateNow->setIcon(updateIcon());
    m_updateNow->setIconSize(QSize(18, 18));
    m_updateNow->setText(QStringLiteral("Update Now"));
    m_updateNow->setToolTip(QStringLiteral("Update Now"));
    m_updateNow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_updateNow->setAutoRaise(true);
    m_updateNow->setCursor(Qt::PointingHandCursor);
    // updateNow, importFunction, exportFunction and sendMessage wrap their own work in
    // guardedSilently, so their buttons connect to them directly.
    connect(m_updateNow, &QToolButton::clicked, this, [this] { updateNow(); });
    row->addWidget(m_updateNow);
    row->addSpacing(8);

    m_account = new QPushButton(QStringLiteral("Account…"), header);
    m_account->setObjectName(QStringLiteral("accountButton"));
    m_account->setToolTip(QStringLiteral("Your account key and the name your messages carry"));
    connect(m_account, &QPushButton::clicked, this,
            [this] { guarded(kAccountCallSite, [&] { editAccount(); }); });
    row->addWidget(m_account);
    return header;
}

QWidget* WorkroomView::buildListArea()
{
    m_listArea = new QWidget(this);
    m_listArea->setFixedWidth(kListWidth);
    auto* column = new QVBoxLayout(m_listArea);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    m_heading = new QLabel(m_listArea);
    m_heading->setObjectName(QStringLiteral("workroomHeading"));
    column->addWidget(m_heading);

    m_rowsScroll = new QScrollArea(m_listArea);
    m_rowsScroll->setObjectName(QStringLiteral("rowsScroll"));
    // With StrongFocus the scroll area takes focus by click or Tab, and this view's event filter
    // turns Up and Down into selection changes.
    m_rowsScroll->setFocusPolicy(Qt::StrongFocus);
    m_rowsScroll->installEventFilter(this);
    m_rowsScroll->setFrameShape(QFrame::NoFrame);
    m_rowsScroll->setWidgetResizable(true);
    m_rowsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHolder = new QWidget(m_rowsScroll);
    m_rowsHolder->setObjectName(QStringLiteral("rowsHolder"));
    m_rowsHolder->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    // The trailing stretch keeps rows at the top; addRow inserts in front of it and clearRows
    // leaves it in place.
    m_rowsLayout->addStretch(1);
    m_rowsScroll->setWidget(m_rowsHolder);
    m_rowsScroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_rowsScroll, 1);

    // Shown instead of the rows, heading and details when the list is empty.
    m_noFunctions = new QLabel(QString::fromLatin1(kNoFunctions), m_listArea);
    m_noFunctions->setObjectName(QStringLiteral("emptyNote"));
    m_noFunctions->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noFunctions, 1);

    m_import = new QPushButton(QStringLiteral("Import a Custom Function"), m_listArea);
    m_import->setObjectName(QStringLiteral("importButton"));
    connect(m_import, &QPushButton::clicked, this, [this] { importFunction(); });
    column->addWidget(m_import, 0, Qt::AlignLeft);

    // A child of the list area but in no layout: placeLoadingPanel sets its geometry over the
    // rows, and it starts hidden.
    m_loading = new QLabel(QString::fromLatin1(kLoading), m_listArea);
    m_loading->setObjectName(QStringLiteral("loadingPanel"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->hide();
    return m_listArea;
}

QWidget* WorkroomView::buildDetails()
{
    m_details = new QWidget(this);
    auto* column = new QVBoxLayout(m_details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    m_statusTab = tabButton(QStringLiteral("Function Status"), "detailTab", m_details);
    m_messagesTab = tabButton(QStringLiteral("Messages"), "detailTab", m_details);
    auto* group = new QButtonGroup(m_details);
    group->addButton(m_statusTab);
    group->addButton(m_messagesTab);
    connect(m_statusTab, &QAbstractButton::clicked, this,
            [this] { guarded(kTabCallSite, [&] { showDetailTab(DetailTab::Status); }); });
    connect(m_messagesTab, &QAbstractButton::clicked, this,
            [this] { guarded(kTabCallSite, [&] { showDetailTab(DetailTab::Messages); }); });
    tabs->addWidget(m_statusTab);
    tabs->addWidget(m_messagesTab);
    tabs->addStretch(1);
    auto* exportLink = new QToolButton(m_details);
    exportLink->setObjectName(QStringLiteral("exportLink"));
    exportLink->setText(QStringLiteral("[Export]"));
    exportLink->setToolTip(QStringLiteral("Save this function as an install folder"));
    exportLink->setCursor(Qt::PointingHandCursor);
    connect(exportLink, &QToolButton::clicked, this, [this] { exportFunction(); });
    m_export = exportLink;
    tabs->addWidget(exportLink);
    column->addLayout(tabs);

    // Page order matters: showDetailTab shows index 0 for Status and 1 for Messages.
    m_detailPages = new QStackedWidget(m_details);
    m_detailPages->addWidget(buildStatusPage());
    m_detailPages->addWidget(buildMessagesPage());
    column->addWidget(m_detailPages, 1);
    return m_details;
}

QWidget* WorkroomView::buildStatusPage()
{
    auto* page = new QWidget(m_details);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 6, 4, 0);
    column->setSpacing(16);

    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(8);
    steps->setVerticalSpacing(10);
    for (int i = 0; i < workroom::kStepCount; ++i) {
        // Only the current step's pointer is visible; showSteps toggles them and pointerStep finds
        // the shown one.
        m_pointers[i] = new QLabel(QStringLiteral("▶"), page);
        m_pointers[i]->setObjectName(QStringLiteral("stepPointer"));
        setTextColour(m_pointers[i], palette().color(QPalette::Highlight));
        auto* number = new QLabel(QString::fromLatin1(kStepNumbers[i]), page);
        number->setObjectName(QStringLiteral("stepNumber"));
        m_steps[i] = new QLabel(QString::fromLatin1(kStepCaptions[i]), page);
        m_steps[i]->setObjectName(QStringLiteral("stepCaption"));
        QFont font = m_steps[i]->font();
        font.setPointSizeF(font.pointSizeF() * 1.15);
        m_steps[i]->setFont(font);
        number->setFont(font);
        // The number follows its caption's colour.
        m_steps[i]->setBuddy(number);
        steps->addWidget(m_pointers[i], i, 0);
        steps->addWidget(number, i, 1);
        steps->addWidget(m_steps[i], i, 2);
    }
    // Column 3 holds nothing; its stretch keeps the pointer, number and caption columns packed to
    // the left.
    steps->setColumnStretch(3, 1);
    column->addLayout(steps);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(14);
    figures->setVerticalSpacing(8);
    m_working = figureValue(page);
    m_elapsed = figureValue(page);
    m_lastUpdate = figureValue(page);
    figures->addWidget(figureName(QStringLiteral("Currently Working:"), page), 0, 0);
    figures->addWidget(m_working, 0, 1);
    figures->addWidget(figureName(QStringLiteral("Time Elapsed:"), page), 1, 0);
    figures->addWidget(m_elapsed, 1, 1);
    figures->addWidget(figureName(QStringLiteral("Last Update:"), page), 2, 0);
    figures->addWidget(m_lastUpdate, 2, 1);
    figures->addWidget(figureName(QStringLiteral("Time Limit:"), page), 3, 0);
    auto* limitRow = new QHBoxLayout;
    limitRow->setSpacing(6);
    m_timeLimit = new QSpinBox(page);
    m_timeLimit->setObjectName(QStringLiteral("timeLimitField"));
    m_timeLimit->setRange(0, kMaxHours);
    m_timeLimit->setMinimumWidth(90);
    // Also fires on a programmatic setValue; showFigures sets m_filling around its own setValue so
    // that timeLimitEdited ignores it.
    connect(m_timeLimit, &QSpinBox::valueChanged, this,
            [this](int hours) { guarded(kTimeLimitCallSite, [&] { timeLimitEdited(hours); }); });
    m_hoursLabel = new QLabel(QStringLiteral("Hours"), page);
    limitRow->addWidget(m_timeLimit);
    limitRow->addWidget(m_hoursLabel);
    limitRow->addStretch(1);
    figures->addLayout(limitRow, 3, 1);
    figures->setColumnStretch(1, 1);
    column->addLayout(figures);
    column->addStretch(1);
    return page;
}

QWidget* WorkroomView::buildMessagesPage()
{
    auto* page = new QWidget(m_details);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("messageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageList = new QWidget(scroll);
    m_messageList->setObjectName(QStringLiteral("messageList"));
    m_messageLayout = new QVBoxLayout(m_messageList);
    m_messageLayout->setContentsMargins(0, 6, 6, 6);
    m_messageLayout->setSpacing(10);
    // Message cards are inserted before this stretch, so a few sit at the top; rebuildMessages
    // removes every item except it.
    m_messageLayout->addStretch(1);
    scroll->setWidget(m_messageList);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    m_noMessages = new QLabel(QString::fromLatin1(kNoMessages), page);
    m_noMessages->setObjectName(QStringLiteral("noMessages"));
    m_noMessages->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noMessages);

    m_messageBox = new QPlainTextEdit(page);
    m_messageBox->setObjectName(QStringLiteral("messageBox"));
    m_messageBox->setFixedHeight(80);
    m_messageBox->setTabChangesFocus(true);
    // Mouse presses reach the editor's viewport while focus changes reach the editor itself, so
    // both are filtered to catch the first click or Tab into the box.
    m_messageBox->viewport()->installEventFilter(this);
    m_messageBox->installEventFilter(this);
    column->addWidget(m_messageBox);

    m_send = new QPushButton(QStringLiteral("Send"), page);
    m_send->setObjectName(QStringLiteral("sendButton"));
    connect(m_send, &QPushButton::clicked, this, [this] { sendMessage(); });
    column->addWidget(m_send, 0, Qt::AlignRight);
    // Called last, since it disables m_send, which must exist by then.
    resetMessageBox();
    return page;
}

bool WorkroomView::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys walk the list once it has the focus, as in any list.
    if (watched == m_rowsScroll && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down moves one row on and Up one back; other keys fall through. At either end
        // selectFunction ignores the index, but the key is still consumed.
        const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0;
        if (step != 0) {
            guarded(kSelectCallSite, [&] { selectFunction(m_selected + step); });
            return true;
        }
    }
    // Clicking the box (or reaching it with the keyboard) takes the hint away and offers "Send".
    const bool box =
        m_messageBox != nullptr && (watched == m_messageBox || watched == m_messageBox->viewport());
    // Only a press or focus-in while the hint is shown clears the box, so typed text is never
    // wiped.
    if (box && m_messageHintShown &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn))
        clearMessageHint();
    return QWidget::eventFilter(watched, event);
}

void WorkroomView::resetMessageBox()
{
    // The hint is real text in the box, dimmed; m_messageHintShown keeps sendMessage from sending
    // it, and Send stays disabled while it shows.
    m_messageHintShown = true;
    m_messageBox->setPlainText(QString::fromLatin1(kMessageHint));
    QPalette palette = m_messageBox->palette();
    palette.setColor(QPalette::Text, kDimText);
    m_messageBox->setPalette(palette);
    m_send->setEnabled(false);
}

void WorkroomView::clearMessageHint()
{
    m_messageHintShown = false;
    m_messageBox->clear();
    QPalette palette = m_messageBox->palette();
    palette.setColor(QPalette::Text, kLitText);
    m_messageBox->setPalette(palette);
    m_send->setEnabled(true);
}

QAbstractButton* WorkroomView::listTab(ListMode mode) const
{
    return mode == ListMode::Current ? m_currentTab : m_pastTab;
}

QAbstractButton* WorkroomView::detailTabButton(DetailTab tab) const
{
    return tab == DetailTab::Status ? m_statusTab : m_messagesTab;
}

QWidget* WorkroomView::row(int index) const
{
    // nullptr for any index outside the built rows, so rowName and rowDescription can be asked
    // about any index.
    return index >= 0 && index < rowCount() ? m_rows[size_t(index)] : nullptr;
}

QLabel* WorkroomView::rowName(int index) const
{
    QWidget* r = row(index);
    return r ? r->findChild<QLabel*>(QStringLiteral("rowName")) : nullptr;
}

QLabel* WorkroomView::rowDescription(int index) const
{
    QWidget* r = row(index);
    return r ? r->findChild<QLabel*>(QStringLiteral("rowDescription")) : nullptr;
}

int WorkroomView::pointerStep() const
{
    // Returns the index of the step showing the pointer, or -1 when none does. isHidden is used
    // rather than isVisible so the answer holds while the page itself is off screen.
    for (int i = 0; i < workroom::kStepCount; ++i)
        if (!m_pointers[i]->isHidden())
            return i;
    return -1;
}

std::vector<TCustomFunction>& WorkroomView::shownList()
{
    // A reference into the lists held by m_functions: edits through it, such as clearing
    // NewMessages, change the stored records, and it is only valid until those lists change.
    TCustomFunctionLists& lists = m_functions.lists();
    return m_mode == ListMode::Current ? lists.CustomFunctions : lists.PastCustomFunctions;
}

TCustomFunction* WorkroomView::selectedFunction()
{
    std::vector<TCustomFunction>& list = shownList();
    // nullptr when nothing is selected or when the list has shrunk below m_selected.
    if (m_selected < 0 || m_selected >= int(list.size()))
        return nullptr;
    return &list[size_t(m_selected)];
}

void WorkroomView::clearRows()
{
    // Deleting a widget also takes it out of m_rowsLayout, leaving only the stretch.
    for (QWidget* r : m_rows)
        delete r;
    m_rows.clear();
}

void WorkroomView::addRow(int index, const TCustomFunction& function)
{
    // A click also gives the list focus, so Up and Down work from the clicked row.
    auto* r = new FunctionRow(index, m_rowsHolder, [this](int clicked) {
        guarded(kSelectCallSite, [&] {
            m_rowsScroll->setFocus(Qt::MouseFocusReason);
            selectFunction(clicked);
        });
    });
    auto* icon = new QLabel(r);
    icon->setObjectName(QStringLiteral("rowIcon"));
    icon->setPixmap(rowIcon(function.Status));
    icon->setFixedSize(kRowIconSize, kRowIconSize);
    auto* name = new QLabel(r);
    name->setObjectName(QStringLiteral("rowName"));
    // A leading "*" marks unread messages; selectFunction removes it.
    name->setText(function.NewMessages ? QLatin1Char('*') + function.Name : function.Name);
    // Plain text, so a name containing markup is shown exactly as stored.
    name->setTextFormat(Qt::PlainText);
    auto* description = new QLabel(workroom::rowDescription(function.Description), r);
    description->setObjectName(QStringLiteral("rowDescription"));
    description->setTextFormat(Qt::PlainText);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(name);
    texts->addWidget(description);
    auto* line = new QHBoxLayout(r);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(10);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    line->addLayout(texts, 1);
    // Before the stretch that keeps the rows at the top.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, r);
    // m_rows is kept in list order, so m_rows[i] is the row for shownList()[i].
    m_rows.push_back(r);
}

void WorkroomView::showList(ListMode mode)
{
    m_mode = mode;
    m_currentTab->setChecked(mode == ListMode::Current);
    m_pastTab->setChecked(mode == ListMode::Past);
    // The selection is reset with the rows, because the old index means nothing in the other list.
    clearRows();
    m_selected = -1;
    const std::vector<TCustomFunction>& list = shownList();
    for (int i = 0; i < int(list.size()); ++i)
        addRow(i, list[size_t(i)]);
    const bool empty = list.empty();
    m_rowsScroll->setVisible(!empty);
    m_noFunctions->setVisible(empty);
    m_heading->setVisible(!empty);
    m_details->setVisible(!empty);
    m_between->setVisible(!empty);
    // Without details beside it, the list (and its note) takes the whole card.
    if (empty) {
        m_listArea->setMinimumWidth(0);
        m_listArea->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        // Back to the fixed kListWidth once there are rows and details beside them.
        m_listArea->setFixedWidth(kListWidth);
    }
    m_heading->setText(
        QString::fromLatin1(mode == ListMode::Current ? kCurrentHeading : kPastHeading));
    // Messages go to the developers of functions still in the works.
    m_messageBox->setVisible(mode == ListMode::Current);
    m_send->setVisible(mode == ListMode::Current);
    // A past function's limit is history; only a current one can still change.
    m_timeLimit->setReadOnly(mode == ListMode::Past);
    m_timeLimit->setButtonSymbols(mode == ListMode::Past ? QAbstractSpinBox::NoButtons
                                                         : QAbstractSpinBox::UpDownArrows);
    // A non-empty list always ends with its first function selected, which also puts the details
    // on the Status tab.
    if (!empty)
        selectFunction(0);
}

void WorkroomView::markSelectedRow()
{
    for (int i = 0; i < rowCount(); ++i) {
        QWidget* r = m_rows[size_t(i)];
        const bool selected = i == m_selected;
        // Rows whose state is unchanged are skipped; changed ones are unpolished and polished
        // because the style sheet does not re-read a dynamic property by itself.
        if (r->property("selected").toBool() == selected)
            continue;
        r->setProperty("selected", selected);
        r->style()->unpolish(r);
        r->style()->polish(r);
    }
}

void WorkroomView::selectFunction(int index)
{
    std::vector<TCustomFunction>& list = shownList();
    // An index outside the list, such as Up on the first row, is ignored and the selection stays
    // as it was.
    if (index < 0 || index >= int(list.size()))
        return;
    m_selected = index;
    TCustomFunction& function = list[size_t(index)];
    // Seen now: the row loses its "*".
    function.NewMessages = false;
    if (QLabel* name = rowName(index))
        name->setText(function.Name);
    markSelectedRow();
    showSteps(function.Status);
    showFigures(function);
    // Each new selection starts on the Status tab.
    showDetailTab(DetailTab::Status);
    // Scrolls so that a row reached with the arrow keys comes into view.
    if (QWidget* r = row(index))
        m_rowsScroll->ensureWidgetVisible(r);
}

void WorkroomView::showSteps(int status)
{
    // For example, status 1 lights two steps: the first two captions and numbers in kLitText, the
    // second in bold with its pointer shown, and the rest dimmed.
    const int lit = workroom::litSteps(status);
    for (int i = 0; i < workroom::kStepCount; ++i) {
        const QColor colour = i < lit ? kLitText : kDimText;
        setTextColour(m_steps[i], colour);
        // The number label is reached through the buddy link made in buildStatusPage.
        if (auto* number = qobject_cast<QLabel*>(m_steps[i]->buddy()))
            setTextColour(number, colour);
        QFont font = m_steps[i]->font();
        font.setBold(i == lit - 1);
        m_steps[i]->setFont(font);
        m_pointers[i]->setVisible(i == lit - 1);
    }
}

void WorkroomView::showFigures(const TCustomFunction& function)
{
    m_working->setText(function.Working ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_elapsed->setText(workroom::labourTimeText(function.Time));
    m_lastUpdate->setText(lastUpdateText(function.LastUpdate));
    m_filling = true;
    // Clamped into the spin box's range, so a MaxTime of -5 shows 0; m_filling keeps the resulting
    // change signal from being sent back as an edit.
    m_timeLimit->setValue(std::clamp(function.MaxTime, 0, kMaxHours));
    m_filling = false;
}

void WorkroomView::showDetailTab(DetailTab tab)
{
    m_tab = tab;
    m_statusTab->setChecked(tab == DetailTab::Status);
    m_messagesTab->setChecked(tab == DetailTab::Messages);
    m_detailPages->setCurrentIndex(tab == DetailTab::Status ? 0 : 1);
    // The messages page is rebuilt each time it is opened, so it always matches the selected
    // record.
    if (tab == DetailTab::Messages)
        rebuildMessages();
}

void WorkroomView::rebuildMessages()
{
    // Everything but the closing stretch goes.
    while (m_messageLayout->count() > 1) {
        // Takes the first item until only the stretch remains; both the widget and its layout item
        // are deleted.
        QLayoutItem* item = m_messageLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const TCustomFunction* function = selectedFunction();
    // With nothing selected, or with no messages, only the note is shown.
    const bool none = function == nullptr || function->ArrMessages.empty();
    m_noMessages->setVisible(none);
    if (none)
        return;
    for (const TMessage_& message : function->ArrMessages) {
        auto* card = new QFrame(m_messageList);
        card->setObjectName(QStringLiteral("messageCard"));
        auto* title = new QLabel(message.Title, card);
        title->setObjectName(QStringLiteral("messageTitle"));
        title->setTextFormat(Qt::PlainText);
        // The date uses the current locale's short format.
        auto* date = new QLabel(QLocale().toString(message.Date_, QLocale::ShortFormat), card);
        date->setObjectName(QStringLiteral("messageDate"));
        auto* text = new QLabel(message.Message_, card);
        text->setObjectName(QStringLiteral("messageText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* top = new QHBoxLayout;
        top->addWidget(title, 1);
        top->addWidget(date);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 8, 12, 10);
        inner->setSpacing(5);
        inner->addLayout(top);
        inner->addWidget(text);
        m_messageLayout->insertWidget(m_messageLayout->count() - 1, card);
    }
    // The newest message is the one to read first.
    if (auto* scroll =
            m_messageList->parentWidget()
                ? qobject_cast<QScrollArea*>(m_messageList->parentWidget()->parentWidget())
                : nullptr) {
        // setWidget places m_messageList in the scroll area's viewport, so the scroll area is its
        // grandparent. The scroll to the bottom waits for a zero timer because the new cards are
        // not laid out yet and the scroll bar's maximum is still the old one.
        QTimer::singleShot(0, scroll, [scroll] {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        });
    }
}

void WorkroomView::updateNow()
{
    // Restarting the timer defers the exchange. In the meantime the view is brought forward and
    // switched to the current list.
    guardedSilently([&] {
        m_syncTimer->start();
        bringToScreen();
        showList(ListMode::Current);
    });
}

void WorkroomView::placeLoadingPanel()
{
    // Covers the list area, leaving 30 pixels uncovered at the top and 40 at the bottom, and is
    // raised above the rows.
    m_loading->setGeometry(m_listArea->rect().adjusted(0, 30, 0, -40));
    m_loading->raise();
}

void WorkroomView::synchronise()
{
    SyncHooks hooks;
    // Called on the worker: the panel is shown on this thread, in turn.
    hooks.onLoading = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The view may be out of sight by the time this runs; the panel is shown only
                // while it is on screen.
                if (isOnScreen()) {
                    placeLoadingPanel();
                    m_loading->show();
                }
            },
            Qt::QueuedConnection);
    };
    // Stays true if the exchange threw, so a failure does not re-arm the timer.
    bool ran = true;
    guardedSilently([&] {
        SyncResult result;
        // The worker writes result, which is read here only after runBehindBusyWindow has waited
        // for that thread to end.
        ran = runBehindBusyWindow(
            this, [this, &hooks, &result] { result = m_functions.synchronise(hooks); });
        // The new time stamp is already stored, and a later synchronisation skips the list
        // until the service changes again: the records it brought must not wait for a clean
        // close to reach the store.
        if (result.listApplied)
            m_functions.save();
    });
    // Another exchange held the records (an order going out while the timer fired): later.
    if (!ran)
        m_syncTimer->start();
    // The redraw itself follows the records' change signal, queued behind the panel's.
    QMetaObject::invokeMethod(
        this, [this] { m_loading->hide(); }, Qt::QueuedConnection);
}

void WorkroomView::recordsChanged()
{
    badgeChanged(m_functions.currentCount());
    // The selection and tab are saved because showList resets both. Index 0 needs no restoring,
    // since showList selects it; an index past the new end falls back to 0. For example, row 3
    // selected with two rows left leaves row 0 selected on the Status tab.
    const int selected = m_selected;
    const DetailTab tab = m_tab;
    showList(m_mode);
    if (selected > 0 && selected < rowCount())
        selectFunction(selected);
    // The Messages tab is reopened only when a function is selected after the rebuild.
    if (tab == DetailTab::Messages && m_selected >= 0)
        showDetailTab(DetailTab::Messages);
}

void WorkroomView::sendMessage()
{
    // Nothing is sent while the hint is shown, from the past list, or with no function selected.
    if (m_messageHintShown || m_mode != ListMode::Current || selectedFunction() == nullptr)
        return;
    const QString text = m_messageBox->toPlainText();
    // An empty message tells the developers nothing.
    if (text.trimmed().isEmpty())
        return;
    guardedSilently([&] {
        // The position is copied before the worker starts, so the message goes to the function
        // that was selected when Send was pressed.
        const int position = m_selected;
        bool posted = false;
        // While another exchange runs, this returns false at once and the text stays in the box.
        if (!runBehindBusyWindow(this, [&] { posted = m_functions.sendMessage(position, text); }))
            return;
        // A message that did not go out stays in the box, so that it can be sent again.
        if (!posted)
            return;
        // After a posted message the box is left empty, without the hint, and Send stays enabled.
        m_messageBox->clear();
        m_noMessages->hide();
        rebuildMessages();
    });
}

void WorkroomView::timeLimitEdited(int hours)
{
    // Ignored while showFigures fills the box, for past functions, and with nothing selected.
    if (m_filling || m_mode != ListMode::Current || selectedFunction() == nullptr)
        return;
    m_functions.changeTimeLimit(m_selected, hours);
}

void WorkroomView::exportFunction()
{
    guardedSilently([&] {
        const TCustomFunction* function = selectedFunction();
        if (function == nullptr)
            return;
        // Copied before the folder dialog opens, so the export uses the record as it was selected
        // even if the lists change while the dialog's own event loop runs.
        const TCustomFunction copy = *function;
        const QString folder = askFolder();
        // A cancelled dialog gives an empty path, and nothing is exported.
        if (folder.isEmpty())
            return;
        QString saved;
        try {
            saved = exportCustomFunction(copy, folder);
        } catch (const std::exception& error) {
            // Silence here would leave the user looking for a folder that is not there.
            showMessage(
                QStringLiteral("The custom function could not be saved to %1:\n%2")
                    .arg(QDir::toNativeSeparators(folder), QString::fromUtf8(error.what())));
            return;
        }
        // On success the message names the folder the export returned, in native separators.
        showMessage(QString::fromLatin1(kSavedTo) + QDir::toNativeSeparators(saved));
    });
}

void WorkroomView::importFunction()
{
    guardedSilently([&] {
        const QString folder = askFolder();
        if (folder.isEmpty())
            return;
        // A folder without a readable install file is reported to the user, and the list is left
        // as it was.
        if (!m_functions.importFunction(folder)) {
            showMessage(QStringLiteral("No custom function was found in %1: it holds no readable "
                                       "\"install\" file.")
                            .arg(QDir::toNativeSeparators(folder)));
            return;
        }
        // After an import the past list is shown, starting at its first function.
        showList(ListMode::Past);
    });
}

void WorkroomView::editAccount()
{
    AccountDialog dialog(m_functions.account(), this);
    // A cancelled dialog leaves the stored account unchanged.
    if (dialog.exec() == QDialog::Accepted)
        m_functions.setAccount(dialog.account());
}

} // namespace kivo
