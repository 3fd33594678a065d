#pragma once

#include "functions/ActionCatalogue.h"
#include "functions/ValueSlot.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QToolButton;

namespace kivo {

class FormulaEditor;
class RegistryBrowser;
class TKivoAction;
class TProject;
class SubTextOptions;

// The value-source dialog: where the built program gets the value of one value slot of a step
// (typed in, an item, a text file, an internet file, the registry or a formula). It edits the
// slot's sixteen keys. One dialog object serves every Set button of the functions dialog, so the
// check box states carry over from one opening to the next.
class TGetTextForm : public QDialog
{
    Q_OBJECT

public:
    // What the Set button asks for.
    struct Request
    {
        QString title;
        QString valueName;
        int valueKind = kValueText; // TValueKind
        // The picture of "Load A Picture To The Image" may also be a web address.
        bool pictureHint = false;
    };

    static constexpr const char* kOkText = "&OK";
    static constexpr const char* kCancelText = "&Cancel";
    static constexpr const char* kBrowseText = "Browse...";
    static constexpr const char* kFileBrowseText = "Browse";
    static constexpr const char* kPlaceholderButtonText = ">";
    static constexpr const char* kFileDirectText = "Enter The File Name Directly";
    static constexpr const char* kFileComponentText = "Get The File Name From A Component";
    static constexpr const char* kUrlDirectText = "Enter The URL Directly";
    static constexpr const char* kUrlComponentText = "Get The URL From A Component";
    static constexpr const char* kUrlPreset = "http://";
    static constexpr const char* kEditRegistryText = "Edit The Registry";
    static constexpr const char* kPictureHintText =
        "The Location Of The Image Can Also Be Based On The Web (\"http://...\" And "
        "\"https://...\").";
    static constexpr const char* kAnyFileFilter = "All Files (*)";
    static constexpr const char* kTextFileFilter = "Text Files (*.txt);;All Files (*)";
    // The narrowest the dialog gets; it widens for long page captions.
    static constexpr int kWidth = 720;
    static constexpr int kButtonGap = 15;
    static constexpr int kStoreCallSite = 4301;
    static constexpr int kPageCallSite = 4302;
    static constexpr int kBrowseCallSite = 4303;
    static constexpr int kPlaceholderCallSite = 4304;
    static constexpr int kFileBrowseCallSite = 4305;
    static constexpr int kEditRegistryCallSite = 4306;
    static constexpr int kSourceChoiceCallSite = 4307;

    explicit TGetTextForm(const TProject& project, QWidget* parent = nullptr);
    ~TGetTextForm() override;

    // The whole opening from a Set button: prepares the dialog for the request, loads the
    // slot from the step, runs modally and, on "&OK", stores the slot into the step. True
    // when the slot was stored. `layout` is the action whose key layout the slot follows
    // (nullptr: the one the step's ActionID names), for a step about to become another action.
    bool editSlot(const Request& request, TKivoAction& step, int slot,
                  const ActionInfo* layout = nullptr);

    // The parts of an opening.
    void prepare(const Request& request);
    void loadSlot(const TKivoAction& step, int slot, const ActionInfo* layout = nullptr);
    void storeSlot(TKivoAction& step, int slot, const ActionInfo* layout = nullptr) const;

    // The open page, numbered as the source kind it stores (TSourceKind).
    int page() const;
    void setPage(int page);
    int valueKind() const { return m_request.valueKind; }
    // The height the current page gets, for the value kind of this opening.
    int pageHeight() const;

    // Asks for a file with a caption and a filter; returns the chosen path or empty. Defaults
    // to the standard open dialog.
    std::function<QString(const QString& filter)> chooseFile;
    // "Edit The Registry": opens the per-user store file. Defaults to the user's editor.
    std::function<void(const QString& storeFile)> openStoreFile;

    QTabWidget* pages() const { return m_pages; }
    QLabel* heading() const { return m_heading; }
    QLabel* valueLabel() const { return m_valueLabel; }
    QLineEdit* textField() const { return m_textField; }
    QPlainTextEdit* textBox() const { return m_textBox; }
    QLineEdit* fileField() const { return m_fileField; }
    QToolButton* placeholderButton() const { return m_placeholderButton; }
    QPushButton* browseButton() const { return m_browseButton; }
    QSpinBox* numberEditor() const { return m_numberEditor; }
    QDateEdit* datePicker() const { return m_datePicker; }
    QLabel* pictureHint() const { return m_pictureHint; }
    QListWidget* componentList() const { return m_componentList; }
    QListWidget* fileComponentList() const { return m_fileComponentList; }
    QListWidget* urlComponentList() const { return m_urlComponentList; }
    QRadioButton* fileDirect() const { return m_fileDirect; }
    QRadioButton* fileFromComponent() const { return m_fileFromComponent; }
    QLineEdit* fileNameField() const { return m_fileNameField; }
    QPushButton* fileBrowseButton() const { return m_fileBrowseButton; }
    QRadioButton* urlDirect() const { return m_urlDirect; }
    QRadioButton* urlFromComponent() const { return m_urlFromComponent; }
    QLineEdit* urlField() const { return m_urlField; }
    SubTextOptions* fileOptions() const { return m_fileOptions; }
    SubTextOptions* urlOptions() const { return m_urlOptions; }
    SubTextOptions* registryOptions() const { return m_registryOptions; }
    RegistryBrowser* registry() const { return m_registry; }
    QPushButton* editRegistryButton() const { return m_editRegistryButton; }
    QDialogButtonBox* buttons() const { return m_buttons; }
    // The page of kSourceCalculation.
    FormulaEditor* formulaEditor() const { return m_formulaEditor; }

    // Runs the ">" menu's entry: the field's text becomes the placeholder and the field gets
    // the focus.
    void choosePlaceholder(const QString& placeholder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildDirectPage();
    QWidget* buildComponentPage();
    QWidget* buildFilePage();
    QWidget* buildInternetPage();
    QWidget* buildRegistryPage();
    QWidget* buildCalculationPage();
    void showEditorOfKind();
    void fillComponentLists();
    void applySize();
    void focusPage();
    void showFileSource();
    void showUrlSource();
    void browseAnyFile();
    void browseTextFile();
    void editRegistry();

    // "&OK": stores the slot of the opening (editSlot) and closes.
    void confirm();
    void loadDirect(const QString& value);
    QString directValue() const;
    // The slot as the open page describes it; `slot` holds what the page does not show.
    void fillSlot(TValueSlot& slot) const;

    const TProject& m_project;
    Request m_request;
    TKivoAction* m_editedStep = nullptr; // while editSlot runs
    int m_editedSlot = 1;
    const ActionInfo* m_editedLayout = nullptr;

    QLabel* m_heading = nullptr;
    QTabWidget* m_pages = nullptr;
    FormulaEditor* m_formulaEditor = nullptr;
    QDialogButtonBox* m_buttons = nullptr;

    QVBoxLayout* m_directColumn = nullptr;
    QLabel* m_valueLabel = nullptr;
    QLineEdit* m_textField = nullptr;
    QPlainTextEdit* m_textBox = nullptr;
    QWidget* m_fileRow = nullptr;
    QToolButton* m_placeholderButton = nullptr;
    QLineEdit* m_fileField = nullptr;
    QPushButton* m_browseButton = nullptr;
    QSpinBox* m_numberEditor = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QLabel* m_pictureHint = nullptr;

    QListWidget* m_componentList = nullptr;

    QRadioButton* m_fileDirect = nullptr;
    QRadioButton* m_fileFromComponent = nullptr;
    QWidget* m_fileTypedRow = nullptr;
    QLineEdit* m_fileNameField = nullptr;
    QPushButton* m_fileBrowseButton = nullptr;
    QListWidget* m_fileComponentList = nullptr;
    SubTextOptions* m_fileOptions = nullptr;

    QRadioButton* m_urlDirect = nullptr;
    QRadioButton* m_urlFromComponent = nullptr;
    QLineEdit* m_urlField = nullptr;
    QListWidget* m_urlComponentList = nullptr;
    SubTextOptions* m_urlOptions = nullptr;

    RegistryBrowser* m_registry = nullptr;
    QPushButton* m_editRegistryButton = nullptr;
    SubTextOptions* m_registryOptions = nullptr;
};

} // namespace kivo
