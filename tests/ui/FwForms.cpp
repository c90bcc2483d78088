/*
 * Builds the two windows that the framework's tests drive: a list window whose filter editors,
 * dataset and grid frame are wired together, and a card laid out by a designed form. In the list
 * window a change of a filter goes to FilterChange, the timer's handler triggers the frame's
 * refresh, and the refresh has FillParameters copy the editors' values into the query. The
 * constructor makes the widgets and the filter table; FormCreate then gives the frame its
 * callbacks, which must be in place before FormShow triggers the first refresh.
 */
#include "FwForms.h"

#include "Editors.h"
#include "uDataDM.h"
#include "ui_FwCardFM.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFwFM::TFwFM(TChildHost *host, bool isJournal) : TfmBase(host), journal(isJournal)
{
    setObjectName(QStringLiteral("FwTestFM"));
    spFwOpen = std::make_unique<quill::Dataset>(
        DataDM->pFIBDatabaseMain, QStringLiteral("spFwOpen"),
        QStringLiteral("select * from SPFWOPEN(:F_NAME, :F_DATE_UP, :F_DATE_TO, :F_DEL)"));
    auto *layout = new QVBoxLayout(pnlMain);
    gbFilter = new QGroupBox(QStringLiteral("Фильтр"), pnlMain);
    auto *filterRow = new QHBoxLayout(gbFilter);
    edName = new QLineEdit(gbFilter);
    edName->setObjectName(QStringLiteral("edName"));
    deUp = new QDateTimeEdit(gbFilter);
    deUp->setObjectName(QStringLiteral("deUp"));
    deTo = new QDateTimeEdit(gbFilter);
    deTo->setObjectName(QStringLiteral("deTo"));
    cbDel = new QCheckBox(QStringLiteral("Удаленные"), gbFilter);
    cbDel->setObjectName(QStringLiteral("cbDel"));
    for (QWidget *w : std::initializer_list<QWidget *>{edName, deUp, deTo, cbDel})
        filterRow->addWidget(w);
    layout->addWidget(gbFilter);
    frmFw = new TGridFrame(pnlMain);
    frmFw->setObjectName(QStringLiteral("frmFw"));
    frmFw->gbGrid->setTitle(QStringLiteral("Тестовый список"));
    frmFw->setDataset(spFwOpen.get());
    layout->addWidget(frmFw, 1);

    using quill::ui::filter::Pass;
    filters = {{edName, QStringLiteral("F_NAME"), Pass::Contains},
               {cbDel, QStringLiteral("F_DEL"), Pass::Check}};
    // Without journal the date editors stay out of the table: changing them starts no filtering,
    // and the fill leaves F_DATE_UP and F_DATE_TO alone.
    if (journal) {
        filters.append({deUp, QStringLiteral("F_DATE_UP"), Pass::Date});
        filters.append({deTo, QStringLiteral("F_DATE_TO"), Pass::Date});
    }
    filters.connectChanges(this, [this] { FilterChange(); });
    cardFactory = [](TGridFrame *frame) {
        return new TDictFM(frame->GridView, QStringLiteral("spFwEdit"), frame->objectName());
    };
}

TFwFM::~TFwFM()
{
    // The frame's model refers to the dataset: the frame goes first.
    delete frmFw;
}

void TFwFM::FormCreate()
{
    TfmBase::FormCreate();
    frmFw->ProcName = QStringLiteral("spFw");
    // cardFactory is read when a card is made, not here, so it can still be replaced after the
    // window is created.
    frmFw->CreateDictFM = [this] { frmFw->DictFM = cardFactory(frmFw); };
    frmFw->AddCaption = QStringLiteral("Новая строка");
    frmFw->EditCaption = QStringLiteral("Редактировать строку");
    frmFw->FillParameters = [this](quill::Dataset &ds) { FillParameters(ds); };
}

void TFwFM::FillParameters(quill::Dataset &ds)
{
    ++fills;
    filters.fill(ds);
}

void TFwFM::FormShow()
{
    // Set before the refresh, so that the first query already has the period.
    if (journal)
        SetJournalPeriod(deUp, deTo);
    frmFw->actRefresh->trigger();
}

void TFwFM::tmrFilterTimer()
{
    TfmBase::tmrFilterTimer();
    frmFw->actRefresh->trigger();
    tmrFilter->stop();
}

TFwCardFM::TFwCardFM(quill::ui::GridView *view, const QString &proc, const QString &parent)
    : TComplexFM(view, proc, parent), m_ui(std::make_unique<Ui::FwCardBody>())
{
    setObjectName(QStringLiteral("FwCardFM"));
    m_ui->setupUi(pnlMain);
    rowNames = m_ui->rowNames;
    rowValues = m_ui->rowValues;
    m_ui->VIS_NOTE->setItems({QStringLiteral("Первая заметка"), QStringLiteral("Вторая заметка")},
                             {QStringLiteral("n1"), QStringLiteral("n2")});
    resize(640, 320);
}

// Defined here, where Ui::FwCardBody is complete: unique_ptr cannot delete the type that the
// header only declares.
TFwCardFM::~TFwCardFM() = default;
