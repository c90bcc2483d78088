#pragma once

#include "uCatalogueParts.h"
#include "uComplexFM.h"

#include <memory>

namespace Ui {
class MaterialsCardBody;
}

// The material card, laid out in uMaterialsCardFM.ui: category, ID / name, article, code /
// producer, country / comment / quantity, unit of measure, price. A category, producer or country typed that
// is not in its list is added to it. The quantity on hand changes only through stock operations: its editor
// is disabled, and spMatEdit does not write it, so stock booked while the card was open is kept.
class TMaterialsCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TMaterialsCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TMaterialsCardFM() override;

    quill::ui::CatalogueLookup category;
    quill::ui::CatalogueLookup producer;
    quill::ui::CatalogueLookup country;

public slots:
    void actOKExecute() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::MaterialsCardBody> m_ui;
};
