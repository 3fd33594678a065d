/*
 * Keeps a recovery copy of unsaved work. A timer calls tick, which writes the project and a small
 * details file into a private folder when the model has changed since the last copy. The
 * constructor hooks into the callbacks of ProjectLifecycle to learn of changes, saves and closing
 * and to offer a leftover copy at start-up; the destructor unhooks them. Each write runs on its
 * own QThread over a snapshot taken on the user-interface thread, at most one at a time, and
 * writeFinished shows a failure in the status bar. discard waits for any writer and deletes both
 * files.
 */
#include "app/ui/Autosave.h"

#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "model/KivoProjectU.h"
#include "platform/FileProblems.h"
#include "reporting/Guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QUrl>

namespace kivo {

namespace {

constexpr int kAutosaveCallSite = 5160;
// Fixed names: a new copy replaces the old one, so at most one copy exists per folder.
constexpr const char* kDocumentName = "recovery.kivo";
constexpr const char* kDetailsName = "recovery.txt";

// A folder ending in '/' lets file names be appended by plain concatenation.
QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// One "key=value" line per detail, values percent-encoded so that any title fits on a line.
QByteArray detailsText(const RecoveryCopy& copy)
{
    QByteArray text;
    text += "title=" + QUrl::toPercentEncoding(copy.title) + '\n';
    text += "path=" + QUrl::toPercentEncoding(copy.projectPath) + '\n';
    // Stored as UTC in ISO form so that it reads back the same in any time zone.
    text += "written=" + copy.written.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
    return text;
}

} // namespace

Autosave::Autosave(ProjectLifecycle& lifecycle, QString folder, int intervalMs, QObject* parent)
    : QObject(parent), m_lifecycle(lifecycle),
      m_folder(withSeparator(folder.isEmpty() ? defaultFolder() : folder))
{
    // Asks without a parent window unless the owner replaces askRestore.
    askRestore = [](const RecoveryCopy& copy) { return askWithMessageBox(copy, nullptr); };
    // A non-positive interval falls back to the environment variable or the default.
    m_timer.setInterval(intervalMs > 0 ? intervalMs : defaultIntervalMs());
    connect(&m_timer, &QTimer::timeout, this,
            [this] { guarded(kAutosaveCallSite, [&] { tick(); }); });
    m_timer.start();

    // These are single callbacks on the lifecycle and capture this, which is why the destructor
    // empties them.
    m_lifecycle.onChanged = [this] { m_changedSinceCopy = true; };
    m_lifecycle.onSavedOrReplaced = [this] {
        m_changedSinceCopy = false;
        discard();
    };
    m_lifecycle.offerRecovery = [this] { return offerPendingCopy(); };
    m_lifecycle.onClosing = [this] { discard(); };
}

Autosave::~Autosave()
{
    // The writer thread uses this, so it must end before the members go.
    waitForWrite();
    m_lifecycle.onChanged = {};
    m_lifecycle.onSavedOrReplaced = {};
    m_lifecycle.offerRecovery = {};
    m_lifecycle.onClosing = {};
}

QString Autosave::defaultFolder()
{
    const QString configured = qEnvironmentVariable(kFolderVariable);
    // The environment variable, when set, wins over the standard data folder.
    if (!configured.isEmpty())
        return withSeparator(configured);
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/kivo/recovery"));
}

int Autosave::defaultIntervalMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(kIntervalVariable, &ok);
    // Example: "30" gives 30000 ms; "0", "-5" or text that is no number gives
    // kDefaultIntervalSeconds * 1000.
    return (ok && seconds > 0 ? seconds : kDefaultIntervalSeconds) * 1000;
}

QString Autosave::documentPath() const
{
    return m_folder + QLatin1String(kDocumentName);
}

std::optional<RecoveryCopy> Autosave::pendingCopy() const
{
    QFile details(m_folder + QLatin1String(kDetailsName));
    // Both the document and the details file must exist; a document alone is not offered.
    if (!QFileInfo(documentPath()).isFile() || !details.open(QIODevice::ReadOnly))
        return std::nullopt;
    RecoveryCopy copy;
    copy.documentPath = documentPath();
    // Lines without '=' and unknown keys are skipped; only the first '=' splits, so a value may
    // contain more.
    for (const QByteArray& line : details.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (key == "title")
            copy.title = QUrl::fromPercentEncoding(value);
        else if (key == "path")
            copy.projectPath = QUrl::fromPercentEncoding(value);
        else if (key == "written")
            copy.written = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
    }
    // A missing or unreadable time falls back to the document's modification time.
    if (!copy.written.isValid())
        copy.written = QFileInfo(documentPath()).lastModified();
    return copy;
}

bool Autosave::offerPendingCopy()
{
    const std::optional<RecoveryCopy> copy = pendingCopy();
    if (!copy)
        return false;
    // Only Discard throws the copy away; any other answer restores.
    if (askRestore(*copy) == RecoveryAnswer::Discard) {
        discard();
        return false;
    }
    // The copy stays until the restored work is saved: a second crash must not lose it.
    return m_lifecycle.openRecovered(copy->documentPath, copy->projectPath);
}

RecoveryAnswer Autosave::askWithMessageBox(const RecoveryCopy& copy, QWidget* parent)
{
    const QString name = copy.title.isEmpty() ? QStringLiteral("Untitled") : copy.title;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Recover Unsaved Work?"),
                    QStringLiteral("The builder was not closed normally. A recovery copy of "
                                   "your project \"%1\" was kept.")
                        .arg(name),
                    QMessageBox::Yes | QMessageBox::Discard, parent);
    QString details = QStringLiteral("The copy was made on %1.")
                          .arg(QLocale().toString(copy.written.toLocalTime(), QLocale::LongFormat));
    if (!copy.projectPath.isEmpty())
        details += QStringLiteral("\nThe project was last saved as %1; that file is unchanged.")
                       .arg(QDir::toNativeSeparators(copy.projectPath));
    details += QStringLiteral("\n\nRestore the copy, or discard it for good?");
    box.setInformativeText(details);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Restore"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.setDefaultButton(QMessageBox::Yes);
    // Only the Discard button counts as Discard; any other result of exec counts as Restore.
    return box.exec() == QMessageBox::Discard ? RecoveryAnswer::Discard : RecoveryAnswer::Restore;
}

void Autosave::tick()
{
    // The flag keeps an unchanged copy from being rewritten at every tick; hasUnsavedChanges skips
    // work already saved.
    if (m_changedSinceCopy && m_lifecycle.hasUnsavedChanges())
        writeNow();
}

void Autosave::writeNow()
{
    // While a write runs, a call does nothing; a change made meanwhile keeps the flag set for the
    // next tick.
    if (m_writer || !m_lifecycle.hasUnsavedChanges())
        return;
    if (!QDir().mkpath(m_folder)) {
        const QString why = whyNotWritable(documentPath());
        writeFailed(why.isEmpty() ? QStringLiteral("the folder %1 cannot be made")
                                        .arg(QDir::toNativeSeparators(m_folder))
                                  : why);
        return;
    }
    // The recovery folder holds the user's work: only the user may look into it.
    QFile::setPermissions(m_folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The model is copied here, on the user-interface thread, so the writer never sees it
    // change under its hands; the copy is written while the user goes on working.
    TProject copy = m_lifecycle.recoverySnapshot();
    RecoveryCopy details;
    details.title = copy.Title;
    details.projectPath = m_lifecycle.projectPath();
    details.written = QDateTime::currentDateTime();
    // Cleared before the write starts, so a change during the write sets it again and brings
    // another copy.
    m_changedSinceCopy = false;
    m_writeOk = false;
    m_writeFailure.clear();
    const QString document = documentPath();
    const QString detailsPath = m_folder + QLatin1String(kDetailsName);
    // The worker sets m_writeOk and m_writeFailure; m_writeFailure is read only in writeFinished,
    // after wait has joined the thread.
    m_writer.reset(
        QThread::create([this, copy = std::move(copy), details, document, detailsPath]() mutable {
            try {
                // A ".kivo" path is written to a temporary file and renamed over the old copy.
                KivoProject::writeProject(copy, document);
                QSaveFile file(detailsPath);
                const QByteArray text = detailsText(details);
                // Each step runs only if the one before succeeded; commit puts the new details
                // file in place of the old one.
                m_writeOk = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                            file.flush() && file.commit();
                if (!m_writeOk.load())
                    m_writeFailure =
                        QStringLiteral("Cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(detailsPath), file.errorString());
            } catch (const std::exception& error) {
                m_writeOk = false;
                m_writeFailure = QString::fromLocal8Bit(error.what());
            }
        }));
    // The finished signal reaches this object's thread, where writeFinished joins and frees the
    // thread.
    connect(m_writer.get(), &QThread::finished, this, &Autosave::writeFinished);
    m_writer->start();
}

void Autosave::writeFinished()
{
    // waitForWrite may already have handled the write, so a later finished signal finds no writer.
    if (!m_writer)
        return;
    m_writer->wait();
    m_writer.reset();
    if (!m_writeOk) {
        writeFailed(m_writeFailure);
        return;
    }
    clearProblem();
    if (onWritten)
        onWritten();
}

void Autosave::writeFailed(const QString& reason)
{
    // Tried again at the next tick, without another change.
    m_changedSinceCopy = true;
    // Example: " disk full.. " becomes "disk full".
    QString why = reason.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    if (why.isEmpty())
        why = QStringLiteral("the copy could not be written");
    // The label text is set only on the first failure; later reasons update m_problem but leave
    // the label.
    const bool alreadyShown = !m_problem.isEmpty();
    m_problem = why;
    if (alreadyShown)
        return;
    QStatusBar* bar = m_lifecycle.window().statusBar();
    // The label is made once, as a child of the status bar, and reused after clearProblem hides
    // it.
    if (!m_problemLabel) {
        m_problemLabel = new QLabel(bar);
        m_problemLabel->setObjectName(QLatin1String(kProblemLabelName));
        m_problemLabel->setTextFormat(Qt::PlainText);
        bar->addWidget(m_problemLabel, 1);
    }
    m_problemLabel->setText(
        QStringLiteral("Your unsaved work could not be copied for recovery (%1). Save the "
                       "project to keep it safe.")
            .arg(why));
    m_problemLabel->setToolTip(m_problemLabel->text());
    m_problemLabel->show();
    // A status bar made only now, under a window already shown, would stay hidden.
    bar->show();
}

void Autosave::clearProblem()
{
    m_problem.clear();
    if (m_problemLabel)
        m_problemLabel->hide();
}

void Autosave::waitForWrite()
{
    // writeFinished is called directly so the result is handled before the caller goes on.
    if (m_writer) {
        m_writer->wait();
        writeFinished();
    }
}

void Autosave::discard()
{
    waitForWrite();
    // The details file goes first, and pendingCopy needs both files, so a copy half removed is
    // never offered.
    QFile::remove(m_folder + QLatin1String(kDetailsName));
    QFile::remove(documentPath());
    // Saved or left as meant: nothing is at risk any more.
    clearProblem();
}

} // namespace kivo
