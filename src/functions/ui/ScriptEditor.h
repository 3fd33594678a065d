#pragma once

#include "script/ScriptCheck.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class QsciLexerPascal;
class QsciScintilla;

namespace kivo {

class ScriptCompletionApis;
class TItem;
class TProject;

// The "Source Code [Pascal Script]" window: edits the script of one event of an item. The
// window is made once and kept between openings, with its breakpoint marks; each opening
// replaces the caption and the text.
class TForm18 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm18(QWidget* parent = nullptr);
    ~TForm18() override;

    // Opens modally on the script of event eventId of item, with the event line's text in the
    // caption; "OK" stores the text into item. True when it was stored.
    bool editEventScript(TItem& item, int eventId, const QString& eventLine);

    // The completion list: the script library's routines and the project's windows, items and
    // their properties as they are now.
    void setCompletionProject(const TProject& project);

    QsciScintilla* editor() const { return m_editor; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* helpButton() const { return m_help; }
    QWidget* bottomBar() const { return m_bottomBar; }
    QWidget* findBar() const { return m_findBar; }
    QLineEdit* findField() const { return m_findField; }
    QLabel* problemLabel() const { return m_problemLabel; }

    // Lines carrying a breakpoint mark, counted from 1, ascending.
    const QList<int>& breakpoints() const { return m_breakpoints; }
    // What a click in the gutter on that line does: the mark comes or goes.
    void toggleBreakpoint(int line);
    // The line shown as the current one while running; the builder runs nothing, so none.
    int currentLine() const { return -1; }

    // The problem the last check found, marked in the text and the gutter.
    const std::optional<ScriptProblem>& problem() const { return m_problem; }
    // Checks the text now instead of after the pause in typing.
    void checkNow();
    // The pause in typing after which the text is checked again.
    static constexpr int kCheckDelayMs = 400;

    // Opens "Pascal Help..."'s page; the builder's help window unless replaced (tests watch it).
    std::function<void(const QUrl&)> openUrl;
    // Asked before storing a script that does not parse: true stores it anyway. A question
    // box unless replaced.
    std::function<bool(const ScriptProblem&)> confirmStoreWithProblem;

    // The page "Pascal Help..." opens: the scripting reference of the help that comes with the
    // builder, which needs no server or browser.
    static QUrl helpUrl();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditor();
    QWidget* buildFindBar();
    QWidget* buildBottomBar();
    void applyFonts();
    void indentNewLine();
    void outdentEnd();
    void onOk();
    void onGutterClicked(int line);
    void repaintBreakpoints();
    void showProblem();
    void updateLineNumberWidth();
    void showFindBar();
    void findNext(bool forward);

    QsciScintilla* m_editor = nullptr;
    QsciLexerPascal* m_lexer = nullptr;
    ScriptCompletionApis* m_apis = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findField = nullptr;
    QWidget* m_bottomBar = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QLabel* m_problemLabel = nullptr;
    QTimer* m_checkTimer = nullptr;

    QList<int> m_breakpoints;
    std::optional<ScriptProblem> m_problem;
    TItem* m_item = nullptr;
    int m_eventId = 0;
};

} // namespace kivo
