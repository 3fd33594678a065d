#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QRadioButton;

namespace kivo {

// What the user chose at the start: a new project of one type, another project to look for,
// or one of the recent projects.
struct ApplicationChoice
{
    // TProject::kBlankApplication or TProject::kDataApplication for a new project, else 0.
    int type = 0;
    bool openOther = false;
    // Start from one of the template programs (the gallery comes next).
    bool fromTemplate = false;
    QString recentPath;
};

// "Application Type": what kind of program a new project becomes, or, for a returning user,
// "Open a project…" and the recent projects, so that nobody has to make a new project first.
// Nothing is chosen when the dialog is cancelled.
class ApplicationTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ApplicationTypeDialog(QWidget* parent = nullptr,
                                   const QStringList& recentProjects = {});

    // TProject::kBlankApplication or TProject::kDataApplication, 0 when opening instead.
    int chosenType() const;
    ApplicationChoice choice() const;
    QRadioButton* blankChoice() const { return m_blank; }
    QRadioButton* dataChoice() const { return m_data; }
    QRadioButton* openChoice() const { return m_open; }
    QRadioButton* templateChoice() const { return m_template; }
    QRadioButton* recentChoice() const { return m_recent; }
    QListWidget* recentList() const { return m_recentList; }

    // Shows the dialog modally: the chosen type, or 0 for Cancel.
    static int ask(QWidget* parent);
    // Shows the dialog modally with the recent projects; an empty choice for Cancel.
    static ApplicationChoice choose(QWidget* parent, const QStringList& recentProjects);

private:
    QRadioButton* m_blank = nullptr;
    QRadioButton* m_data = nullptr;
    QRadioButton* m_open = nullptr;
    QRadioButton* m_template = nullptr;
    QRadioButton* m_recent = nullptr;
    QListWidget* m_recentList = nullptr;
};

} // namespace kivo
