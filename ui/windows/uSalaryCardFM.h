#pragma once

#include "uComplexFM.h"

#include <QMetaObject>

#include <memory>

class QDateTimeEdit;
class TGridFrame;

namespace Ui {
class SalaryCardBody;
}
namespace quill {
class Dataset;
}

// The salary card, laid out in uSalaryCardFM.ui (employee, ID / number, date, amount /
// comment), and below it the period "За период" and the list "Задолженность перед
// сотрудниками": what each employee is owed for the period (spSalaryMain, never edited here).
// Each row reached in that list copies its employee and amount into the payment; the amount
// can still be typed over. A period change refreshes the list 100 ms later.
//
// The copy follows the data module's spSalaryMain only while the card exists: attached after
// the first refresh, detached when the card goes. Opening a stored payment keeps its stored
// employee and amount; a new one is filled from the row current after the first refresh.
class TSalaryCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TSalaryCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TSalaryCardFM() override;

    QDateTimeEdit *deUp = nullptr;
    QDateTimeEdit *deTo = nullptr;
    TGridFrame *frmEmpl = nullptr;

    void FillParameters(quill::Dataset &Dataset) const;
    // Copies the employee and amount of the debt list's current row into the edited row.
    void spSalaryMainAfterScroll(quill::Dataset *DataSet);
    // The debt list's refresh: reopened without the copy, then the copy for its current row
    // (not on the opening of a stored payment), then the copy follows every move.
    void frmEmplactRefreshExecute();

    void CreateDataArray() override;

protected:
    void FormShow() override;
    void tmrFilterTimer() override;

private:
    std::unique_ptr<Ui::SalaryCardBody> m_ui;
    QMetaObject::Connection m_afterScroll;
    bool m_keepStored = false; // during the opening refresh of a stored payment
};
