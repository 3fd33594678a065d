#pragma once

#include "reporting/HelpContext.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace kivo {

// The builder's own help window: the help that comes with the builder, with its contents,
// a search over all pages, back and forward, and links between pages. Addresses outside the
// shipped help (web pages, mail) go to the desktop's browser. There is one such window; it
// stays usable while a modal dialog is open, because it is shown above that dialog.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the help window at a page of the shipped help (an address with an optional
    // anchor) and brings it to the front.
    static HelpWindow* showUrl(const QUrl& url);
    static HelpWindow* showTopic(const HelpTopic& topic);
    // The help window if one is open, else nullptr.
    static HelpWindow* current();

    // Where addresses outside the shipped help go; the desktop's browser unless replaced
    // (tests watch it). Returns false when nothing could open the address.
    static void setOutsideOpener(std::function<bool(const QUrl&)> opener);

    void openUrl(const QUrl& url);
    QUrl currentUrl() const;
    // Lists the pages that contain every word of the text; returns their addresses.
    QList<QUrl> search(const QString& text);
    // Follows a link as a click in the page does (relative to the page shown).
    void followLink(const QUrl& link);

    QTextBrowser* browser() const { return m_browser; }
    QListWidget* contentsList() const { return m_contents; }
    QLineEdit* searchField() const { return m_searchField; }
    QListWidget* resultsList() const { return m_results; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }

private:
    void fillContents();
    void openResult(int row);

    QTextBrowser* m_browser = nullptr;
    QTabWidget* m_sideTabs = nullptr;
    QListWidget* m_contents = nullptr;
    QLineEdit* m_searchField = nullptr;
    QListWidget* m_results = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QString m_searchWord;
};

// Opens an address the way the builder's help links do: pages of the shipped help in the help
// window, every other address in the desktop's browser. False when nothing could open it.
bool openUrlInBuilder(const QUrl& url);

} // namespace kivo
