#include "reporting/ui/FeedBackF.h"

#include "platform/UserStore.h"

#include "reporting/ServiceAddresses.h"

#include <QDir>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace kivo {

namespace {

constexpr int kCardWidth = 560;
constexpr int kCardMargin = 32;
constexpr int kMessageMinimumHeight = 180;
constexpr double kHeadingScale = 1.7;

// The card is a lighter sheet on the page; the primary button carries the accent colour so the
// eye finds "Send" first.
constexpr const char* kStyleSheet = R"(
QFrame#feedbackCard {
    background-color: palette(base);
    border: 1px solid palette(midlight);
    border-radius: 10px;
}
QLabel#feedbackHeading { color: palette(text); }
QLabel#fieldLabel { color: palette(text); font-weight: 600; }
QLineEdit, QPlainTextEdit {
    border: 1px solid palette(mid);
    border-radius: 5px;
    padding: 5px 7px;
    background-color: palette(base);
    selection-background-color: palette(highlight);
}
QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid palette(highlight); }
QPushButton#sendButton, QPushButton#clearButton {
    min-width: 88px;
    padding: 6px 16px;
    border-radius: 5px;
}
QPushButton#sendButton {
    background-color: palette(highlight);
    color: palette(highlighted-text);
    border: 1px solid palette(highlight);
    font-weight: 600;
}
QPushButton#sendButton:hover { background-color: palette(dark); border-color: palette(dark); }
QPushButton#sendButton:disabled {
    background-color: palette(midlight);
    border-color: palette(midlight);
    color: palette(mid);
}
QPushButton#clearButton {
    background-color: palette(button);
    color: palette(button-text);
    border: 1px solid palette(mid);
}
QPushButton#clearButton:hover { background-color: palette(midlight); }
QLabel#statusLabel { color: palette(dark); }
)";

QLabel* fieldLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setBuddy(buddy);
    return label;
}

void addField(QVBoxLayout* layout, const QString& text, QWidget* field)
{
    auto* group = new QVBoxLayout;
    group->setSpacing(5);
    group->addWidget(fieldLabel(text, field));
    group->addWidget(field);
    layout->addLayout(group);
}

void showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const QString& detail)
{
    QMessageBox box(icon, QString::fromLatin1(FeedBackF::kCaption), text, QMessageBox::Ok, parent);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.exec();
}

} // namespace

FeedBackF::FeedBackF(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackPage"));
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("feedbackCard"));
    card->setFixedWidth(kCardWidth);
    card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);

    auto* heading = new QLabel(QStringLiteral("Send Feedback"));
    heading->setObjectName(QStringLiteral("feedbackHeading"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * kHeadingScale);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);

    m_nameEdit = new QLineEdit;
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_emailEdit = new QLineEdit;
    m_emailEdit->setObjectName(QStringLiteral("emailEdit"));
    m_messageEdit = new QPlainTextEdit;
    m_messageEdit->setObjectName(QStringLiteral("messageEdit"));
    m_messageEdit->setMinimumHeight(kMessageMinimumHeight);
    // Tab moves on to the buttons; a feedback text has no use for tab characters.
    m_messageEdit->setTabChangesFocus(true);

    m_sendButton = new QPushButton(QStringLiteral("Send"));
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_clearButton = new QPushButton(QStringLiteral("Clear"));
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    for (QPushButton* button : {m_sendButton, m_clearButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
    }
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(kCardMargin, kCardMargin - 4, kCardMargin, kCardMargin);
    cardLayout->setSpacing(16);
    cardLayout->addWidget(heading);
    cardLayout->addSpacing(4);
    addField(cardLayout, QStringLiteral("Your Name"), m_nameEdit);
    addField(cardLayout, QStringLiteral("Your email"), m_emailEdit);
    addField(cardLayout, QStringLiteral("Message"), m_messageEdit);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_statusLabel, 1);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_sendButton);
    cardLayout->addSpacing(4);
    cardLayout->addLayout(buttons);

    // Stretch on all four sides keeps the card in the middle at any size; below the card's own
    // size the page scrolls instead of squeezing it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("feedbackContent"));
    auto* centring = new QGridLayout(content);
    centring->setContentsMargins(24, 24, 24, 24);
    centring->addWidget(card, 1, 1);
    centring->setRowStretch(0, 1);
    centring->setRowStretch(2, 1);
    centring->setColumnStretch(0, 1);
    centring->setColumnStretch(2, 1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Only the fields and buttons are stops on the Tab round, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);

    // Reading order, then the likely next step after writing: "Send" before "Clear".
    setTabOrder(m_nameEdit, m_emailEdit);
    setTabOrder(m_emailEdit, m_messageEdit);
    setTabOrder(m_messageEdit, m_sendButton);
    setTabOrder(m_sendButton, m_clearButton);
    connect(m_nameEdit, &QLineEdit::returnPressed, this, [this] { m_emailEdit->setFocus(); });
    connect(m_emailEdit, &QLineEdit::returnPressed, this, [this] { m_messageEdit->setFocus(); });

    connect(m_sendButton, &QPushButton::clicked, this, &FeedBackF::send);
    connect(m_clearButton, &QPushButton::clicked, this, &FeedBackF::clear);
}

FeedBackF::~FeedBackF()
{
    // The worker only holds its own copies, but it must end before its QThread object goes.
    if (m_worker) {
        m_worker->disconnect(this);
        m_worker->wait();
    }
}

void FeedBackF::setMessageShower(MessageShower shower)
{
    m_messageShower = std::move(shower);
}

void FeedBackF::clear()
{
    m_nameEdit->clear();
    m_emailEdit->clear();
    m_messageEdit->clear();
}

// The mail goes out on a worker thread: the page keeps painting and "Send" visibly stays
// disabled while the server is slow, and the user can go on working elsewhere meanwhile. The
// worker sees only copies of the fields and settings.
void FeedBackF::send()
{
    if (m_worker)
        return;
    const FeedbackInput input{m_nameEdit->text(), m_emailEdit->text(),
                              m_messageEdit->toPlainText()};
    // An empty form or a mistyped address is caught before anything goes out.
    if (const QString problem = FeedbackMail::problemWith(input); !problem.isEmpty()) {
        showMessage(QMessageBox::Warning, problem, {});
        if (input.message.trimmed().isEmpty())
            m_messageEdit->setFocus();
        else
            m_emailEdit->setFocus();
        return;
    }
    m_sendButton->setEnabled(false);
    try {
        const FeedbackMail mail(input);
        const MailSettings settings = ServiceAddresses::mail();
        auto result = std::make_shared<MailResult>();
        m_worker = QThread::create([mail, settings, result] { *result = mail.send(settings); });
        m_worker->setParent(this);
        connect(m_worker, &QThread::finished, this, [this, result] {
            m_worker->deleteLater();
            m_worker = nullptr;
            finishSending(*result);
        });
        m_statusLabel->setText(QStringLiteral("Sending…"));
        m_worker->start();
    } catch (const std::exception& error) {
        finishSending({false, QString::fromLocal8Bit(error.what())});
    } catch (...) {
        finishSending({false, QStringLiteral("The mail could not be prepared.")});
    }
}

// A failed mail leaves every field as it was, so that the user can simply try again; the
// reason is shown rather than reported, since it is about the user's network or our mail
// server, not about a fault in the builder.
void FeedBackF::finishSending(const MailResult& result)
{
    m_statusLabel->clear();
    m_sendButton->setEnabled(true);
    if (result.ok) {
        showMessage(QMessageBox::Information, QString::fromLatin1(kThanks), {});
    } else if (result.unreachable) {
        const MailSettings settings = ServiceAddresses::mail();
        showMessage(QMessageBox::Warning,
                    QStringLiteral("Your feedback could not be sent: the mail server %1 (port %2) "
                                   "could not be reached. Please check your internet connection "
                                   "and try again. What you wrote is still here.\n\n"
                                   "The mail server is set in %3 (the keys %4 and %5).")
                        .arg(settings.host)
                        .arg(settings.port)
                        .arg(QDir::toNativeSeparators(UserStore::defaultPath()),
                             QString::fromLatin1(ServiceAddresses::kMailHostKey),
                             QString::fromLatin1(ServiceAddresses::kMailPortKey)),
                    result.error);
    } else {
        showMessage(QMessageBox::Warning,
                    QStringLiteral("Your feedback could not be sent. What you wrote is still "
                                   "here, so you can try again later."),
                    result.error);
    }
    Q_EMIT sendFinished(result.ok);
}

void FeedBackF::showMessage(QMessageBox::Icon icon, const QString& text, const QString& detail)
{
    if (m_messageShower)
        m_messageShower(icon, text, detail);
    else
        showMessageBox(this, icon, text, detail);
}

} // namespace kivo
