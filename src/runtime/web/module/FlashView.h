#pragma once

#include "runtime/web/WebModule.h"

#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace kivo {

class ItemMessage;

// A Flash Player item of a running program: the Flash emulator running in a web view that
// reaches nothing but the emulator's files and the movie (see FlashFiles).
class FlashView : public QWidget, public WebItemView
{
    Q_OBJECT

public:
    FlashView(QWidget* parent, QWebEngineProfile* profile, const QString& playerFolder);
    ~FlashView() override;

    QWidget* widget() override { return this; }
    QString loadMovie(const QString& path) override;

    // The files the view's page may load: the player's folder and the movie.
    const QString& token() const { return m_token; }
    const QString& playerFolder() const { return m_playerFolder; }
    const QString& moviePath() const { return m_moviePath; }
    void showMessage(const QString& text);

    // A Flash Player is no browser.
    QString open(const QString& address, int timeoutMs) override;
    void stop() override {}
    void refresh() override {}
    QString back() override { return notABrowser(); }
    QString forward() override { return notABrowser(); }
    QString address() const override { return {}; }
    QString title() const override { return {}; }
    void setAddressWatcher(std::function<void(const QString&)>) override {}

private:
    static QString notABrowser();

    QString m_token;
    QString m_playerFolder;
    QString m_moviePath;
    int m_loads = 0;
    QWebEngineView* m_view;
    ItemMessage* m_message;
};

// Answers the requests of the Flash views' pages: their page, the emulator's script and code
// files, and their movie, each from the view it belongs to. Every other request is refused.
class FlashFiles
{
public:
    static constexpr const char* kScheme = "kivo-flash";
    // Registers the scheme with the web engine: before the first web engine object is made.
    static void registerScheme();
    // The profile the Flash views share: off the record, serving the scheme, with everything
    // else blocked so that a movie never reaches the network.
    static QWebEngineProfile* profile();

    static void add(FlashView* view);
    static void remove(FlashView* view);
};

} // namespace kivo
