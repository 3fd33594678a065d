#pragma once

#include "functions/CustomFunctionOrder.h"
#include "functions/OfferedEntries.h"
#include "functions/ui/FunctionsDialogEntry.h"
#include "model/ActionsU.h"

#include <QDialog>
#include <QHash>

#include <vector>

class QDialogButtonBox;
class QVBoxLayout;

namespace kivo {

class ConditionBox;
class FunctionsAccordion;
class StepPanel;
class TGetTextForm;

// "Functions": adds one step to an event of the item being edited, or changes one of its
// steps. The accordion on the left offers every entry of the catalogue; the right side shows
// the chosen entry's panel and the condition box. "&OK" checks what the entry requires and
// writes the step into CurrentItem; the value-source dialog writes value slots straight into
// the step being prepared.
class TfmFunctions : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Functions";
    static constexpr const char* kMessageTitle = "Kivo";
    static constexpr const char* kConnectionMessage =
        "An internet connection is required to proceed.";
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 413;
    static constexpr int kLeftOfCentre = 470;
    static constexpr int kStoreCallSite = 4201;
    static constexpr int kChooseCallSite = 4202;
    static constexpr int kUpdateNowCallSite = 4203;

    TfmFunctions(const FunctionsDialogRequest& request, QWidget* parent = nullptr);
    ~TfmFunctions() override;

    bool editing() const { return m_editing; }
    int selectedLine() const { return m_line; }
    // Chooses the entry of a line as a click on its row does.
    void chooseLine(int line);
    // "&OK": true when the step was stored and the dialog accepted.
    bool store();

    const std::vector<TExecution>& entries() const { return m_entries; }
    // The step the value slots and the condition write into.
    TKivoAction& step();
    FunctionsAccordion* accordion() const { return m_accordion; }
    StepPanel* panel() const { return m_panel; }
    ConditionBox* conditionBox() const { return m_condition; }
    TGetTextForm* valueSource() const { return m_valueSource; }
    QDialogButtonBox* buttons() const { return m_buttons; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillCatalogue();
    int lineOfEditedStep() const;
    StepPanel* panelOfLine(int line);
    void showPanelOfSelectedLine();
    void placeCondition();
    void fitHeight();
    void loadCustomFunctionDetails(StepPanel* panel);
    // The window the item whose steps are edited lies on; empty for the program items.
    QString windowOfEditedItem() const;
    bool setSlot(int line, int slot);
    bool chooseAttachment(QString& display, QString& stored);
    bool orderCustomFunction(QString& guid, int& recordIndex);
    void showMessage(const QString& text);
    void writeLegacyGridKeys(TKivoAction& target) const;

    FunctionsDialogRequest m_request;
    CustomFunctionService& m_service;
    std::vector<TCustomFunctionRecord> m_records;
    bool m_editing = false;
    TKivoAction m_ownPrepared;
    std::vector<TExecution> m_entries;
    int m_line = 0;
    int m_editedLine = -1;
    int m_width = kWidth;

    FunctionsAccordion* m_accordion = nullptr;
    QWidget* m_right = nullptr;
    QVBoxLayout* m_rightColumn = nullptr;
    QVBoxLayout* m_panelColumn = nullptr;
    QHash<int, StepPanel*> m_panels;
    StepPanel* m_panel = nullptr;
    ConditionBox* m_condition = nullptr;
    TGetTextForm* m_valueSource = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace kivo
