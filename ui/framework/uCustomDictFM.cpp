#include "uCustomDictFM.h"

#include "Dataset.h"
#include "DbError.h"
#include "Editors.h"
#include "FbQuery.h"
#include "FormLook.h"
#include "GridModel.h"
#include "GridView.h"
#include "Questions.h"
#include "uErrorDisplay.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString refusalText(const quill::DbError &e)
{
    return e.isNamedException() ? e.exceptionText() : e.message();
}

} // namespace

TCustomDictFM::TCustomDictFM(quill::ui::TGridView *AGridView, const QString &AProcName,
                             const QString &AParentName)
    : TfmDialog(nullptr), GridView(AGridView), ParentName(AParentName)
{
    if (GridView && GridView->gridModel())
        DS = GridView->gridModel()->dataset();
    Dataset = DS;
    init(AProcName);
}

TCustomDictFM::TCustomDictFM(quill::Dataset *ADS, const QString &AProcName) : TfmDialog(nullptr), DS(ADS)
{
    Dataset = DS;
    init(AProcName);
}

void TCustomDictFM::init(const QString &AProcName)
{
    setObjectName(QStringLiteral("CustomDictFM"));
    FProcName = AProcName;
    FIBQuery = new TFIBQuery(this);
    FIBQuery->setObjectName(QStringLiteral("FIBQuery"));
    FIBQuery->OnExecuteError = [this](const quill::DbError &e) { FIBQueryExecuteError(e); };
    connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
}

TCustomDictFM::~TCustomDictFM() = default;

quill::ui::TGridModel *TCustomDictFM::gridModel() const
{
    return GridView ? GridView->gridModel() : nullptr;
}

void TCustomDictFM::SetEditMode(bool Value)
{
    FEditMode = Value;
}

void TCustomDictFM::AfterOpenDataset() {}

void TCustomDictFM::FIBQueryExecuteError(const quill::DbError &E)
{
    ExecuteError = E.message();
}

void TCustomDictFM::FormShow()
{
    CreateControls();
    SetEditMode(EditMode());
    AfterOpenDataset();
}

void TCustomDictFM::actCancelExecute()
{
    SetModalResult(mrCancel);
}

void TCustomDictFM::CreateDataArray()
{
    DataArray.clear();
    if (!Dataset)
        return;
    if (quill::ui::TGridModel *model = gridModel()) {
        for (const quill::ui::GridColumn &c : model->columns()) {
            const int field = Dataset->fieldIndex(c.spec.name);
            DataArray.append(field >= 0 ? Dataset->value(field) : QVariant());
        }
        return;
    }
    for (int field = 0; field < Dataset->fieldCount(); ++field)
        DataArray.append(Dataset->value(field));
}

bool TCustomDictFM::Save()
{
    ExecuteError.clear();
    if (Dataset && Dataset->state() == quill::Dataset::State::Edit) {
        try {
            Dataset->post();
        } catch (const quill::DbError &e) {
            ExecuteError = e.message();
            return false;
        }
    }
    CreateDataArray();
    try {
        FIBQuery->ExecProc(FProcName, DataArray);
    } catch (const quill::DbError &e) {
        if (ExecuteError.isEmpty())
            ExecuteError = e.message();
        quill::errors::showError(refusalText(e));
        return false;
    }
    return true;
}

void TCustomDictFM::actOKExecute()
{
    if (ModalResult() != mrOk && !NotClose)
        return;
    Save();
}

void TCustomDictFM::FormCloseQuery(bool &)
{
    if (ModalResult() == mrOk && !ExecuteError.isEmpty()) {
        SetModalResult(mrNone);
        return;
    }
    if (ModalResult() == mrCancel && Dataset && Dataset->state() == quill::Dataset::State::Edit) {
        if (quill::ui::askOkCancel(this, QStringLiteral("Подтверждение"),
                                   QStringLiteral("Данные были изменены. Сохранить?"))) {
            // A save that fails keeps the card open, as a failed OK does.
            SetModalResult(Save() ? mrOk : mrNone);
        } else {
            Dataset->cancel();
            SetModalResult(mrCancel);
        }
    }
}

QLabel *TCustomDictFM::CreateLabel(QWidget *AParent, const QString &ACaption, const QString &AName)
{
    auto *label = new QLabel(ACaption, AParent);
    label->setObjectName(AName);
    label->setEnabled(IsEnabled());
    label->setVisible(IsVisible());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    quill::ui::setPointSize(label, 10, true);
    label->setFixedHeight(25);
    if (auto *box = qobject_cast<QVBoxLayout *>(AParent->layout()))
        box->insertWidget(std::max(0, box->count() - 1), label);
    DoCreateLabel(label);
    return label;
}

QWidget *TCustomDictFM::CreateFieldEditor(int kind, const quill::ui::GridColumn *column, const QString &field,
                                          QWidget *parent, const QString &name)
{
    using namespace quill::ui;
    QWidget *editor = createEditor(EditorKind(kind), column ? column->lookup.data() : nullptr,
                                   column ? column->spec.lookup.field : QString(), parent);
    editor->setObjectName(name);
    setPointSize(editor, 10);
    new FieldBinding(editor, DS, field);
    if (auto *e = qobject_cast<TLookupCombo *>(editor))
        cxDBLookupCombobox = e;
    else if (auto *e = qobject_cast<TButtonEdit *>(editor))
        cxDBButtonEdit = e;
    else if (auto *e = qobject_cast<TDateTimeEdit *>(editor))
        cxDBDateEdit = e;
    else if (auto *e = qobject_cast<TCurrencyEdit *>(editor))
        cxDBCurrencyEdit = e;
    else if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
        xDBMemo = e;
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        cxDBTextEdit = e;
    return editor;
}
