/*
 * Declares the Web Browser view, a QWidget that is also a WebItemView: a web engine view fills it
 * through its layout, and an ItemMessage child shows why a page did not load.
 */
#pragma once

#include "runtime/web/WebModule.h"

#include <QWidget>

class QWebEngineView;

namespace kivo {

class ItemMessage;

// A Web Browser item of a running program: a web view filling the item.
class BrowserView : public QWidget, public WebItemView
{
    Q_OBJECT

public:
    explicit BrowserView(QWidget* parent);

    QWidget* widget() override { return this; }
    QString open(const QString& address, int timeoutMs) override;
    void stop() override;
    void refresh() override;
    QString back() override;
    QString forward() override;
    QString address() const override;
    QString title() const override;
    void setAddressWatcher(std::function<void(const QString&)> watcher) override;
    QString loadMovie(const QString& path) override;

private:
    QString waitForLoad(const QString& address, int timeoutMs);
    // Shows the reason on the item and returns it, so one refusal both appears in the window and
    // reaches the step that asked.
    QString failed(const QString& reason);

    QWebEngineView* m_view;
    ItemMessage* m_message;
};

} // namespace kivo
