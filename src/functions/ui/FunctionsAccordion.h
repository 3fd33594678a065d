#pragma once

#include "functions/FunctionCategories.h"

#include <QFrame>
#include <QImage>
#include <QScrollArea>

#include <vector>

class QLabel;

namespace kivo {

// The header of one category: the open or closed picture with the caption written over it.
// Hovering underlines the caption; a click asks the accordion to open or close the category.
class CategoryHeader : public QFrame
{
    Q_OBJECT

public:
    CategoryHeader(const QString& caption, bool fixed, QWidget* parent);

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    QString caption() const { return toolTip(); }
    QLabel* captionLabel() const { return m_caption; }
    bool captionUnderlined() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderlined(bool underlined);

    QLabel* m_caption = nullptr;
    bool m_open = false;
};

// One 50-pixel band under an open header: an entry of the category. Hovering fills it with a
// lighter grey; a click chooses the entry.
class EntryBand : public QFrame
{
    Q_OBJECT

public:
    EntryBand(const QString& caption, int line, int position, QWidget* parent);

    QString caption() const { return m_text; }
    int line() const { return m_line; }
    int position() const { return m_position; }
    QLabel* captionLabel() const { return m_caption; }
    void setBold(bool bold);
    bool isBold() const;
    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fill(const QColor& color);

    QString m_text;
    QLabel* m_caption = nullptr;
    int m_line = 0;
    int m_position = 0;
    bool m_hovered = false;
};

// The left side of the Functions dialog: the categories one below the other, each opening to
// show its entries. At most one category is open.
class FunctionsAccordion : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kHeaderWidth = 462;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kHeaderInterval = 55; // header height plus the gap below it
    static constexpr int kBandHeight = 50;
    static constexpr int kLeft = 8;
    static constexpr int kTop = 8;
    static constexpr int kToggleCallSite = 4210;
    static constexpr int kChooseCallSite = 4211;

    explicit FunctionsAccordion(QWidget* parent = nullptr);

    // Replaces every category; all closed. `captions` holds the caption of every line.
    void setCategories(std::vector<TButtonItem> categories, const QStringList& captions);
    const std::vector<TButtonItem>& categories() const { return m_categories; }

    // A click on header k: closes k when it is open, else closes the open one and opens k.
    void toggle(int k);
    void open(int k);
    void close(int k);
    void closeAll();
    int openCategory() const;

    // The line whose caption is bold.
    void setBoldLine(int line);
    int boldLine() const { return m_boldLine; }

    CategoryHeader* header(int k) const;
    const std::vector<EntryBand*>& bands() const { return m_bands; }
    EntryBand* bandOfLine(int line) const;
    QWidget* content() const { return m_content; }

Q_SIGNALS:
    // A band was clicked: its line and its position within the category.
    void entryChosen(int line, int position);

private:
    int closedTop(int k) const { return kTop + k * kHeaderInterval; }
    void placeHeaders();
    void updateContentHeight();

    QWidget* m_content = nullptr;
    std::vector<TButtonItem> m_categories;
    QStringList m_captions;
    std::vector<CategoryHeader*> m_headers;
    std::vector<EntryBand*> m_bands;
    int m_boldLine = -1;
};

// The category header pictures: "data/fnheader-open.png" and "data/fnheader-closed.png" beside
// the builder (with "@2x" copies). A missing picture is drawn plainly instead.
QImage categoryHeaderPicture(bool open, qreal ratio);

} // namespace kivo
