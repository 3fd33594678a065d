/*
 * Builds the start page and keeps it in step with the project lifecycle. The tab buttons, the
 * search field and a show of the page each produce a StartPageView through StartPage::view or
 * StartPage::search, fed with the history's paths and the current project's path and title.
 * showView stores that view in m_view and rebuilds one row widget per view row. A click on any
 * part of a row is caught by eventFilter and handed, queued, to chooseRow. chooseRow asks
 * StartPage::choose whether to open the project, report a missing file or just show the design
 * view. Every handler runs inside guarded with its own call-site constant.
 */
#include "app/ui/StartPageWidget.h"

#include "app/ui/ProjectLifecycle.h"
#include "platform/Folders.h"
#include "reporting/Guard.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// Each kind of handler passes one of these to guarded; both project buttons share kButtonCallSite.
constexpr int kTabCallSite = 5150;
constexpr int kSearchCallSite = 5151;
constexpr int kRowCallSite = 5152;
constexpr int kButtonCallSite = 5153;

// Row layout in pixels: a 32-pixel square picture, text starting 40 pixels in, rows 560 wide.
constexpr int kPictureSize = 32;
constexpr int kRowTextLeft = 40;
constexpr int kRowWidth = 560;
constexpr int kFontPoints = 8;

// Every part of a row carries this property holding its row index; eventFilter treats objects
// without it as not belonging to a row.
const char* const kRowIndexProperty = "startPageRow";

// Position i here matches m_tabs[i]; the constructor, tabButton and showTab all rely on that
// pairing.
constexpr StartPageTab kTabOrder[3] = {StartPageTab::Recent, StartPageTab::All,
                                       StartPageTab::Search};

QString tabCaption(StartPageTab tab)
{
    switch (tab) {
    case StartPageTab::Recent:
        return QStringLiteral("Recent Projects");
    case StartPageTab::All:
        return QStringLiteral("All Projects");
    case StartPageTab::Search:
        return QStringLiteral("Search Projects");
    }
    // Reached only for a value outside the three cases, giving an empty caption.
    return {};
}

QFont rowFont(bool bold)
{
    QFont font(QStringLiteral("Tahoma"), kFontPoints);
    font.setBold(bold);
    return font;
}

} // namespace

StartPageWidget::StartPageWidget(ProjectLifecycle& lifecycle, QWidget* parent)
    : QWidget(parent), m_lifecycle(lifecycle)
{
    setObjectName(QStringLiteral("StartPage"));
    // The default reply box offers OK and Cancel and returns true only for OK; chooseRow does not
    // use the answer.
    showFileMissing = [this] {
        return QMessageBox::critical(this, QStringLiteral("Kivo"),
                                     QString::fromLatin1(StartPage::kFileMissingMessage),
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };

    auto* layout = new QVBoxLayout(this);
    auto* tabStrip = new QWidget(this);
    tabStrip->setObjectName(QStringLiteral("StartPageTabs"));
    tabStrip->setAttribute(Qt::WA_StyledBackground);
    tabStrip->setStyleSheet(QStringLiteral("#StartPageTabs { background: #4f79b8; }"));
    auto* tabRow = new QHBoxLayout(tabStrip);
    // Builds the buttons in kTabOrder order; each lambda captures its own tab by value.
    for (int i = 0; i < 3; ++i) {
        const StartPageTab tab = kTabOrder[i];
        auto* button = new QPushButton(tabCaption(tab), tabStrip);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this,
                [this, tab] { guarded(kTabCallSite, [&] { showTab(tab); }); });
        tabRow->addWidget(button);
        m_tabs[i] = button;
    }
    tabRow->addStretch(1);
    layout->addWidget(tabStrip);

    m_heading = new QLabel(this);
    QFont headingFont = m_heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    layout->addWidget(m_heading);

    auto* searchRow = new QHBoxLayout;
    m_searchLabel = new QLabel(QStringLiteral("Search"), this);
    m_searchField = new QLineEdit(this);
    searchRow->addWidget(m_searchLabel);
    searchRow->addWidget(m_searchField, 1);
    layout->addLayout(searchRow);
    // textChanged also fires when the text is set from code, which is why showTab blocks this
    // field's signals while clearing it.
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString& text) { guarded(kSearchCallSite, [&] { search(text); }); });

    m_scroll = new QScrollArea(this);
    // Not resizable: m_list keeps the size showView gives it, so the area scrolls once the rows
    // are taller than the page.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget hands it to the scroll area.
    m_list = new QWidget;
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("Open Project..."), this);
    auto* create = new QPushButton(QStringLiteral("Create Project..."), this);
    buttons->addWidget(open);
    buttons->addWidget(create);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, [this] {
        guarded(kButtonCallSite, [&] {
            m_lifecycle.openProjectCommand();
            showDesignView();
        });
    });
    connect(create, &QPushButton::clicked, this, [this] {
        guarded(kButtonCallSite, [&] {
            m_lifecycle.newProject();
            showDesignView();
        });
    });

    // Also fills m_view, so showEvent always has a tab to return to.
    showTab(StartPageTab::Recent);
}

// Looks the tab up in kTabOrder; nullptr for a value not listed there.
QPushButton* StartPageWidget::tabButton(StartPageTab tab) const
{
    for (int i = 0; i < 3; ++i) {
        if (kTabOrder[i] == tab)
            return m_tabs[i];
    }
    return nullptr;
}

void StartPageWidget::showTab(StartPageTab tab)
{
    for (int i = 0; i < 3; ++i) {
        const bool chosen = kTabOrder[i] == tab;
        m_tabs[i]->setStyleSheet(chosen ? QStringLiteral("color: black; font-weight: bold;")
                                        : QStringLiteral("color: white;"));
    }
    if (tab == StartPageTab::Search && !m_searchField->text().isEmpty()) {
        // Coming back to the search tab with a text still in the field starts afresh.
        const QSignalBlocker quiet(m_searchField);
        // Without the blocker, clearing would emit textChanged(""), and search("") would call
        // showTab(Search) again from inside this call.
        m_searchField->clear();
    }
    showView(StartPage::view(tab, m_lifecycle.history().paths(), m_lifecycle.projectPath(),
                             m_lifecycle.project().Title));
}

// Rebuilds the page on every show, keeping a search that still has text in the field.
void StartPageWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Projects opened or saved since the page was last shown belong in its lists.
    guarded(kTabCallSite, [&] {
        if (m_view.tab == StartPageTab::Search && !m_searchField->text().isEmpty())
            search(m_searchField->text());
        else
            showTab(m_view.tab);
    });
}

void StartPageWidget::search(const QString& text)
{
    // An emptied field falls back to the search tab's own view, without filtering.
    if (text.isEmpty()) {
        showTab(StartPageTab::Search);
        return;
    }
    showView(StartPage::search(text, m_lifecycle.history().paths(), m_lifecycle.projectPath(),
                               m_lifecycle.project().Title));
}

void StartPageWidget::showView(const StartPageView& view)
{
    // m_view is replaced before the rows are built, so each row's index matches its position in
    // m_view.rows, which chooseRow reads.
    m_view = view;
    m_heading->setText(view.heading);
    m_searchLabel->setVisible(view.searchFieldVisible);
    m_searchField->setVisible(view.searchFieldVisible);
    // Deleting a row widget also deletes its labels, which are its children.
    for (QWidget* row : m_rows)
        delete row;
    m_rows.clear();
    // Tracks the lowest edge of the visible rows. QRect::bottom is top + height - 1, hence the +1:
    // a row at top 40 ends at 40 + kSpacing. Hidden rows do not extend the list.
    int bottom = 0;
    for (size_t i = 0; i < view.rows.size(); ++i) {
        QWidget* row = makeRow(view.rows[i], int(i));
        row->setVisible(view.rows[i].visible);
        m_rows.push_back(row);
        if (view.rows[i].visible)
            bottom = std::max(bottom, row->geometry().bottom() + 1);
    }
    m_list->resize(kRowWidth, bottom);
}

// Places the row at row.top with a fixed height of StartPageRow::kSpacing; all positions are
// absolute, with no layout.
QWidget* StartPageWidget::makeRow(const StartPageRow& row, int index)
{
    auto* widget = new QWidget(m_list);
    widget->setGeometry(0, row.top, kRowWidth, StartPageRow::kSpacing);

    auto* picture = new QLabel(widget);
    // Centres the picture vertically: it starts (kSpacing - 32) / 2 pixels down.
    picture->setGeometry(0, (StartPageRow::kSpacing - kPictureSize) / 2, kPictureSize,
                         kPictureSize);
    picture->setPixmap(
        QIcon(Folders::dataFile(QStringLiteral("dicon.ico"))).pixmap(kPictureSize, kPictureSize));

    auto* name = new QLabel(row.shownName, widget);
    name->setFont(rowFont(true));
    name->setStyleSheet(QStringLiteral("color: black;"));
    name->setGeometry(kRowTextLeft, 3, kRowWidth - kRowTextLeft, 16);

    // The current project with no path yet shows the fixed not-saved text in place of a path.
    const bool unsavedCurrent = row.isCurrentProject() && row.path.isEmpty();
    auto* path = new QLabel(unsavedCurrent ? QString::fromLatin1(StartPage::kNotSavedYet)
                                           : QDir::toNativeSeparators(row.path),
                            widget);
    path->setObjectName(QStringLiteral("rowPath"));
    path->setFont(rowFont(false));
    path->setStyleSheet(QStringLiteral("color: grey;"));
    path->setGeometry(kRowTextLeft, 20, kRowWidth - kRowTextLeft, 16);
    // The whole row answers a click (and a double click), not only its path line.
    for (QWidget* part : {static_cast<QWidget*>(widget), static_cast<QWidget*>(picture),
                          static_cast<QWidget*>(name), static_cast<QWidget*>(path)}) {
        part->setCursor(Qt::PointingHandCursor);
        part->setProperty(kRowIndexProperty, index);
        part->installEventFilter(this);
    }
    return widget;
}

bool StartPageWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only objects tagged by makeRow are handled; every other event passes on unchanged.
    const QVariant index = watched->property(kRowIndexProperty);
    if (!index.isValid())
        return false;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // Presses, other buttons and other event types pass on; only a left-button release or a left
    // double click chooses the row.
    if ((!release && !doubleClick) || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    // A double click opens the row once: its first click may already have done so.
    if (doubleClick && m_sinceChosen.isValid() &&
        m_sinceChosen.elapsed() <= QApplication::doubleClickInterval())
        return true;
    // Restarted on every choice, so the double-click test above measures from the latest one.
    m_sinceChosen.start();
    // The rows are rebuilt when a project opens; the click is finished with first.
    const int row = index.toInt();
    QMetaObject::invokeMethod(
        this, [this, row] { guarded(kRowCallSite, [&] { chooseRow(row); }); },
        Qt::QueuedConnection);
    // Consumes the event, so the label underneath does not handle it as well.
    return true;
}

void StartPageWidget::chooseRow(int index)
{
    // The queued call may arrive after the view changed, so an index outside the current rows is
    // ignored.
    if (index < 0 || index >= int(m_view.rows.size()))
        return;
    // A copy, so the row stays valid if m_view is replaced while the project opens.
    const StartPageRow row = m_view.rows[size_t(index)];
    switch (StartPage::choose(row)) {
    case StartPageRowChoice::OpenProject:
        // Unlike a bare open, the save prompt guards the work in the builder first.
        if (m_lifecycle.openWithPrompt(row.path))
            showDesignView();
        break;
    case StartPageRowChoice::FileMissing:
        // The user's OK or Cancel answer is not used here.
        showFileMissing();
        break;
    case StartPageRowChoice::ShowDesignView:
        showDesignView();
        break;
    }
}

} // namespace kivo
