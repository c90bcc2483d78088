#include "OrderLinePicker.h"

#include "Dataset.h"
#include "Editors.h"
#include "uCatalogueParts.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

const QString OrderLinePicker::kMasterField = QStringLiteral("IDEMPL_LKP_EMPL_F_EMPLNAME");

OrderLinePicker::OrderLinePicker(quill::ui::GridView *AGridView, const QString &AProcName,
                                 const QString &ParentName, quill::ui::ListWindowSpec catalogue,
                                 QString entryField)
    : TComplexFM(AGridView, AProcName, ParentName), m_entryField(std::move(entryField))
{
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    gbFilter = new QGroupBox(QStringLiteral("Фильтр"), pnlMain);
    gbFilter->setObjectName(QStringLiteral("gbFilter"));
    m_filterRow = new QHBoxLayout(gbFilter);
    layout->addWidget(gbFilter);

    catalogue.gridTitle.clear(); // the picker's own list: the descendant names it in the rights list
    Catalogue = quill::ui::createFrame(pnlMain, catalogue);
    quill::ui::wireFrame(Catalogue, catalogue);
    layout->addWidget(Catalogue, 1);
    // Its title and editor come with the card's fields, at show time.
    gbMaster = new QGroupBox(pnlMain);
    gbMaster->setObjectName(kMasterField);
    layout->addWidget(gbMaster);
    Catalogue->FillParameters = [this](quill::Dataset &ds) { m_filters.fillAll(ds); };
    resize(900, 560);
}

QLineEdit *OrderLinePicker::addFilter(const QString &title, const QString &name, const QString &param)
{
    QLineEdit *editor = quill::ui::addTextFilter(gbFilter, m_filterRow, title, name);
    const quill::ui::filter::Binding row{editor, param, quill::ui::filter::Pass::Contains};
    if (quill::Dataset *list = Catalogue->dataset())
        quill::ui::filter::Table{row}.limitLengths(*list);
    m_filters.append(row);
    connect(editor, &QLineEdit::textChanged, this, &OrderLinePicker::FilterChange);
    return editor;
}

void OrderLinePicker::FormShow()
{
    TComplexFM::FormShow();
    presetMaster();
    Catalogue->actRefresh->trigger();
    // A line opened for editing shows its own entry under the cursor: OK saves the entry there,
    // so a card confirmed for another change (its master) keeps the line's service or material.
    if (EditMode() && Dataset && Dataset->isOpen() && !Dataset->eof() && Dataset->hasField(m_entryField))
        if (const QVariant entry = Dataset->value(m_entryField); !entry.isNull())
            quill::errors::guard([&] {
                if (quill::Dataset *list = Catalogue->dataset(); list && list->isOpen())
                    list->locate(u"ID", entry);
            });
    // After the base's own placing of the cursor (queued as well), which would take the
    // master's field.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_filters.rows().isEmpty())
                if (QWidget *first = m_filters.rows().first().editor; first && first->isEnabled())
                    first->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
}

void OrderLinePicker::presetMaster()
{
    if (EditMode() || OrderMaster.isNull() || !Dataset || !Dataset->isOpen() || Dataset->eof())
        return;
    // Only where the card's field is bound to the line (the material card adding several lines
    // has a field of its own).
    const QWidget *editor = gbMaster->findChild<QWidget *>(QStringLiteral("TCX") + kMasterField);
    if (!editor || !quill::ui::FieldBinding::of(editor) || !Dataset->hasField(kMasterField) ||
        !Dataset->value(kMasterField).isNull())
        return;
    quill::errors::guard([this] {
        Dataset->setValue(kMasterField, OrderMaster);
        Dataset->post();
    });
}

void OrderLinePicker::tmrFilterTimer()
{
    TComplexFM::tmrFilterTimer();
    Catalogue->actRefresh->trigger();
}

int OrderLinePicker::FocusedID() const
{
    const quill::Dataset *list = Catalogue->dataset();
    return list && list->isOpen() && !list->eof() ? list->value(u"ID").toInt() : 0;
}

void OrderLinePicker::CreateDataArray()
{
    TComplexFM::CreateDataArray();
    const qsizetype entry = DataFields.indexOf(m_entryField);
    // With no row under the cursor, or no m_entryField among DataFields (indexOf gives -1), the
    // value left by the base class stays.
    if (const int id = FocusedID(); id != 0 && entry >= 0)
        DataArray[entry] = id;
}

bool OrderLinePicker::Execute()
{
    const bool ok = TComplexFM::Execute();
    bool filtered = false;
    for (const quill::ui::filter::Binding &row : m_filters.rows())
        if (auto *editor = qobject_cast<QLineEdit *>(row.editor); editor && !editor->text().isEmpty()) {
            // Without the blocker each clear would emit textChanged and run FilterChange; the
            // single reopening below replaces that.
            const QSignalBlocker quiet(editor);
            editor->clear();
            filtered = true;
        }
    // Skipped when no filter held text. The card's result is already in ok, so a failed reopening
    // does not change it.
    if (filtered)
        quill::errors::guard([this] {
            if (quill::Dataset *list = Catalogue->dataset()) {
                list->close();
                m_filters.fillAll(*list);
                list->open();
            }
        });
    return ok;
}
