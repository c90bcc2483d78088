/*
 * Builds a record card at show time: caption labels on the left of a splitter and matching editors
 * on the right, one pair per grid column, or per dataset field when there is no grid model.
 * CreateControls leaves the current column in uppers and TagEnabled, and AlignControl reads them
 * through IsEnabled and IsVisible, so these answer only for the column being generated. Captions
 * stored under the card's object name replace the generated ones at the end.
 */
#include "uDictForm.h"

#include "ColumnProtocol.h"
#include "Dataset.h"
#include "GridModel.h"
#include "Settings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

TDictFM::TDictFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &AParentName)
    : TCustomDictFM(AGridView, AProcName, AParentName)
{
    build();
    setObjectName(ParentName + QStringLiteral("DictFM"));
}

TDictFM::TDictFM(quill::Dataset *ADS, const QString &AProcName) : TCustomDictFM(ADS, AProcName)
{
    build();
    setObjectName(QStringLiteral("DictFM"));
}

void TDictFM::build()
{
    resize(577, height());
    auto *layout = new QHBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    cxSplitter1 = new QSplitter(Qt::Horizontal, pnlMain);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->setHandleWidth(8);
    cxSplitter1->setChildrenCollapsible(false);
    layout->addWidget(cxSplitter1);
    for (auto [box, name] : {std::pair{&gbNames, "gbNames"}, std::pair{&gbValues, "gbValues"}}) {
        *box = new QGroupBox(cxSplitter1);
        (*box)->setObjectName(QString::fromLatin1(name));
        auto *column = new QVBoxLayout(*box);
        column->setContentsMargins(6, 8, 6, 8);
        column->setSpacing(2);
        // The trailing stretch keeps the rows packed at the top; AlignControl relies on it being
        // the last item of the editor column.
        column->addStretch(1);
        cxSplitter1->addWidget(*box);
    }
    gbNames->setMinimumWidth(120);
    // The labels get 270 pixels and the editors the remaining 299, after the 8 of the handle. The
    // stretch factors below then give any extra width to the editors alone.
    cxSplitter1->setSizes({270, 577 - 270 - 8});
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
}

bool TDictFM::IsEnabled()
{
    // ID and the SYS_ columns may be shown, but their editors stay disabled whatever the grid tag
    // says.
    return !(uppers == u"ID" || uppers.startsWith(u"SYS_") || !TagEnabled);
}

bool TDictFM::IsVisible()
{
    // The row version is what the save compares, not a value of the record.
    return !uppers.startsWith(u"VIS_") && uppers != u"SYS_ROW_VER";
}

void TDictFM::CreateControls()
{
    using namespace quill::ui;
    // Labels already present mean an earlier call generated the rows; without this test a second
    // call would double them.
    if (gbNames->findChildren<QLabel *>(Qt::FindDirectChildrenOnly).isEmpty() && Dataset) {
        if (GridModel *model = gridModel()) {
            for (const GridColumn &c : model->columns()) {
                // Must be set together with uppers before the editor is made and aligned. A tag of
                // 1 locks the editor, 0 or a negative tag leaves it open.
                TagEnabled = c.spec.tag <= 0;
                uppers = c.spec.name.toUpper();
                CreateLabel(gbNames, c.caption, uppers + QStringLiteral("_LBL"));
                QWidget *editor = CreateFieldEditor(int(c.spec.listCardEditor), &c, c.spec.name, gbValues,
                                                    uppers + QStringLiteral("_TCX"));
                AlignControl(editor);
            }
        } else {
            for (const quill::Column &f : Dataset->fields()) {
                TagEnabled = true;
                uppers = f.name.toUpper();
                CreateLabel(gbNames, f.name, uppers + QStringLiteral("_LBL"));
                QWidget *editor = CreateFieldEditor(int(EditorKind::Text), nullptr, f.name, gbValues,
                                                    uppers + QStringLiteral("_TCX"));
                AlignControl(editor);
            }
        }
    }
    ReadControlCaption();
}

void TDictFM::AlignControl(QWidget *AControl)
{
    AControl->setEnabled(IsEnabled());
    AControl->setVisible(IsVisible());
    AControl->setFixedHeight(25);
    // Inserts just before the trailing stretch: with two editors placed the layout counts 3 items,
    // so the third editor goes in at index 2.
    if (auto *box = qobject_cast<QVBoxLayout *>(gbValues->layout()))
        box->insertWidget(std::max(0, box->count() - 1), AControl);
}

void TDictFM::DoCreateLabel(QLabel *)
{
    // The main panel shows every label plus 30 pixels. The bottom is computed from the
    // stacking (margins, heights, spacing) rather than read from the geometry, which a
    // dialog still too short for the rows has squeezed.
    layout()->activate();
    auto *column = gbNames->layout();
    int bottom =
        gbNames->mapTo(pnlMain, gbNames->contentsRect().topLeft()).y() + column->contentsMargins().top();
    int shown = 0;
    for (QLabel *label : gbNames->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (!label->isHidden()) {
            // Spacing is counted between labels only, so three labels of 25 pixels add 25 + 27 +
            // 27 = 79.
            bottom += label->height() + (shown > 0 ? column->spacing() : 0);
            ++shown;
        }
    // What the dialog needs besides the main panel. It is measured after the layout was activated,
    // so both heights belong to the same state.
    const int chrome = height() - pnlMain->height();
    resize(width(), bottom + chrome + 30);
}

void TDictFM::ReadControlCaption()
{
    const QHash<QString, QString> stored = quill::ui::settings::readSection(objectName());
    if (stored.isEmpty())
        return;
    // A label with no stored entry keeps the text it has.
    for (QLabel *label : gbNames->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        label->setText(stored.value(label->objectName(), label->text()));
}

void TDictFM::WriteControlCaption()
{
    // Takes every label's present text, changed or not, under the same keys ReadControlCaption
    // looks up.
    QHash<QString, QString> values;
    for (QLabel *label : gbNames->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        values.insert(label->objectName(), label->text());
    quill::ui::settings::writeSection(objectName(), values);
}
