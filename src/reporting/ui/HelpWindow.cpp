/*
 * Shows the shipped help pages in one window that is reused from call to call: showUrl builds it
 * on first use, keeps it in a shared QPointer and moves it under the active modal dialog when one
 * is open. Every page goes through openUrl, which sends outside addresses to a replaceable opener,
 * shows a "Page not found" text for a missing file and otherwise sets the text browser's source.
 * The contents list and the search results store each page's file name under kUrlRole, and
 * sourceChanged keeps the contents row in step with the page shown. Search reads every page from
 * disk again on each call.
 */
#include "reporting/ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kivo {

namespace {

// One pointer shared by showUrl and current. Because the window deletes itself on close, the
// QPointer turns null then and the next showUrl builds a fresh window.
QPointer<HelpWindow>& theWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

// Shared by every help window and by openUrlInBuilder; setOutsideOpener replaces it for all of
// them.
std::function<bool(const QUrl&)>& outsideOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

// An unreadable file gives an empty string, so pageTitle falls back and search finds no words in
// it.
QString readPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The page's own title without the help's name after it.
QString pageTitle(const QString& html, const QString& fallback)
{
    // The lazy first group stops before an optional " – suffix", so "<title>Loops – Kivo
    // Help</title>" gives "Loops". A page without a title tag gets the fallback.
    static const QRegularExpression title(QStringLiteral("<title>([^<]*?)( – [^<]*)?</title>"));
    const QRegularExpressionMatch match = title.match(html);
    return match.hasMatch() ? match.captured(1).trimmed() : fallback;
}

// The pages in the order of the contents, then any other page of the folder.
QStringList helpPageFiles()
{
    // Contents pages come first and only when their file exists. The rest of the folder's .html
    // files follow sorted by name, with listed ones skipped, so no file appears twice.
    QStringList files;
    for (const HelpTopic& page : shippedHelpPages())
        if (QFileInfo::exists(shippedHelpFolder() + page.page))
            files << page.page;
    const QStringList all =
        QDir(shippedHelpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString& file : all)
        if (!files.contains(file))
            files << file;
    return files;
}

// The role holds the page's file name within the shipped folder, not a full address.
constexpr int kUrlRole = Qt::UserRole;

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kivo Help"));
    // Closing deletes the window, which also clears theWindow's pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Reading the help never keeps the builder running after its main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(980, 680);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    m_back->setShortcut(QKeySequence::Back);
    m_forward =
        bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    m_forward->setShortcut(QKeySequence::Forward);
    QAction* home =
        bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    column->addWidget(bar);

    auto* splitter = new QSplitter(this);
    m_sideTabs = new QTabWidget(splitter);
    m_contents = new QListWidget(m_sideTabs);
    m_contents->setObjectName(QStringLiteral("HelpContents"));
    m_sideTabs->addTab(m_contents, QStringLiteral("Contents"));
    auto* searchPage = new QWidget(m_sideTabs);
    auto* searchColumn = new QVBoxLayout(searchPage);
    m_searchField = new QLineEdit(searchPage);
    m_searchField->setObjectName(QStringLiteral("HelpSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Words to look for"));
    m_searchField->setClearButtonEnabled(true);
    m_results = new QListWidget(searchPage);
    m_results->setObjectName(QStringLiteral("HelpResults"));
    searchColumn->addWidget(m_searchField);
    searchColumn->addWidget(m_results, 1);
    m_sideTabs->addTab(searchPage, QStringLiteral("Search"));

    m_browser = new QTextBrowser(splitter);
    m_browser->setObjectName(QStringLiteral("HelpPage"));
    // Links are followed here so that outside addresses go to the desktop's browser.
    m_browser->setOpenLinks(false);
    splitter->addWidget(m_sideTabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    // Starting widths of the side tabs and the page; the stretch factor gives later growth to the
    // page.
    splitter->setSizes({230, 750});
    column->addWidget(splitter, 1);

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this,
            [this] { openUrl(shippedHelpUrl(helpContentsTopic())); });
    // Back and Forward follow the browser's history; they start disabled because a new window has
    // none yet.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    // The title comes from the page, else the window's own name. The matching contents row is
    // selected with signals blocked, since currentRowChanged would otherwise open the page a
    // second time through openUrl. helpPageFiles lists no file twice, so at most one row matches.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        setWindowTitle(m_browser->documentTitle().isEmpty() ? QStringLiteral("Kivo Help")
                                                            : m_browser->documentTitle());
        const QString file = QFileInfo(url.toLocalFile()).fileName();
        for (int row = 0; row < m_contents->count(); ++row)
            if (m_contents->item(row)->data(kUrlRole).toString() == file) {
                const QSignalBlocker blocker(m_contents);
                m_contents->setCurrentRow(row);
            }
    });
    // Row -1 comes when the list has no current item, which has no page to open.
    connect(m_contents, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            openUrl(shippedHelpUrl({m_contents->item(row)->data(kUrlRole).toString(), {}}));
    });
    connect(m_searchField, &QLineEdit::returnPressed, this,
            [this] { search(m_searchField->text()); });
    // Search runs on every keystroke as well as on Return, each time reading all pages.
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString& text) { search(text); });
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openResult(m_results->row(item)); });
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openResult(m_results->row(item)); });
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    fillContents();
}

void HelpWindow::fillContents()
{
    // An entry's text is the page's title, or the file's base name when there is none, so
    // "loops.html" without a title shows "loops".
    for (const QString& file : helpPageFiles()) {
        auto* item = new QListWidgetItem(
            pageTitle(readPage(shippedHelpFolder() + file), QFileInfo(file).baseName()),
            m_contents);
        item->setData(kUrlRole, file);
    }
}

HelpWindow* HelpWindow::showUrl(const QUrl& url)
{
    // A modal dialog blocks every window that is not its own; the help window is made the
    // dialog's so that F1 in a dialog shows a help that can be read, scrolled and searched.
    QWidget* owner = QApplication::activeModalWidget();
    QPointer<HelpWindow>& window = theWindow();
    // Reparenting happens only when a modal dialog is open, the window is not already its child
    // and is not itself an ancestor of the dialog, which would make a parent cycle. setParent
    // hides the window and can move it, so its frame is saved and put back; show below brings it
    // back.
    if (window && owner && window->parentWidget() != owner && !window->isAncestorOf(owner)) {
        const QRect frame = window->geometry();
        window->setParent(owner, Qt::Window);
        window->setGeometry(frame);
    }
    // A new window is made a child of the modal dialog, or has no parent when none is open.
    if (!window)
        window = new HelpWindow(owner);
    window->openUrl(url);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

HelpWindow* HelpWindow::showTopic(const HelpTopic& topic)
{
    return showUrl(shippedHelpUrl(topic));
}

HelpWindow* HelpWindow::current()
{
    return theWindow();
}

// An empty opener puts the desktop's browser back.
void HelpWindow::setOutsideOpener(std::function<bool(const QUrl&)> opener)
{
    outsideOpener() =
        opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void HelpWindow::openUrl(const QUrl& url)
{
    // Outside addresses never reach the browser; the opener's result is not checked here.
    if (!isShippedHelpUrl(url)) {
        outsideOpener()(url);
        return;
    }
    if (!QFileInfo::exists(url.toLocalFile())) {
        m_browser->setHtml(
            QStringLiteral("<h1>Page not found</h1><p>The help page \"%1\" is missing. "
                           "Reinstalling the builder brings it back.</p>")
                .arg(QDir::toNativeSeparators(url.toLocalFile()).toHtmlEscaped()));
        return;
    }
    m_browser->setSource(url);
}

QUrl HelpWindow::currentUrl() const
{
    return m_browser->source();
}

// Resolving against the page shown turns a relative link such as "loops.html#for" into a shipped
// file address, while an absolute link stays as it is.
void HelpWindow::followLink(const QUrl& link)
{
    openUrl(m_browser->source().resolved(link));
}

// Words are lower-cased and split on whitespace; text of only spaces clears the results and the
// remembered word and returns nothing. A page matches when its plain text, with markup removed,
// contains every word as a substring, so "for" also matches "before". Only the first word is
// remembered to be shown in the page.
QList<QUrl> HelpWindow::search(const QString& text)
{
    m_results->clear();
    const QStringList words =
        text.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    m_searchWord = words.value(0);
    QList<QUrl> found;
    if (words.isEmpty())
        return found;
    for (const QString& file : helpPageFiles()) {
        const QString html = readPage(shippedHelpFolder() + file);
        const QString body = QTextDocumentFragment::fromHtml(html).toPlainText().toLower();
        const bool matches = std::all_of(words.begin(), words.end(),
                                         [&](const QString& word) { return body.contains(word); });
        if (!matches)
            continue;
        auto* item = new QListWidgetItem(pageTitle(html, file), m_results);
        item->setData(kUrlRole, file);
        found << shippedHelpUrl({file, {}});
    }
    if (found.isEmpty())
        new QListWidgetItem(QStringLiteral("No page contains these words."), m_results);
    return found;
}

void HelpWindow::openResult(int row)
{
    // Row -1, or a row without a file such as the placeholder, opens nothing.
    const QString file = row >= 0 ? m_results->item(row)->data(kUrlRole).toString() : QString();
    if (file.isEmpty())
        return;
    openUrl(shippedHelpUrl({file, {}}));
    // Shows the first place the word stands on the page.
    if (!m_searchWord.isEmpty())
        m_browser->find(m_searchWord);
}

// Shipped pages always count as opened; any other address reports what the outside opener returns.
bool openUrlInBuilder(const QUrl& url)
{
    if (isShippedHelpUrl(url)) {
        HelpWindow::showUrl(url);
        return true;
    }
    return outsideOpener()(url);
}

} // namespace kivo
