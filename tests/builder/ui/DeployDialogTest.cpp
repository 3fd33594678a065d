/*
 * Drives the deploy dialog through its buttons, with the file chooser and the message box replaced
 * by lambdas so no real dialog blocks a test. init points TMPDIR into a temporary folder and the
 * builder folder at the build output, then loads a fixture project whose icon is kept through a
 * reader hook; cleanup undoes both overrides. The tests check the dialog's texts and position,
 * that Browse then Save writes an executable at the chosen place, that a save which writes nothing
 * keeps the dialog open, and that saveProgram asks only the first time for one Deployer.
 */
#include "builder/ui/DeployDialog.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kivo;

namespace {

// Gives the first push button whose text matches exactly, or nullptr, which the QVERIFY checks and
// the clicks depend on.
QPushButton* button(const QWidget& dialog, const char* text)
{
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>()) {
        if (candidate->text() == QLatin1String(text))
            return candidate;
    }
    return nullptr;
}

} // namespace

class DeployDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // m_temp lives as long as the test object, which serves every test, so mkpath may find the
        // folders an earlier test made.
        QVERIFY(m_temp.isValid());
        QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("tmp"))));
        QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("out"))));
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temp.filePath(QStringLiteral("tmp")).toLocal8Bit());
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        ReaderHooks hooks;
        // The reader hands the extracted icon to this hook, and the project keeps it as its
        // default icon.
        hooks.OnIconExtracted = [this](const QString& icon) { m_project.DefaultIcon = icon; };
        QVERIFY(KivoProject::readProject(
                    m_project, QStringLiteral(KIVO_FIXTURES_DIR "/new-project.kivo"), hooks)
                    .complete);
    }

    void cleanup()
    {
        Folders::setBuilderFolderOverride(QString());
        qputenv("TMPDIR", m_oldTemp);
    }

    void showsTheTextsOfTheDeployDialog()
    {
        Deployer deployer;
        DeployDialog dialog(deployer, m_project);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Deploy Application"));
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels.append(label->text());
        QVERIFY(labels.contains(QStringLiteral("Please choose a location to export the app.")));
        QVERIFY(labels.contains(QStringLiteral("This will save the final program (.exe).")));
        QVERIFY(labels.contains(QStringLiteral("Location:")));
        QVERIFY(button(dialog, "Browse"));
        QVERIFY(button(dialog, "Save"));
        QVERIFY(button(dialog, "Cancel"));
        QCOMPARE(dialog.pos(), QPoint(50, 50));
    }

    void browseFillsTheLocationAndSaveWritesTheProgram()
    {
        Deployer deployer;
        DeployDialog dialog(deployer, m_project);
        const QString picked = m_temp.filePath(QStringLiteral("out/Shop"));
        // The chooser gives the path without an extension; the next check shows the dialog adds
        // ".exe".
        dialog.setFileChooser([&] { return picked; });
        QTest::mouseClick(button(dialog, "Browse"), Qt::LeftButton);
        QCOMPARE(dialog.location(), picked + QStringLiteral(".exe"));

        QTest::mouseClick(button(dialog, "Save"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(picked + QStringLiteral(".exe")).isExecutable());
        QVERIFY(deployer.programSaved());

        // The location is kept for the next dialog.
        DeployDialog again(deployer, m_project);
        // The second dialog is made over the same Deployer, so the location it shows comes from
        // that object.
        QCOMPARE(again.location(), picked + QStringLiteral(".exe"));
    }

    void saveThatWritesNothingSaysSoAndStaysOpen()
    {
        // An empty regular file used as a folder in the target path makes the write impossible.
        QFile plain(m_temp.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        Deployer deployer;
        deployer.setLocation(m_temp.filePath(QStringLiteral("plain-file/sub/prog.exe")));
        DeployDialog dialog(deployer, m_project);
        QStringList messages;
        // Messages are collected instead of shown in a box, so the click returns and their number
        // can be checked.
        dialog.setMessageShower([&](const QString& message) { messages.append(message); });
        dialog.show();
        QTest::mouseClick(button(dialog, "Save"), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(!deployer.programSaved());
        QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void saveProgramAsksOnceThenWritesToTheSameLocation()
    {
        Deployer deployer;
        const QString target = m_temp.filePath(QStringLiteral("out/Shop.exe"));
        int dialogs = 0;
        // Whatever modal dialog comes up is the deploy dialog; the user types the location and
        // clicks "Save".
        const auto answerDialog = [&] {
            // A zero-time timer fires only once an event loop runs, which here is the modal loop
            // inside saveProgram; by then the active modal widget is the deploy dialog.
            QTimer::singleShot(0, this, [&] {
                auto* dialog = qobject_cast<DeployDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                ++dialogs;
                dialog->findChild<QLineEdit*>()->setText(target);
                QTest::mouseClick(button(*dialog, "Save"), Qt::LeftButton);
            });
        };
        answerDialog();
        DeployDialog::saveProgram(deployer, m_project, nullptr);
        QCOMPARE(dialogs, 1);
        QVERIFY(QFileInfo(target).isExecutable());
        // The program is removed so the second check shows a fresh write.
        QVERIFY(QFile::remove(target));

        // This time saveProgram writes without a dialog, so the queued timer is still pending when
        // it returns.
        answerDialog();
        DeployDialog::saveProgram(deployer, m_project, nullptr);
        // Runs the pending timer: it finds no modal dialog and returns, leaving the count at 1.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs, 1);
        QVERIFY(QFileInfo(target).isExecutable());
    }

private:
    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    TProject m_project;
};

QTEST_MAIN(DeployDialogTest)
#include "DeployDialogTest.moc"
