#pragma once

#include "model/GlobalValuesU.h"
#include "settings/ui/SettingsSupport.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

// "Splash Screen": whether the program shows a splash screen at start, for how long, and its
// picture, previewed shrunk into a 217 x 217 box.
class SplashScreenDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kCallSite = 6203;
    static constexpr const char* kBadSecondsMessage =
        "The duration must be a whole number of seconds.";

    SplashScreenDialog(TProject& project, TDesignerState& state, SettingsHooks& hooks,
                       QWidget* parent = nullptr);

    QCheckBox* useBox() const { return m_use; }
    QLineEdit* durationField() const { return m_duration; }
    QLabel* previewBox() const { return m_preview; }
    QString picturePath() const { return m_path; }
    QImage previewImage() const { return m_previewImage; }

    // Shows the dialog where it always appears, over everything else.
    void showAtPlace();
    void setSplashEnabled(bool on);
    void changeImage();
    // The picture of a path: on success the path becomes the splash picture and the preview
    // shows it; a picture that cannot be shown is refused with a message and the previous
    // picture stays. Returns whether it was taken.
    bool setPicture(const QString& path, bool tellUser = true);
    void durationFinished();
    // "Preview Splash Screen": the splash alone, as the program will show it at start (its
    // picture in the middle of the screen, on top, for the chosen seconds or until clicked),
    // without running the program. Null, after a message, when there is no picture to show.
    QWidget* previewSplash();
    QWidget* splashPreviewWindow() const { return m_splashWindow; }
    void gather(TProject& project) const;
    void refresh(const TProject& project);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyEnabled();

    TProject& m_project;
    TDesignerState& m_state;
    SettingsHooks& m_hooks;
    QCheckBox* m_use = nullptr;
    QLineEdit* m_duration = nullptr;
    QLabel* m_durationLabel = nullptr;
    QLabel* m_secondsLabel = nullptr;
    QLabel* m_imageLabel = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_change = nullptr;
    QString m_path;
    QImage m_previewImage;
    int m_seconds;
    QPointer<QWidget> m_splashWindow;
};

} // namespace kivo
