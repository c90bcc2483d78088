#pragma once

#include "uDialogForm.h"

#include <QString>
#include <QVariant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class FbQuery;

namespace quill {
class Dataset;
class DbError;
} // namespace quill
namespace quill::ui {
class ButtonEdit;
class CurrencyEdit;
class DateTimeEdit;
class GridModel;
class GridView;
class LookupCombo;
struct GridColumn;
} // namespace quill::ui

// The card base: a modal dialog that edits the current row of a list's dataset with editors
// generated at show time, and saves it through the family's Edit procedure with one value
// per grid column, by position.
//
// Save (actOKExecute, when OK was pressed or NotClose is set): check the row's values against
// the input rules (InputRules.h), post the row in memory, build DataArray, execute FProcName.
// A refusal or failure is shown by the error display naming the field where one is at fault,
// keeps its text in ExecuteError and the card open with the input (FormCloseQuery); nothing
// is stored. Cancel over a changed card (HasUnsavedChanges) asks "Данные были изменены.
// Сохранить?": "Да" confirms the card as OK does (the card's own checks included), "Нет"
// drops the changes and closes, "Отмена" stays in the card.
class TCustomDictFM : public TfmDialog
{
    Q_OBJECT
public:
    // A card over a grid: its columns describe the card, its dataset's current row is edited.
    TCustomDictFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    // A card over a dataset no grid shows: one text editor per field.
    TCustomDictFM(quill::Dataset *ADS, const QString &AProcName);
    ~TCustomDictFM() override;

    bool EditMode() const { return FEditMode; }
    virtual void SetEditMode(bool Value);
    // Set before Execute.
    void setReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }

    QString FProcName;
    QVariantList DataArray;
    // The field each DataArray value comes from, filled by the base CreateDataArray; an
    // override that sends other values leaves it empty, and errors then name no field.
    QStringList DataFields;
    FbQuery *FIBQuery = nullptr;
    quill::ui::GridView *GridView = nullptr;
    quill::Dataset *DS = nullptr;      // the dataset the editors bind to
    quill::Dataset *Dataset = nullptr; // the same: its current row is the card's row
    QString ExecuteError;              // the last save's failure; empty after a good save
    QString uppers;                    // the column being generated, upper case
    bool TagEnabled = true;            // whether that column may be edited (its grid tag is 0)
    bool NotClose = false;             // OK saves without closing (cards save before detail work)

    // The editor of each kind generated last.
    quill::ui::LookupCombo *cxDBLookupCombobox = nullptr;
    quill::ui::ButtonEdit *cxDBButtonEdit = nullptr;
    quill::ui::DateTimeEdit *cxDBDateEdit = nullptr;
    quill::ui::CurrencyEdit *cxDBCurrencyEdit = nullptr;
    QCheckBox *cxDBCheckbox = nullptr;
    QPlainTextEdit *xDBMemo = nullptr;
    QLineEdit *cxDBTextEdit = nullptr;

    virtual void CreateControls() = 0;
    virtual void DoCreateLabel(QLabel *ALabel) = 0;
    virtual bool IsEnabled() = 0;
    virtual bool IsVisible() = 0;
    virtual void AlignControl(QWidget *AControl) = 0;
    virtual void CreateDataArray();
    virtual QLabel *CreateLabel(QWidget *AParent, const QString &ACaption, const QString &AName);
    virtual void AfterOpenDataset();
    // The name the user sees for a field: its label, else the box named after it, else the
    // grid column's caption, else the field's name.
    virtual QString FieldCaption(const QString &field) const;
    // The first refusal of the row's values by the input rules; empty when all pass.
    virtual QString CheckValues() const;
    // Whether closing without saving would lose what the user did: here, a row being edited.
    virtual bool HasUnsavedChanges() const;

    void FIBQueryExecuteError(const quill::DbError &E);

    // The grid model behind GridView, or nullptr for a card over a bare dataset.
    quill::ui::GridModel *gridModel() const;

public slots:
    virtual void actOKExecute();
    virtual void actCancelExecute();

protected:
    void FormShow() override;
    void FormCloseQuery(bool &CanClose) override;
    // After the card's own show (which may build and enable editors): the read-only mode.
    void showEvent(QShowEvent *event) override;
    // The first editor in tab order that takes input gets the focus, unless one has it.
    void focusFirstEditor();

    // Makes the editor of a kind for a grid column (or a bare field: column nullptr), named
    // and bound to DS's field, 10 point; records it as the last of its kind.
    QWidget *CreateFieldEditor(int kind, const quill::ui::GridColumn *column, const QString &field,
                               QWidget *parent, const QString &name);
    // For a card's own confirm checks: false, after showing text in a box titled title, when
    // the editor is missing or holds nothing but blanks (a lookup: no entry chosen).
    static bool RequireInput(const QWidget *editor, const QString &text, const QString &title);
    // Posts, builds DataArray and executes FProcName. On failure ExecuteError holds the
    // text, the error display has shown the refusal, and false is returned.
    bool Save();
    // After the card's own save, the row takes the versions that save left (SYS_ROW_VER and
    // any other SYS_..._VER, read anew through the row's dataset), so that the card may save
    // again: before each detail it adds, and at OK. A row its dataset no longer lists keeps
    // the versions it had.
    void takeStoredVersion();

    QString ParentName;

private:
    void init(const QString &AProcName);
    void applyReadOnly();
    bool FEditMode = false;
    bool m_readOnly = false;
};
