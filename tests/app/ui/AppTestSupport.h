#pragma once

#include "app/ui/ProjectLifecycle.h"

#include <QApplication>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace kivo::test {

// The lifecycle's own files (project history, undo folder, clipboard file) in a folder of the
// test, so that no test touches the user's files or another test's.
inline LifecycleFiles lifecycleFilesIn(const QString& folder)
{
    const QDir dir(folder);
    LifecycleFiles files;
    files.historyFile = dir.filePath(QStringLiteral("kivo_project_history.txt"));
    files.undoFolder = dir.filePath(QStringLiteral("kivoundohistory"));
    files.clipboardFile = dir.filePath(QStringLiteral("data.pkd"));
    return files;
}

// Answers the real modal dialogs as they come up, one answer per dialog, in order, as a user
// would; each answer gets the dialog. A dialog that comes when no answer is left is rejected
// (and noted), so a test fails instead of waiting for ever.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget* dialog)>;

    ModalAnswers()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }

    void then(Answer answer) { m_answers.push_back(std::move(answer)); }
    bool allGiven() const { return m_answers.empty(); }
    // The class name of each dialog answered, and "unexpected " for the rejected ones.
    QStringList seen;

private:
    void look()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == m_lastAnswered || !dialog->isVisible())
            return;
        m_lastAnswered = dialog;
        if (m_answers.empty()) {
            seen.append(QStringLiteral("unexpected ") + dialog->metaObject()->className());
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return;
        }
        seen.append(QString::fromLatin1(dialog->metaObject()->className()));
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(dialog);
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    QPointer<QWidget> m_lastAnswered;
};

} // namespace kivo::test
