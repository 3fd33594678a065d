#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kivo {

// One template program that comes with the builder: NAME.kivo beside NAME.txt (its name on the
// first line, a two-line description below) and NAME.png (its main window, drawn by the build).
struct TemplateEntry
{
    QString path;        // the .kivo file
    QString name;        // as the gallery shows it
    QString description; // two lines, joined by a line break
    QString picture;     // the .png file; empty when there is none
};

// The templates in a folder, in file name order (the names start with their place in the
// gallery). A .kivo without its text file is listed under its file name.
QList<TemplateEntry> listTemplates(const QString& folder);
// The folder of the templates that come with the builder.
QString builtInTemplateFolder();
// Whether every word of the search text occurs in the template's name or description,
// ignoring case. An empty search matches everything.
bool templateMatches(const TemplateEntry& entry, const QString& search);

// "Templates": the template programs with their pictures, names and descriptions, a search box
// and "Use this template". Choosing one gives its file; the caller opens a copy, never the file.
class TemplateGallery : public QDialog
{
    Q_OBJECT

public:
    // onlineList, when given, is the help server's list of templates, offered as a link.
    explicit TemplateGallery(const QList<TemplateEntry>& entries, QWidget* parent = nullptr,
                             const QUrl& onlineList = {});

    // The chosen template's file, empty while none is chosen.
    QString chosenPath() const;
    QLineEdit* searchBox() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QPushButton* useButton() const { return m_use; }
    // The names the gallery shows now, in order.
    QStringList shownNames() const;

    // Opens links to the help server; tests put their own in.
    std::function<bool(const QUrl&)> openUrl;

    // Shows the gallery of the built-in templates modally: the chosen template's file, or
    // empty for Cancel.
    static QString choose(QWidget* parent, const QUrl& onlineList = {});

private:
    void applySearch();
    void updateUseButton();

    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_use = nullptr;
    int m_count = 0;
};

} // namespace kivo
