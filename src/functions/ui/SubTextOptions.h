#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kivo {

struct TValueSlot;

// The part of a text that a value source uses, and text added before and after it: the block
// shared by the file, internet file and registry pages. Each page has its own block, and the
// check boxes keep their states between openings of the dialog.
class SubTextOptions : public QWidget
{
    Q_OBJECT

public:
    // `startsAtEdges`: a fresh block copies from the beginning to the end of the text.
    explicit SubTextOptions(bool startsAtEdges, QWidget* parent = nullptr);

    static constexpr const char* kSubTextText = "Don't Use The Whole Text. Only Use Sub-Text";
    static constexpr const char* kStartGroupText = "Place To Start Copying";
    static constexpr const char* kStopGroupText = "Place To Stop Copying";
    static constexpr const char* kFromBeginningText = "Start Copying At The Begining Of The Text";
    static constexpr const char* kAfterText = "Start Copying AFTER The Text:";
    static constexpr const char* kToEndText = "Copy To The End Of The Text";
    static constexpr const char* kStopText = "Stop Copying At The Start Of The Text:";
    static constexpr const char* kAddBeforeText = "Add Custom Text To The Begining Of The Text";
    static constexpr const char* kAddAfterText = "Add Custom Text To The End Of The Text";
    static constexpr const char* kTextToAddText = "Enter The Text To Add:";

    // The sub-text flags and texts of a value slot.
    void load(const TValueSlot& slot);
    void store(TValueSlot& slot) const;

    QCheckBox* subText() const { return m_subText; }
    QCheckBox* fromBeginning() const { return m_fromBeginning; }
    QCheckBox* toEnd() const { return m_toEnd; }
    QCheckBox* addBefore() const { return m_addBefore; }
    QCheckBox* addAfter() const { return m_addAfter; }
    QLineEdit* afterField() const { return m_afterField; }
    QLineEdit* stopField() const { return m_stopField; }
    QLineEdit* beforeField() const { return m_beforeField; }
    QLineEdit* endField() const { return m_endField; }
    QGroupBox* startGroup() const { return m_startGroup; }
    QGroupBox* stopGroup() const { return m_stopGroup; }

private:
    void applyRules();

    QCheckBox* m_subText = nullptr;
    QGroupBox* m_startGroup = nullptr;
    QGroupBox* m_stopGroup = nullptr;
    QCheckBox* m_fromBeginning = nullptr;
    QLabel* m_afterLabel = nullptr;
    QLineEdit* m_afterField = nullptr;
    QCheckBox* m_toEnd = nullptr;
    QLabel* m_stopLabel = nullptr;
    QLineEdit* m_stopField = nullptr;
    QCheckBox* m_addBefore = nullptr;
    QLabel* m_beforeLabel = nullptr;
    QLineEdit* m_beforeField = nullptr;
    QCheckBox* m_addAfter = nullptr;
    QLabel* m_endLabel = nullptr;
    QLineEdit* m_endField = nullptr;
};

} // namespace kivo
