#pragma once

#include "uCustomDictFM.h"

class QGroupBox;
class QKeyEvent;

// The designed card: a descendant lays out group boxes named after result columns (on
// pnlMain, possibly in row containers); at show time each box receives a generated editor
// named "TCX" + {FIELD}, bound to its column. A column without a box gets no editor but still
// travels to the Edit procedure with the grid's value. A DbRadioGroup or a QCheckBox named
// after a column is bound to it instead.
//
// Keys: the card's fields (the generated editors and the bound radio groups and check boxes)
// follow one another in the order the form lays out their boxes, containers depth-first; Tab
// and Enter walk that order across rows and sections alike, skipping fields that are hidden
// or disabled. Enter in the card's last field presses OK, if OK is enabled (a name typed into a
// lookup there taken first, as leaving the field takes it). The OK button is not the default
// button. Enter in a memo breaks the line; Tab leaves it.
class TComplexFM : public TCustomDictFM
{
    Q_OBJECT
public:
    TComplexFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);

    // Depth-first through the form's widgets, children in order: the first whose upper-cased
    // name equals ControlName.
    QWidget *FindFormControl(const QString &ControlName) const;
    // The integer in the text editor of the group box named FieldName (any letter case)
    // under pnlMain; 0 when there is none.
    int GetIntValue(const QString &FieldName) const;

    void ControlKeyPress(QWidget *Sender, QKeyEvent *Key);
    // The field Enter leads to from the field Sender, or nullptr when Sender is the card's
    // last field.
    QWidget *FindNextCxControl(QWidget *Sender) const;

    void CreateControls() override;
    void DoCreateLabel(QLabel *ALabel) override;
    bool IsEnabled() override;
    bool IsVisible() override;
    void AlignControl(QWidget *AControl) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The card as the base shows it, then the cursor in its first field, so that what the
    // user types at once lands there (unless the card put it in a field already).
    void FormShow() override;

private:
    void focusFirstField();
    void watchKeys(QWidget *editor);
    // The card's fields in the form's order, whatever their state.
    QList<QWidget *> fields() const;
    void orderTabs();
    QGroupBox *m_alignTarget = nullptr; // the box AlignControl puts the editor into
};
