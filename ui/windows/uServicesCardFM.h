#pragma once

#include "uCatalogueParts.h"
#include "uComplexFM.h"

#include <memory>

namespace Ui {
class ServicesCardBody;
}

// The service card, laid out in uServicesCardFM.ui: category, ID / name, hours, price /
// article, code / comment. A category typed that is not in the list is added to it.
class TServicesCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TServicesCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TServicesCardFM() override;

    quill::ui::CatalogueLookup category;

public slots:
    void actOKExecute() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::ServicesCardBody> m_ui;
};
