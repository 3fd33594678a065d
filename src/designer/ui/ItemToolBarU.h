#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kivo {

class TItemToolBar;

// One entry of the toolbox: a kind of item the user can place.
struct TItemElement
{
    QLabel* image = nullptr; // the picture control, owned by the toolbar's strip
    QPixmap bmp_on;          // while the pointer is over it
    QPixmap bmp_off;         // otherwise
    QString itemname;        // the toolbox label, which is what the search matches
    bool visible = true;     // passes the current search
    int itemType = 0;        // the kind a click places
};

// A collapsible group of elements under a header picture.
class TItemCategory
{
public:
    TItemCategory(TItemToolBar* parentTB, QLabel* groupimage, const QPixmap& bmpOn,
                  const QString& groupname, const QPixmap& bmpOff);

    // Appends an element, visible until a search says otherwise.
    TItemElement* AddItemElement(QLabel* image, const QPixmap& bmpOn, const QString& itemname,
                                 const QPixmap& bmpOff, int itemType);

    // A click on the header: open or close, lay the strip out and keep the thumb in step.
    void imgCategoryClick();

    bool opened() const { return Fopened; }
    // Shows the open or closed header picture with the name written on it.
    void Setopened(bool value);
    // At least one element passes the search.
    bool visible() const;

    TItemToolBar* parentTB;
    QLabel* groupimage;
    QPixmap bmp_on;
    QPixmap bmp_off;
    QString groupname;
    std::vector<std::unique_ptr<TItemElement>> elements;

private:
    bool Fopened = false; // NOLINT(readability-identifier-naming): the toolbox's established name
};

// The toolbox column: a search box over a clipped area in which a tall strip of category
// headers and elements moves up and down, with a scroll thumb of our own beside it. A click on
// an element asks for the placement of its kind; the designer decides what that means.
class TItemToolBar : public QWidget
{
    Q_OBJECT

public:
    // The text the search box shows while nobody searches.
    static constexpr const char* kSearchPrompt = "<search>";

    // Builds the four categories of the item catalogue with their pictures from "bin/".
    explicit TItemToolBar(QWidget* parent = nullptr);
    ~TItemToolBar() override;

    TItemCategory* addGroup(QLabel* groupimage, const QPixmap& bmpOn, const QString& name,
                            const QPixmap& bmpOff);
    // Shows the headers of categories with a visible element and the visible elements of open
    // categories, one under the other, and makes the strip exactly as tall as they are.
    void RebuildToolbarByVisibility();
    // Filters the elements by a search text and opens every category with a match.
    void SetVisibilityByTextMatch(const QString& text);
    // Forgets the filter and closes every category.
    void CloseAllCategories();
    // Sizes the thumb to the visible share of the strip and shows the track only when needed.
    void UpdateTracker();

    const std::vector<std::unique_ptr<TItemCategory>>& categories() const { return Categories; }
    TItemCategory* category(const QString& groupname) const;
    TItemElement* element(const QString& itemname) const;

    QWidget* mainPanel() const { return MainPanel; }
    QWidget* toolsPanel() const { return ToolsPanel; }
    QLabel* scroller() const { return ScrollerImg; }
    QLineEdit* searchBox() const { return m_searchBox; }
    QToolButton* clearButton() const { return m_clearButton; }

    // Where the keyboard focus goes when the search is cleared (the name field of the
    // properties area). Without one the search box just lets the focus go.
    void setClearFocusTarget(QWidget* target) { m_clearFocusTarget = target; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // Lays the categories out again and sizes the thumb, leaving every category open or
    // closed as it is. The designer calls it after every drop.
    void relayout();
    // The main window's one-shot relayout shortly after start-up, when the window has its
    // final size.
    void relayoutAfterStartup();

Q_SIGNALS:
    // A click on an element: the user wants to place an item of this kind.
    void placementRequested(int itemType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class TItemCategory;

    void buildFromCatalogue();
    QPixmap picture(int number, const QSize& fallbackSize, const QString& fallbackLabel);
    QPixmap composeHeader(const QPixmap& base, const QString& name) const;
    void placePanels();
    // Moves the thumb as a drag to pointerY (inside the thumb) would, then the strip with it.
    void scrollStep(int pointerY, int grabY);
    void placeStripForThumb();
    void searchTextEdited(const QString& text);
    void clearSearch();
    void showSearchLook();
    bool handlePointer(QObject* watched, QEvent* event);

    QFrame* m_searchFrame = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QToolButton* m_clearButton = nullptr;
    QString m_previousSearch;
    QPointer<QWidget> m_clearFocusTarget;

    // The toolbox's established names for its parts.
    // NOLINTBEGIN(readability-identifier-naming)
    QWidget* MainPanel = nullptr;
    QWidget* ToolsPanel = nullptr;
    QLabel* ScrollerImg = nullptr;
    QLabel* uScrollTop = nullptr;
    QLabel* uScrollMid = nullptr;
    QLabel* uScrollBot = nullptr;
    std::vector<std::unique_ptr<TItemCategory>> Categories;
    // NOLINTEND(readability-identifier-naming)

    QWidget* m_track = nullptr; // holds the thumb pieces, its top is the track's top
    std::map<int, QPixmap> m_pictures;
    int m_thumbTop = 0;
    int m_thumbHeight = 0;
    int m_grabY = 0; // where the thumb was last grabbed, kept between drags
    bool m_dragging = false;
    QObject* m_pressed = nullptr; // the header or element a click started on
};

} // namespace kivo
