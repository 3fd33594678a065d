#pragma once

#include "builder/Deploy.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QRadioButton;
class QLineEdit;
class QPushButton;

namespace kivo {

// "Deploy Application": where "Save Program" writes the finished program. The location the
// user picks is kept by the deployer, so the dialog shows it again next time and the repeated
// "Save Program" writes there without asking.
class DeployDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Deploy Application";
    static constexpr const char* kChooseText = "Please choose a location to export the app.";
    static constexpr const char* kSaveText = "This will save the final program (.exe).";
    static constexpr const char* kLocationLabel = "Location:";
    static constexpr const char* kBrowseText = "Browse";
    static constexpr const char* kMenuEntryText = "Add the program to my applications menu";
    static constexpr const char* kPortableText = "Portable (runs on any Linux desktop)";
    static constexpr const char* kSmallText = "Small (needs Qt 6.4 or newer installed)";
    static constexpr const char* kSaveButtonText = "Save";
    static constexpr const char* kCancelText = "Cancel";
    static constexpr const char* kMessageCaption = "Kivo";
    static constexpr int kBrowseCallSite = 419;
    static constexpr int kScreenX = 50;
    static constexpr int kScreenY = 50;

    // Shows the file dialog of "Browse" and gives the picked path, empty when cancelled.
    using FileChooser = std::function<QString()>;
    using ReplaceQuestion = std::function<ReplaceChoice(const QString& path)>;
    using MessageShower = std::function<void(const QString& message)>;

    DeployDialog(Deployer& deployer, TProject& project, QWidget* parent = nullptr);

    // Tests put their own answers in place of the file dialog and the message boxes.
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setReplaceQuestion(ReplaceQuestion question) { m_askReplace = std::move(question); }
    void setMessageShower(MessageShower shower) { m_showMessage = std::move(shower); }

    QString location() const;
    void browse();
    // Deploys to the location; the dialog closes when the program was written and stays open
    // with a message when it was not.
    void save();

    // "Save Program": the dialog for a project never deployed, otherwise the repeated deploy
    // to the same location without asking.
    static void saveProgram(Deployer& deployer, TProject& project, QWidget* parent);
    // "Save Program As": always the dialog.
    static void saveProgramAs(Deployer& deployer, TProject& project, QWidget* parent);
    // The status bar of the main window says where the program was written.
    static void announceWritten(const QString& location, qint64 size, QWidget* parent);
    // The form chosen for a project the last time, portable when none was.
    static ProgramForm rememberedForm(const QString& projectKey);
    static void rememberForm(const QString& projectKey, ProgramForm form);
    static constexpr int kWrittenMessageMilliseconds = 15000;

private:
    QString chooseFileWithDialog();
    ReplaceChoice askReplaceWithMessageBox(const QString& path);
    void showMessage(const QString& message);

    Deployer& m_deployer;
    TProject& m_project;
    QLineEdit* m_locationEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QCheckBox* m_menuEntryBox = nullptr;
    QRadioButton* m_portableButton = nullptr;
    QRadioButton* m_smallButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    FileChooser m_chooseFile;
    ReplaceQuestion m_askReplace;
    MessageShower m_showMessage;
};

} // namespace kivo
