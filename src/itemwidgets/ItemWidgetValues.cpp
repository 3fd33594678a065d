#include "itemwidgets/ItemWidgetValues.h"

#include "designer/LoadPicture.h"

#include "model/ColorText.h"
#include "model/EmbeddedFiles.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <array>

namespace kivo {

namespace {

constexpr int kDefaultFontPoints = 8;
// Projects place items in pixels on a 96 dots-per-inch screen, and their text was measured
// there; sizing fonts in pixels keeps text inside the items it was designed for.
constexpr double kDesignPixelsPerPoint = 96.0 / 72.0;
constexpr int kLargestFontPoints = 400;

struct FamilyChoice
{
    const char* stored;
    std::array<const char*, 4> installed;
};

// Families of the systems projects come from, and what stands in for them here, best first.
constexpr std::array<FamilyChoice, 9> kFamilyChoices{{
    {"MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans", "Nimbus Sans"}},
    {"Microsoft Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans", "Nimbus Sans"}},
    {"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}},
    // Tahoma is narrower than DejaVu Sans: captions sized for it would be clipped there.
    {"Tahoma", {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans", "Nimbus Sans", "Arimo"}},
    {"Courier New", {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"}},
    {"Courier", {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"}},
    {"Times New Roman", {"Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"}},
    {"Times", {"Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"}},
}};

constexpr const char* kDefaultFamily = "MS Sans Serif";

// Exactly an installed family: the font system would also accept names it merely substitutes,
// and then the font on screen would not be the one chosen here.
bool isInstalled(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QString firstInstalled(const std::array<const char*, 4>& candidates)
{
    for (const char* candidate : candidates) {
        const QString family = QString::fromLatin1(candidate);
        if (isInstalled(family))
            return family;
    }
    return {};
}

const FamilyChoice* choiceFor(const QString& storedName)
{
    for (const FamilyChoice& choice : kFamilyChoices) {
        if (storedName.compare(QLatin1String(choice.stored), Qt::CaseInsensitive) == 0)
            return &choice;
    }
    return nullptr;
}

QDate withCentury(QDate date)
{
    // Two-digit years are this century's up to 49, as the systems that wrote them assumed.
    if (date.isValid() && date.year() < 1950)
        return date.addYears(100);
    return date;
}

} // namespace

QStringList splitItemList(const QString& list)
{
    QStringList entries = list.split(QLatin1String(kListSeparator));
    // The separator follows every entry, so a well-formed list leaves an empty tail.
    if (!entries.isEmpty() && entries.constLast().isEmpty())
        entries.removeLast();
    return entries;
}

std::vector<CheckListEntry> splitCheckList(const QString& list)
{
    std::vector<CheckListEntry> result;
    for (const QString& entry : splitItemList(list)) {
        const QChar state = entry.isEmpty() ? QChar() : entry.front();
        if (state == QLatin1Char('t') || state == QLatin1Char('f'))
            result.push_back({entry.mid(1), state == QLatin1Char('t')});
        else
            result.push_back({entry, false});
    }
    return result;
}

std::vector<TabEntry> splitTabList(const QString& list)
{
    const QStringList entries = splitItemList(list);
    std::vector<TabEntry> tabs;
    for (qsizetype i = 0; i < entries.size(); i += 2)
        tabs.push_back({entries[i], i + 1 < entries.size() ? entries[i + 1] : QString()});
    return tabs;
}

int rowFromIndex(int index, int count)
{
    return index >= 1 && index <= count ? index - 1 : -1;
}

QDate parseShortDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QLocale system = QLocale::system();
    QDate date = withCentury(system.toDate(trimmed, QLocale::ShortFormat));
    if (date.isValid())
        return date;
    // Day before month first: that is how most of the world writes a short date, and a date
    // that is impossible that way (a 13th month) falls through to the month-first forms.
    static constexpr std::array<const char*, 6> kFullYearForms{"d/M/yyyy", "M/d/yyyy", "yyyy-M-d",
                                                               "d.M.yyyy", "d-M-yyyy", "yyyy/M/d"};
    for (const char* form : kFullYearForms) {
        date = QDate::fromString(trimmed, QLatin1String(form));
        if (date.isValid())
            return date;
    }
    static constexpr std::array<const char*, 4> kShortYearForms{"d/M/yy", "M/d/yy", "d.M.yy",
                                                                "d-M-yy"};
    for (const char* form : kShortYearForms) {
        date = withCentury(QDate::fromString(trimmed, QLatin1String(form)));
        if (date.isValid())
            return date;
    }
    return {};
}

QDate calendarDefaultDate()
{
    return QDate(2011, 1, 11);
}

QString installedFontFamily(const QString& storedName)
{
    const QString name =
        storedName.trimmed().isEmpty() ? QString::fromLatin1(kDefaultFamily) : storedName.trimmed();
    if (const FamilyChoice* choice = choiceFor(name)) {
        const QString installed = firstInstalled(choice->installed);
        if (!installed.isEmpty())
            return installed;
    }
    if (isInstalled(name))
        return name;
    const QString fallback =
        firstInstalled(choiceFor(QString::fromLatin1(kDefaultFamily))->installed);
    return fallback.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                              : fallback;
}

QFont itemFont(const TFont_& font)
{
    QFont result;
    result.setFamily(installedFontFamily(font.Name));
    result.setStyleHint(QFont::SansSerif);
    const int points = font.Size > 0 ? std::min(font.Size, kLargestFontPoints) : kDefaultFontPoints;
    result.setPixelSize(qRound(points * kDesignPixelsPerPoint));
    result.setBold(font.Style & kFontBold);
    result.setItalic(font.Style & kFontItalic);
    result.setUnderline(font.Style & kFontUnderline);
    result.setStrikeOut(font.Style & kFontStrikeOut);
    return result;
}

QColor itemFontColor(const TFont_& font)
{
    if (font.Color == 0)
        return {};
    return toQColor(font.Color);
}

QPixmap loadItemPicture(const QString& path)
{
    if (path.trimmed().isEmpty())
        return {};
    QString error;
    if (!EmbeddedFiles::ensure(path, &error)) {
        qWarning("Cannot write the picture %s out of the program: %s", qPrintable(path),
                 qPrintable(error));
        return {};
    }
    const QImage image = decodePicture(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

namespace {

constexpr const char* kFirstShowName = "kivoFirstShow";

// Watches its widget for the first show event and then applies what waited for it.
class FirstShow : public QObject
{
public:
    FirstShow(QWidget* widget, std::function<void()> apply)
        : QObject(widget), m_apply(std::move(apply))
    {
        setObjectName(QString::fromLatin1(kFirstShowName));
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_apply) {
            watched->removeEventFilter(this);
            const std::function<void()> apply = std::move(m_apply);
            m_apply = nullptr;
            deleteLater();
            apply();
        }
        return false;
    }

private:
    std::function<void()> m_apply;
};

} // namespace

bool picturesWait(const QStringList& paths)
{
    return std::any_of(paths.begin(), paths.end(),
                       [](const QString& path) { return EmbeddedFiles::isWaiting(path); });
}

void whenFirstShown(QWidget* widget, std::function<void()> apply)
{
    cancelWhenFirstShown(widget);
    if (widget->isVisible()) {
        apply();
        return;
    }
    new FirstShow(widget, std::move(apply));
}

void cancelWhenFirstShown(QWidget* widget)
{
    const QString name = QString::fromLatin1(kFirstShowName);
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        if (child->objectName() == name) {
            widget->removeEventFilter(child);
            delete child;
        }
    }
}

void applyPictures(QWidget* widget, const QStringList& paths, std::function<void()> apply)
{
    if (picturesWait(paths))
        whenFirstShown(widget, std::move(apply));
    else
        apply();
}

} // namespace kivo
