/*
 * Builds a modal picker that lists every project item of the kinds in referencedKinds, one line
 * each with its reference and its Caption, sorted by reference. A double click or OK accepts.
 * chosenReference wraps the selected line's reference in double brackets, and insertInto runs the
 * picker and puts that text at the caret of a text edit.
 */
#include "functions/ui/FormItemPicker.h"

#include "functions/ComponentReference.h"
#include "model/GlobalValuesU.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Items whose value can stand in a text: kinds 1 to 6, 8 to 14 and the DB Grid.
const std::vector<int>& referencedKinds()
{
    static const std::vector<int> kinds = {
        kItemButton,   kItemImage,       kItemLabel,      kItemRadioGroup, kItemCheckBox,
        kItemTextBox,  kItemPageControl, kItemCheckList,  kItemTextField,  kItemNumberSelector,
        kItemCalendar, kItemTextList,    kItemWebBrowser, kItemDBGrid,
    };
    return kinds;
}

} // namespace

FormItemPicker::FormItemPicker(const TProject& project, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormItemPicker"));
    setWindowTitle(QString::fromLatin1(kTitle));
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Current Value")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Each ref's window and item indexes are used directly to index the project, so they must be
    // in range. The second column shows the item's Caption as its current value.
    for (const TComponentRef& ref : itemsInProjectOrder(project, referencedKinds())) {
        const TItem& item = project.ArrWindows[static_cast<size_t>(ref.windowIndex)]
                                .ArrItems[static_cast<size_t>(ref.itemIndex)];
        new QTreeWidgetItem(m_list, {ref.reference(), item.Caption});
    }
    // Sorting by the reference column replaces the project order in which the lines were added.
    m_list->sortItems(0, Qt::AscendingOrder);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The double-clicked line is current when the dialog accepts, so chosenReference finds it.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QString::fromLatin1(kTitle), this));
    column->addWidget(m_list, 1);
    column->addWidget(m_buttons);
    resize(420, 320);
}

QString FormItemPicker::chosenReference() const
{
    const QTreeWidgetItem* line = m_list->currentItem();
    // A line can stay current without being selected; that case returns an empty string, and
    // insertInto then leaves the text unchanged.
    if (!line || !line->isSelected())
        return QString();
    // For example, the line "MainWindow.Bill" gives "[[MainWindow.Bill]]".
    return QStringLiteral("[[") + line->text(0) + QStringLiteral("]]");
}

void FormItemPicker::insertInto(const TProject& project, QPlainTextEdit* text, QWidget* parent)
{
    FormItemPicker picker(project, parent);
    // Cancel or closing the window returns before anything is inserted.
    if (picker.exec() != QDialog::Accepted)
        return;
    const QString reference = picker.chosenReference();
    if (reference.isEmpty())
        return;
    // At the caret: the same line, the caret's column.
    text->textCursor().insertText(reference);
}

} // namespace kivo
