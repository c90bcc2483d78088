#pragma once

#include "FilterParams.h"
#include "ListWindow.h"
#include "uComplexFM.h"

class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class TGridFrame;

// What the cards of an order's service and material lines share: a catalogue list to pick
// from under the filter "Фильтр" of text editors, and the line of the order's list saved with
// the picked entry in place of its own. The catalogue's dataset is shared with its window:
// the filter sets every parameter of it (the others NULL), and once the card has closed the
// list is reopened without a filter, since the order's lines take their names from it.
//
// Under the list, "Мастер": the line's master (the box named after the line's column, so the
// card binds its editor to the line). A new line without a master takes the one the order
// card has chosen for the order (OrderMaster), shown in the field before the user changes it.
// The cursor starts in the first filter field, where the name of the entry is typed; the
// list's cursor on the line's own entry when a line is edited.
class OrderLinePicker : public TComplexFM
{
    Q_OBJECT
public:
    // catalogue: the catalogue window's description of the list; entryField: the line's
    // column that names the catalogue entry.
    OrderLinePicker(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName,
                    quill::ui::ListWindowSpec catalogue, QString entryField);

    QGroupBox *gbFilter = nullptr;
    TGridFrame *Catalogue = nullptr;
    QGroupBox *gbMaster = nullptr; // named after kMasterField
    // Set before Execute: the master chosen for the whole order on its card; null for none.
    QVariant OrderMaster;

    // The line's column of its master.
    static const QString kMasterField;

    bool Execute() override;
    void CreateDataArray() override;

    // The ID of the catalogue entry under the cursor; 0 when there is none.
    int FocusedID() const;

protected:
    // A text filter of the box: "%" + text + "%" into param, at most as many characters as
    // the parameter holds besides its two percent signs.
    QLineEdit *addFilter(const QString &title, const QString &name, const QString &param);
    void FormShow() override;
    void tmrFilterTimer() override;

    QString m_entryField;

private:
    // A new line without a master takes OrderMaster, posted into its row in memory: the card
    // shows it, saves it, and holds no change of the user's.
    void presetMaster();

    QHBoxLayout *m_filterRow = nullptr;
    quill::ui::filter::Table m_filters;
};
