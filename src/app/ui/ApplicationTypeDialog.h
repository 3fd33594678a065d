#pragma once

#include <QDialog>

class QRadioButton;

namespace kivo {

// "Application Type": what kind of program a new project becomes. Returns TProject's Type
// values through chosenType(); nothing is chosen when the dialog is cancelled.
class ApplicationTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ApplicationTypeDialog(QWidget* parent = nullptr);

    // TProject::kBlankApplication or TProject::kDataApplication.
    int chosenType() const;
    QRadioButton* blankChoice() const { return m_blank; }
    QRadioButton* dataChoice() const { return m_data; }

    // Shows the dialog modally: the chosen type, or 0 for Cancel.
    static int ask(QWidget* parent);

private:
    QRadioButton* m_blank = nullptr;
    QRadioButton* m_data = nullptr;
};

} // namespace kivo
