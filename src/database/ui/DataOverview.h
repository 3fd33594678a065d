#pragma once

#include "model/GlobalValuesU.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kivo {

// The data overview: the "Tables" and "User Types" lists of a data application. Each row shows
// a name, its field count and a row action box that edits, deletes or opens the generated forms.
class DataOverview : public QWidget
{
    Q_OBJECT

public:
    enum class List { Tables, UserTypes };

    static constexpr const char* kNoAction = "--- Action ---";
    static constexpr const char* kDisposedName = "_cbt_";
    static constexpr int kDisposeDelayMs = 100;
    static constexpr int kListCallSite = 5120;
    static constexpr int kRowCallSite = 5121;

    explicit DataOverview(const TProject& project, QWidget* parent = nullptr);

    // What the rows' choices do; each is set by the owner.
    std::function<void()> newTable;
    std::function<void()> newUserType;
    std::function<void(int index)> editTable;
    std::function<void(int index)> deleteTable;
    std::function<void(int index)> editUserType;
    std::function<void(int index)> deleteUserType;
    // Opens a form's window by its stored index (which may name no window any more).
    std::function<void(int windowIndex)> openForm;

    // Rebuilds a list from the model and shows it.
    void showList(List list);
    void refresh();
    List currentList() const { return m_list; }

    // The row action boxes in row order, and what choosing an entry does.
    QList<QComboBox*> actionBoxes() const;
    void choose(QComboBox* box, int entry);
    QPushButton* tabButton(List list) const;
    QPushButton* newButton() const { return m_newButton; }
    QWidget* rowsArea() const { return m_rows; }

private:
    QWidget* makeRow(int index, const QString& name, int fieldCount, const QStringList& entries);
    void clearRows();
    void styleTabs();

    const TProject& m_project;
    List m_list = List::Tables;
    QPushButton* m_tablesTab = nullptr;
    QPushButton* m_userTypesTab = nullptr;
    QPushButton* m_newButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
};

} // namespace kivo
