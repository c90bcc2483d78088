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
// Enter in a generated editor moves to the next box of the same container in the form's
// order; from the last box of a container (or when the walk wraps) it presses OK, if OK is
// enabled. The OK button is not the default button. Enter in a memo breaks the line.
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
    // The group box Enter leads to from box, or nullptr.
    QWidget *FindNextCxControl(QWidget *box) const;

    void CreateControls() override;
    void DoCreateLabel(QLabel *ALabel) override;
    bool IsEnabled() override;
    bool IsVisible() override;
    void AlignControl(QWidget *AControl) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchKeys(QWidget *editor);
    QGroupBox *m_alignTarget = nullptr; // the box AlignControl puts the editor into
};
