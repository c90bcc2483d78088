#pragma once

#include "uComplexFM.h"

#include <memory>

namespace Ui {
class EmployeeCardBody;
}

// The employee card, laid out in uEmployeeCardFM.ui: short name, ID / position, state / full
// name, hiring date (read-only: set when the employee is added) / address / phones, shares of
// services and materials / comment.
class TEmployeeCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TEmployeeCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TEmployeeCardFM() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::EmployeeCardBody> m_ui;
};
