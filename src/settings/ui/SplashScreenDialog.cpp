/*
 * Builds the splash screen settings dialog and keeps its fields, the project and its own copies of
 * duration and picture path in step. refresh loads a project into the fields and gather writes
 * them out. In between, the handlers also write each accepted change straight into the project and
 * mark it changed, without undo steps. A refused duration is held back in m_seconds until the
 * field is left, when the field is reset. The preview button gathers first, then opens a separate
 * borderless window that closes itself.
 */
#include "settings/ui/SplashScreenDialog.h"

#include "reporting/Guard.h"
#include "settings/ProgramSettingsRules.h"
#include "settings/SplashPicture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

SplashScreenDialog::SplashScreenDialog(TProject& project, TDesignerState& state,
                                       SettingsHooks& hooks, QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state), m_hooks(hooks),
      m_seconds(project.SplashSeconds)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setWindowTitle(QStringLiteral("Splash Screen"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);

    auto* general = new QGroupBox(QStringLiteral("General Settings"), this);
    auto* generalGrid = new QGridLayout(general);
    m_use = new QCheckBox(QStringLiteral("Use A Splash Screen"), general);
    generalGrid->addWidget(m_use, 0, 0, 1, 3);
    m_durationLabel = new QLabel(QStringLiteral("Duration:"), general);
    generalGrid->addWidget(m_durationLabel, 1, 0);
    m_duration = new QLineEdit(general);
    m_duration->setObjectName(QStringLiteral("Duration"));
    m_duration->setMaximumWidth(70);
    generalGrid->addWidget(m_duration, 1, 1);
    m_secondsLabel = new QLabel(QStringLiteral("Seconds"), general);
    generalGrid->addWidget(m_secondsLabel, 1, 2);
    generalGrid->setColumnStretch(3, 1);
    layout->addWidget(general);

    auto* image = new QGroupBox(QStringLiteral("Set The Splash Screen Image"), this);
    auto* imageLayout = new QVBoxLayout(image);
    m_imageLabel = new QLabel(QStringLiteral("Splash Screen Image:"), image);
    imageLayout->addWidget(m_imageLabel);
    m_preview = new QLabel(image);
    m_preview->setObjectName(QStringLiteral("SplashPreview"));
    // Two pixels more than the preview box leave room for the one-pixel box frame on each side.
    m_preview->setFixedSize(SplashPicture::kPreviewBox + 2, SplashPicture::kPreviewBox + 2);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setCursor(Qt::PointingHandCursor);
    m_preview->setToolTip(QStringLiteral("Click to choose the picture"));
    // The filter turns a left click on the preview into Change Image.
    m_preview->installEventFilter(this);
    imageLayout->addWidget(m_preview, 0, Qt::AlignHCenter);
    m_change = new QPushButton(QStringLiteral("Change Image ..."), image);
    m_change->setAutoDefault(false);
    imageLayout->addWidget(m_change, 0, Qt::AlignRight);
    layout->addWidget(image);

    auto* previewRun = new QPushButton(QStringLiteral("Preview Splash Screen"), this);
    previewRun->setAutoDefault(false);
    layout->addWidget(previewRun);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);

    connect(m_use, &QCheckBox::clicked, this,
            [this](bool on) { guarded(kCallSite, [&] { setSplashEnabled(on); }); });
    connect(m_change, &QPushButton::clicked, this,
            [this] { guarded(kCallSite, [&] { changeImage(); }); });
    connect(m_duration, &QLineEdit::textEdited, this, [this](const QString& text) {
        guarded(kCallSite, [&] {
            // Only a value that parseSplashSeconds accepts updates m_seconds and the project; any
            // other text leaves the last good value in place.
            if (const std::optional<int> seconds = parseSplashSeconds(text)) {
                m_seconds = *seconds;
                m_project.SplashSeconds = *seconds;
                m_hooks.markChanged();
            }
        });
    });
    connect(m_duration, &QLineEdit::editingFinished, this,
            [this] { guarded(kCallSite, [&] { durationFinished(); }); });
    connect(previewRun, &QPushButton::clicked, this, [this] {
        guarded(kCallSite, [&] {
            // The project takes the dialog's current settings before the preview is shown.
            gather(m_project);
            previewSplash();
        });
    });
    refresh(project);
}

void SplashScreenDialog::showAtPlace()
{
    // The dialog opens at a fixed position, modally, with the dialog open flag set until it
    // closes.
    move(50, 50);
    const DialogOpenFlag flag(m_state);
    exec();
}

bool SplashScreenDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled preview, as while the splash is off, ignores clicks; a handled click is consumed
    // by returning true.
    if (watched == m_preview && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_preview->isEnabled()) {
        guarded(kCallSite, [&] { changeImage(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SplashScreenDialog::setSplashEnabled(bool on)
{
    // The check box is set here too, so a direct call leaves the box and the project in agreement.
    m_use->setChecked(on);
    m_project.UseSplash = on;
    applyEnabled();
    m_hooks.markChanged();
}

void SplashScreenDialog::applyEnabled()
{
    const bool on = m_use->isChecked();
    // All six controls follow the check box, which is the only source of the on/off state here.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_duration, m_durationLabel, m_secondsLabel, m_imageLabel, m_preview, m_change})
        control->setEnabled(on);
}

void SplashScreenDialog::changeImage()
{
    const QString chosen = m_hooks.chooseFile(this, QStringLiteral("Splash Screen Image"),
                                              SplashPicture::fileFilters());
    if (chosen.isEmpty())
        return;
    // The project is marked changed only when the picture is accepted; a refused one keeps the old
    // picture and path.
    if (setPicture(chosen))
        m_hooks.markChanged();
}

bool SplashScreenDialog::setPicture(const QString& path, bool tellUser)
{
    QString why;
    // The preview is drawn against the dialog's window colour; a null result means the file was
    // refused, with the reason in why.
    const QImage box = SplashPicture::preview(path, palette().color(QPalette::Window), &why);
    if (box.isNull()) {
        if (tellUser)
            m_hooks.showMessage(this, why);
        return false;
    }
    // Path, project and preview change together, and only on success.
    m_path = path;
    m_project.SplashPath = path;
    m_previewImage = box;
    m_preview->setPixmap(QPixmap::fromImage(box));
    return true;
}

namespace {

// The splash as the program shows it: borderless, on top, in the middle of the screen, gone
// after its seconds or on a click.
class SplashPreview : public QLabel
{
public:
    SplashPreview(const QPixmap& picture, int seconds)
        : QLabel(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    {
        setObjectName(QStringLiteral("SplashPreviewWindow"));
        // With WA_DeleteOnClose the window deletes itself when the timer or a click closes it.
        setAttribute(Qt::WA_DeleteOnClose);
        setPixmap(picture);
        resize(picture.size());
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        // The splash shows for at least one second: 0 seconds still gives 1000 ms, and 3 gives
        // 3000 ms.
        QTimer::singleShot(std::max(seconds, 1) * 1000, this, &QWidget::close);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { close(); }
};

} // namespace

QWidget* SplashScreenDialog::previewSplash()
{
    // The picture is read afresh from m_path; an empty path or an unreadable file shows a message
    // and returns nullptr.
    QImage picture(m_path);
    if (m_path.isEmpty() || picture.isNull()) {
        m_hooks.showMessage(this, QStringLiteral("Please choose a splash screen image first."));
        return nullptr;
    }
    // A picture larger than the screen is shown shrunk to it, as nothing else could be seen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        if (picture.width() > room.width() || picture.height() > room.height())
            picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // An earlier preview window is closed before a new one is made.
    if (m_splashWindow)
        m_splashWindow->close();
    m_splashWindow = new SplashPreview(QPixmap::fromImage(picture), m_seconds);
    m_splashWindow->show();
    return m_splashWindow;
}

void SplashScreenDialog::durationFinished()
{
    // The optional is compared with an int: refused text gives nullopt, which never equals
    // m_seconds. With m_seconds 5 and refused text, the field shows 5 again and the bad-seconds
    // message appears.
    if (parseSplashSeconds(m_duration->text()) == m_seconds)
        return;
    m_duration->setText(QString::number(m_seconds));
    m_hooks.showMessage(this, QString::fromLatin1(kBadSecondsMessage));
}

void SplashScreenDialog::gather(TProject& project) const
{
    project.UseSplash = m_use->isChecked();
    project.SplashSeconds = m_seconds;
    project.SplashPath = m_path;
}

void SplashScreenDialog::refresh(const TProject& project)
{
    m_use->setChecked(project.UseSplash);
    m_seconds = project.SplashSeconds;
    m_duration->setText(QString::number(m_seconds));
    m_path = project.SplashPath;
    // The old preview is dropped first so that a project with no path shows none.
    m_previewImage = QImage();
    m_preview->clear();
    // A project whose picture is gone keeps its path (the user may bring the file back); the
    // box stays empty.
    if (!m_path.isEmpty())
        setPicture(m_path, false);
    // applyEnabled runs last so that the controls follow the check set above.
    applyEnabled();
}

} // namespace kivo
