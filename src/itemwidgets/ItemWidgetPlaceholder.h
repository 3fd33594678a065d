#pragma once

#include <QWidget>

namespace kivo {

// Stands in for what a Web Browser, Flash Player or Media Player item shows, so that the item
// keeps its place and looks like what it is without a web engine or a player behind it.
class ItemPlaceholder : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { WebPage, Movie, MediaScreen };

    explicit ItemPlaceholder(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    // The address of a web page or the file of a movie, shown on the placeholder.
    void setSource(const QString& source);
    QString source() const { return m_source; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintWebPage(QPainter& painter);
    void paintPlayerScreen(QPainter& painter);

    Kind m_kind;
    QString m_source;
};

} // namespace kivo
