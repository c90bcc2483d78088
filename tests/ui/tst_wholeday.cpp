#include "DocumentText.h"
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uAutoFM.h"
#include "uCustDialogFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uDictForm.h"
#include "uGridFrame.h"
#include "uMaterialsDialogFM.h"
#include "uOrdMatCardFM.h"
#include "uOrdServCardFM.h"
#include "uOrderDocuments.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"
#include "uPaymentCardFM.h"
#include "uPaymentFM.h"
#include "uReportFM.h"
#include "uSalaryCardFM.h"
#include "uSalaryFM.h"
#include "uSelectPrintDocFM.h"
#include "uStoreCardFM.h"
#include "uStoreFM.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using quill::test::columnTexts;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;
using quill::ui::LookupCombo;

namespace {

// Triggers a frame action that opens a card of type T and runs f on it once it is shown.
template <class T> void onCard(QAction *action, const std::function<void(T *)> &f)
{
    WhenModal modal([&](QWidget *w) {
        auto *card = qobject_cast<T *>(w);
        QVERIFY2(card, w->metaObject()->className());
        f(card);
    });
    action->trigger();
    QVERIFY(modal.ran());
}

void choose(LookupCombo *combo, const QString &text)
{
    QVERIFY2(combo, qPrintable(text));
    const int index = combo->findText(text);
    QVERIFY2(index > 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void type(QWidget *editor, const QString &text)
{
    QVERIFY2(editor, qPrintable(text));
    editor->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    quill::test::typeText(editor, text);
}

// The generated editor of a designed card's column.
template <class T = QWidget> T *field(QWidget *card, const char *column)
{
    return card->findChild<T *>(QStringLiteral("TCX") + QString::fromLatin1(column));
}

// Types text into a cell of a frame's row and submits it as the delegate does on Enter;
// returns once the row has been posted.
void editCell(TGridFrame *f, int row, const char *column, const QString &text)
{
    const QModelIndex index = f->Model->index(row, f->Model->columnOfField(QString::fromLatin1(column)));
    QVERIFY2(index.flags() & Qt::ItemIsEditable, column);
    f->GridView->setCurrentIndex(index);
    f->GridView->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(f->GridView->indexWidget(index));
    QVERIFY2(editor, column);
    editor->selectAll();
    quill::test::typeText(editor, text);
    QAbstractItemDelegate *delegate = f->GridView->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    QTRY_VERIFY(!f->GridView->indexWidget(index) && f->dataset()->state() == quill::Dataset::State::Browse);
}

// The picker of a card's add, answered with the material.
void pickMaterial(QAction *add, int material)
{
    WhenModal pick([&](QWidget *w) {
        auto *picker = qobject_cast<TMaterialsDialogFM *>(w);
        QVERIFY(picker);
        QVERIFY(picker->frmMaterials->dataset()->locate(u"ID", material));
        picker->ClickOK();
    });
    add->trigger();
    QVERIFY(pick.ran());
}

// Opens nothing: records what the desktop would have been asked to open.
struct Desktop
{
    QStringList opened;
    TGridFrame::UrlOpener previous = TGridFrame::setUrlOpener([this](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    ~Desktop() { TGridFrame::setUrlOpener(previous); }
};

// The numbers of a workbook's first sheet, as a spreadsheet reads them, and its texts.
void workbookCells(const QString &path, QList<double> *numbers, QStringList *texts)
{
    const QJsonObject sheet = QJsonDocument::fromJson(quill::test::readWorkbookJson(path))
                                  .object()
                                  .value(u"sheets")
                                  .toArray()
                                  .first()
                                  .toObject();
    const QJsonObject cells = sheet.value(u"cells").toObject();
    for (const QJsonValue &c : cells) {
        const QJsonValue v = c.toObject().value(u"value");
        if (v.isDouble())
            numbers->append(v.toDouble());
        else
            texts->append(v.toString());
    }
}

} // namespace

class TestWholeDay : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void aDayAtTheShop();
};

// One day of the shop through its windows: a new customer and vehicle, tyres and valves
// received, an order for two services and two materials served by one master and closed,
// paid in full in the cash book, the master's share paid out; then the database holds the
// stock left, the paid order, the cash book's receipt and no debt to the master.
void TestWholeDay::aDayAtTheShop()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR));
    // The shop's catalogue: two services, two materials with no stock, one master who earns
    // 10 % of services and 5 % of materials.
    db.exec(QStringLiteral("insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Шиномонтаж', 1000, 1)"));
    db.exec(
        QStringLiteral("insert into SERV (ID, SERVNAME, COST, HOURS) values (2, 'Балансировка', 512.5, 1)"));
    db.exec(QStringLiteral("insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Шина R15', 4000, 0)"));
    db.exec(QStringLiteral("insert into MAT (ID, MATNAME, COST, QUANTITY) values (2, 'Вентиль', 100, 0)"));
    db.exec(QStringLiteral(
        "insert into EMPLS (ID, EMPLNAME, PERCSERV, PERCMAT) values (1, 'Мастер Кузнецов', 10, 5)"));
    ScriptedAsker asker;
    RecordedMessages messages;

    // The customer and the vehicle.
    {
        QPointer<TCustFM> customers = TfmBase::Create<TCustFM>(nullptr);
        onCard<TComplexFM>(customers->frmCust->actAdd, [](TComplexFM *card) {
            type(field(card, "CUSTNAME"), QStringLiteral("Волков Андрей"));
            card->ClickOK();
        });
        delete customers;
        QPointer<TAutoFM> vehicles = TfmBase::Create<TAutoFM>(nullptr);
        onCard<TDictFM>(vehicles->frmAuto->actAdd, [](TDictFM *card) {
            type(card->findChild<QLineEdit *>(QStringLiteral("REG_TCX")), QStringLiteral("В777ОР"));
            choose(card->findChild<LookupCombo *>(QStringLiteral("IDMARK_LKP_MARK_F_MARKNAME_TCX")),
                   QStringLiteral("Skoda"));
            card->ClickOK();
        });
        delete vehicles;
    }
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.count(QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Волков Андрей'")), 1);
    QCOMPARE(db.count(QStringLiteral("AUTO"), QStringLiteral("REG = 'В777ОР'")), 1);

    // Stock received: eight tyres, twenty valves.
    {
        QPointer<TStoreFM> stock = TfmBase::Create<TStoreFM>(nullptr);
        onCard<TStoreCardFM>(stock->frmStore->actAdd, [](TStoreCardFM *card) {
            choose(field<LookupCombo>(card, "IDOTYPE_LKP_OTYPE_F_OTYPENAME"), QStringLiteral("Приход"));
            const std::pair<int, const char *> deliveries[] = {{1, "8"}, {2, "20"}};
            for (const auto &[material, quantity] : deliveries) {
                pickMaterial(card->frmMaterials->actAdd, material);
                QVERIFY(card->frmMaterials->dataset()->locate(u"SYS_IDMAT", material));
                editCell(card->frmMaterials, card->frmMaterials->dataset()->currentRow(), "QUANTITY",
                         QString::fromLatin1(quantity));
            }
            card->ClickOK();
        });
        delete stock;
    }
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from MAT where ID = 1")).toInt(), 8);
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from MAT where ID = 2")).toInt(), 20);

    // The order: the customer picked, the plate typed, two services and two materials, the
    // master on the services, four of each material; then closed.
    {
        QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);
        onCard<TOrdersCardFM>(orders->frmOrders->actAdd, [&](TOrdersCardFM *card) {
            WhenModal pick([&](QWidget *w) {
                auto *picker = qobject_cast<TCustDialogFM *>(w);
                QVERIFY(picker &&
                        picker->frmCust->dataset()->locate(u"CUSTNAME", QStringLiteral("Волков Андрей")));
                picker->ClickOK();
            });
            emit field<quill::ui::ButtonEdit>(card, "DLG_IDCUST")->ButtonClick();
            QVERIFY(pick.ran());
            type(field(card, "REG"), QStringLiteral("В777ОР"));
            for (int service : {1, 2})
                onCard<TOrdServCardFM>(card->frmOrdServ->actAdd, [&](TOrdServCardFM *line) {
                    QVERIFY(line->frmServices->dataset()->locate(u"ID", service));
                    line->ClickOK();
                });
            QCOMPARE(card->frmOrdServ->Model->rowCount(), 2);
            choose(card->lcbMaster, QStringLiteral("Мастер Кузнецов"));
            card->btnMaster->click();
            onCard<TOrdMatCardFM>(card->frmOrdMat->actAdd, [&](TOrdMatCardFM *picker) {
                TGridFrame *catalogue = picker->frmMaterials;
                QItemSelectionModel *selection = catalogue->GridView->selectionModel();
                selection->clearSelection();
                for (const char *name : {"Шина R15", "Вентиль"}) {
                    const qsizetype row = columnTexts(catalogue, "MATNAME").indexOf(QString::fromUtf8(name));
                    QVERIFY2(row >= 0, name);
                    selection->select(catalogue->Model->index(int(row), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                picker->btnAccept->click();
            });
            QCOMPARE(card->frmOrdMat->Model->rowCount(), 2);
            for (int row : {0, 1})
                editCell(card->frmOrdMat, row, "OCNT", QStringLiteral("4"));
            choose(field<LookupCombo>(card, "IDSTATUS_LKP_OSTATE_F_STATENAME"), QStringLiteral("Закрыт"));
            card->ClickOK();
        });
        delete orders;
    }
    QCOMPARE(messages.texts(), QStringList{});
    // Closed before it is paid: in debt, as the answer to the card's question.
    QCOMPARE(QString(asker.asked().last()).replace(QChar(0xA0), u' '),
             QStringLiteral("Заказ оплачен не полностью (долг 17 912,50). Закрыть его в долг?"));

    // Paid in full in the cash book: the customer's one open order is chosen with its amount.
    const int order = db.scalar(QStringLiteral("select max(ID) from ORDERS")).toInt();
    const double due =
        db.scalar(QStringLiteral("select SUMORDER from ORDERS where ID = %1").arg(order)).toDouble();
    QCOMPARE(due, 1512.5 + 4 * 4000 + 4 * 100); // both services and four of each material
    {
        QPointer<TPaymentFM> cash = TfmBase::Create<TPaymentFM>(nullptr);
        onCard<TPaymentCardFM>(cash->frmPayments->actAdd, [&](TPaymentCardFM *card) {
            choose(card->lookupEditor("IDCUST_LKP_CUST_F_CUSTNAME"), QStringLiteral("Волков Андрей"));
            QCOMPARE(card->lookupEditor("IDOBJ_LKP_OBJECT_F_OBJNAME")->keyValue().toInt(), order);
            choose(card->lookupEditor("NAME_LKP_NAL_F_NAME"), QStringLiteral("Наличный"));
            card->ClickOK();
        });
        QCOMPARE(columnTexts(cash->frmPayments, "SUMM"), QStringList{quill::ui::formatCurrency(due)});
        delete cash;
    }
    QCOMPARE(messages.texts(), QStringList{});

    // The master's share paid out from the debt list.
    {
        QPointer<TSalaryFM> salary = TfmBase::Create<TSalaryFM>(nullptr);
        onCard<TSalaryCardFM>(salary->frmSalary->actAdd, [&](TSalaryCardFM *card) {
            quill::Dataset *debts = card->frmEmpl->dataset();
            QVERIFY(debts->locate(u"IDEMPL_LKP_EMPL_F_EMPLNAME", 1));
            card->ClickOK();
        });
        delete salary;
    }
    QCOMPARE(messages.texts(), QStringList{});

    // What the day left in the database: the order for the customer's vehicle, closed and paid.
    QCOMPARE(db.scalar(QStringLiteral("select C.CUSTNAME || ' ' || A.REG from ORDERS O join CUST C on C.ID = "
                                      "O.IDCUST join AUTO A on A.ID = O.IDAUTO where O.ID = %1")
                           .arg(order))
                 .toString(),
             QStringLiteral("Волков Андрей В777ОР"));
    QCOMPARE(db.count(QStringLiteral("AUTO"), QStringLiteral("REG = 'В777ОР'")), 1);
    QCOMPARE(db.scalar(QStringLiteral("select PAYSTATE from ORDERS where ID = %1").arg(order)).toInt(), 3);
    QCOMPARE(db.scalar(QStringLiteral("select IDSTATUS from ORDERS where ID = %1").arg(order)).toInt(), 6);
    QCOMPARE(db.scalar(QStringLiteral("select sum(SUMM) from PAY where IDOBJECT = %1 and PTYPE = 1 and "
                                      "coalesce(DEL, 0) = 0")
                           .arg(order))
                 .toDouble(),
             due);
    QCOMPARE(db.scalar(QStringLiteral("select SUMPAY from ORDERS where ID = %1").arg(order)).toDouble(), due);
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from MAT where ID = 1")).toInt(), 4);
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from MAT where ID = 2")).toInt(), 16);
    // 10 % of the services' 1512.50 and 5 % of the materials' 16400: the material lines, added
    // after the master was chosen for the order, took him.
    QCOMPARE(db.scalar(QStringLiteral("select SUMM from SALARY where IDEMPL = 1")).toDouble(), 971.25);
    QCOMPARE(db.scalar(QStringLiteral("select SUMM from spSalaryMain('TODAY', 'TODAY') where "
                                      "IDEMPL_LKP_EMPL_F_EMPLNAME = 1"))
                 .toDouble(),
             0.0);

    // The day's papers, as the customer reads them in a word processor: the five documents of
    // the order printed from the order list, each naming the customer, the plate and the sum.
    const QString number =
        db.scalar(QStringLiteral("select NUM from ORDERS where ID = %1").arg(order)).toString();
    // As a Russian paper prints money: "17 912,50 р.", the blanks no-break spaces.
    QString dueText = QString::number(due, 'f', 2).replace(u'.', u',');
    for (qsizetype at = dueText.indexOf(u',') - 3; at > 0; at -= 3)
        dueText.insert(at, QChar(0x00A0));
    dueText += QChar(0x00A0) + QStringLiteral("р.");
    {
        Desktop desktop;
        QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);
        QVERIFY(orders->frmOrders->dataset()->locate(u"ID", order));
        WhenModal choose([](QWidget *w) {
            auto *choice = qobject_cast<TSelectPrintDocFM *>(w);
            QVERIFY(choice);
            for (QCheckBox *box : choice->findChildren<QCheckBox *>())
                box->setChecked(true);
            choice->rbRtf->setChecked(true);
            choice->ClickOK();
        });
        // One message for the five: they are found through it, none is opened by itself.
        QStringList made;
        WhenModal told(
            [&](QWidget *w) {
                auto *box = static_cast<QMessageBox *>(w);
                QCOMPARE(box->icon(), QMessageBox::Information);
                for (const quill::ui::OrderDocumentKind &kind : quill::ui::orderDocumentKinds()) {
                    const QString name = QString::fromUtf16(kind.fileName) + number + QStringLiteral(".rtf");
                    QVERIFY2(box->informativeText().contains(name), qPrintable(box->informativeText()));
                    made.append(DataDM->UserDocFolder + name);
                }
                box->button(QMessageBox::Ok)->click();
            },
            5000, [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; });
        orders->actPrint->trigger();
        QVERIFY(choose.ran());
        QVERIFY(told.ran());
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(desktop.opened, QStringList{});
        QCOMPARE(made.size(), 5);
        for (const QString &path : std::as_const(made)) {
            QString error;
            const QString text = quill::test::documentLines(path, &error).join(u'\n');
            QVERIFY2(error.isEmpty(), qPrintable(error));
            for (const QString &expected :
                 {QStringLiteral("Волков Андрей"), QStringLiteral("В777ОР"), dueText})
                QVERIFY2(text.contains(expected), qPrintable(path + QStringLiteral(": ") + expected));
        }

        // The order list as a spreadsheet: the order's sum a number, kopecks and all.
        Desktop exported;
        orders->frmOrders->miExcelExport->trigger();
        QCOMPARE(exported.opened.size(), 1);
        QList<double> numbers;
        QStringList texts;
        workbookCells(exported.opened.first(), &numbers, &texts);
        QVERIFY2(numbers.contains(due), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(number));
        delete orders;
    }
    QCOMPARE(messages.texts(), QStringList{});

    // The month's order report as the bookkeeper gets it: the order with its sum and its payment.
    {
        Desktop desktop;
        std::unique_ptr<quill::ui::ReportWindow> report(TfmBase::Create<TfmVipZakaz>(nullptr));
        QTest::mouseClick(report->cxButton2, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(desktop.opened, QStringList{report->exportPath()});
        QList<double> numbers;
        QStringList texts;
        workbookCells(report->exportPath(), &numbers, &texts);
        QVERIFY(texts.contains(number));
        QVERIFY2(numbers.count(due) >= 2, qPrintable(texts.join(u'|'))); // the sum and the sum paid
        for (const QString &t : std::as_const(texts))
            QVERIFY2(!t.contains(QStringLiteral("17912")), qPrintable(t)); // no number written as text
    }

    // The day leaves no transaction behind that would hold back the engine's garbage
    // collection: the writer ended with the last save, and nothing older is still active.
    quill::Database &data = db.dm().pFIBDatabaseMain;
    QVERIFY(!data.inTransaction());
    const quill::Database::TransactionCounters c = data.transactionCounters();
    QVERIFY2(c.next - c.oldestActive <= 2,
             qPrintable(QStringLiteral("next %1, oldest active %2").arg(c.next).arg(c.oldestActive)));
}

QUILL_TEST_MAIN(TestWholeDay)
#include "tst_wholeday.moc"
