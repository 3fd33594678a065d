#pragma once

#include "reporting/FeedbackMail.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace kivo {

// The feedback page of the main window: a card with "Your Name", "Your email" and "Message"
// that mails what the user wrote to the support mailbox. The card stays centred in whatever
// space the page is given.
class FeedBackF : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kThanks = "Thank you for your feedback.";
    static constexpr const char* kCaption = "Kivo";

    // Shows a message box; tests put their own in its place to read the messages instead.
    using MessageShower =
        std::function<void(QMessageBox::Icon icon, const QString& text, const QString& detail)>;

    explicit FeedBackF(QWidget* parent = nullptr);
    ~FeedBackF() override;

    void setMessageShower(MessageShower shower);
    bool isSending() const { return m_worker != nullptr; }

Q_SIGNALS:
    // After every attempt, so that the main window can bring the feedback view back to front.
    void sendFinished(bool ok);

private:
    void send();
    void clear();
    void finishSending(const MailResult& result);
    void showMessage(QMessageBox::Icon icon, const QString& text, const QString& detail);

    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_emailEdit = nullptr;
    QPlainTextEdit* m_messageEdit = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QThread* m_worker = nullptr;
    MessageShower m_messageShower;
};

} // namespace kivo
