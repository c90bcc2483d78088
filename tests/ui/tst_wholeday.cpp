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
#include "uRequisitsFM.h"
#include "uSalaryCardFM.h"
#include "uSalaryFM.h"
#include "uSelectPrintDocFM.h"
#include "uStoreCardFM.h"
#include "uStoreFM.h"
#include "uTaxRatesPanel.h"

#include "Money.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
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

namespace {

// Types a date into a date editor as a person does: its day, month and year sections.
void typeDate(QDateTimeEdit *editor, const QDate &date)
{
    QVERIFY(editor);
    editor->setFocus();
    editor->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(editor, date.toString(QStringLiteral("ddMMyyyy")));
    QCOMPARE(editor->date(), date);
}

// Chooses the entry of a combo box by the arrow keys.
void chooseByKeys(QComboBox *box, const QString &entry)
{
    box->setFocus();
    const int wanted = box->findText(entry);
    QVERIFY2(wanted >= 0, qPrintable(entry));
    while (box->currentIndex() < wanted)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > wanted)
        QTest::keyClick(box, Qt::Key_Up);
}

// Money as a Russian paper prints it, the blanks plain: "18 522,88".
QString amount(double roubles)
{
    QString text = QString::number(quill::roundMoney(roubles), 'f', 2).replace(u'.', u',');
    for (qsizetype at = text.indexOf(u',') - 3; at > (text.startsWith(u'-') ? 1 : 0); at -= 3)
        text.insert(at, u' ');
    return text;
}

// A rate as the papers print it: "22%".
QString rateText(const QVariant &rate)
{
    return QLocale(QLocale::Russian).toString(rate.toDouble(), 'g', QLocale::FloatingPointShortest) +
           QStringLiteral("%");
}

// What a PDF reads: its text as pdftotext lays it out, each page's lines as on the page, the
// no-break spaces plain.
QStringList pdfLines(const QString &pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {QStringLiteral("pdftotext not found (poppler-utils)")};
    QProcess read;
    read.start(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                           QStringLiteral("-")});
    if (!read.waitForFinished(60000) || read.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + QString::fromUtf8(read.readAllStandardError())};
    QStringList lines =
        QString::fromUtf8(read.readAllStandardOutput()).replace(QChar(0x00A0), u' ').split(u'\n');
    for (QString &l : lines)
        l = l.simplified();
    lines.removeAll(QString());
    return lines;
}

// A line of the day's order, priced as the catalogue prices it, VAT included.
struct Sale
{
    const char *name;
    bool service;
    int id;
    double price; // of one unit
    double quantity;
    double discount; // percent
    const char *unit;
    double amount() const { return quill::roundMoney(price * quantity); }
    double sum() const { return quill::roundMoney(price * quantity * (1 - discount / 100)); }
    double vat(const QVariant &rate) const
    {
        return rate.isNull() ? 0.0 : quill::roundMoney(sum() * rate.toDouble() / (100 + rate.toDouble()));
    }
};

// Both services by the master, the balancing with 3 % off; four tyres with 5 % off, four
// valves, a litre and a half of oil.
const Sale kSales[] = {
    {"Шиномонтаж", true, 1, 1000, 1, 0, ""},       {"Балансировка", true, 2, 512.5, 1, 3, ""},
    {"Шина R15", false, 1, 4000, 4, 5, "шт"},      {"Вентиль", false, 2, 100, 4, 0, "шт"},
    {"Масло 5W-30", false, 3, 950.5, 1.5, 0, "л"},
};

} // namespace

class TestWholeDay : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void aDayAtTheShop_data();
    void aDayAtTheShop();
};

void TestWholeDay::aDayAtTheShop_data()
{
    QTest::addColumn<QString>("regime");   // the tax row added from 1 January; empty: the seed's rows
    QTest::addColumn<QDate>("orderDate");  // typed into the order card; null: today, as it opens
    QTest::addColumn<QVariant>("rate");    // the VAT rate of the order's lines; null: without VAT
    QTest::addColumn<QString>("current");  // what the tax panel says is in force today
    QTest::addColumn<QString>("vatWords"); // the order's VAT in words; empty without VAT

    QTest::newRow("ОСН 22 %") << QString() << QDate() << QVariant(22.0)
                              << QStringLiteral("Сейчас: ОСН, НДС: 22 %")
                              << QStringLiteral("Три тысячи триста сорок руб. 19 коп.");
    // The general system's order of December 2025, paid today: the rate of the order's date.
    QTest::newRow("ОСН 20 %") << QString() << QDate(2025, 12, 15) << QVariant(20.0)
                              << QStringLiteral("Сейчас: ОСН, НДС: 22 %")
                              << QStringLiteral("Три тысячи восемьдесят семь руб. 16 коп.");
    QTest::newRow("УСН без НДС") << QStringLiteral("УСН без НДС") << QDate() << QVariant()
                                 << QStringLiteral("Сейчас: УСН без НДС, НДС: Без НДС") << QString();
    QTest::newRow("УСН 5 %") << QStringLiteral("УСН 5 %") << QDate() << QVariant(5.0)
                             << QStringLiteral("Сейчас: УСН 5 %, НДС: 5 %")
                             << QStringLiteral("Восемьсот восемьдесят два руб. 04 коп.");
}

// One day of the shop through its windows under a tax regime: the administrator sets the
// requisites and the regime; a new customer and vehicle, tyres, valves and oil received, an
// order for two services and three materials served by one master, with discounts, closed in
// debt, paid in full in the cash book, the master's share paid out; the order's five papers
// printed to PDF read as a bookkeeper checks them, and so does the cash receipt order.
void TestWholeDay::aDayAtTheShop()
{
    QFETCH(QString, regime);
    QFETCH(QDate, orderDate);
    QFETCH(QVariant, rate);
    QFETCH(QString, current);
    QFETCH(QString, vatWords);
    const bool withVat = !rate.isNull();
    const QDate today = QDate::currentDate();

    UiDatabase db(UiDatabase::Scripts::Carried);
    quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR));
    // The shop's catalogue: two services, three materials with no stock, one master who earns
    // 10 % of services and 5 % of materials.
    db.exec(QStringLiteral("insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Шиномонтаж', 1000, 1)"));
    db.exec(
        QStringLiteral("insert into SERV (ID, SERVNAME, COST, HOURS) values (2, 'Балансировка', 512.5, 1)"));
    db.exec(QStringLiteral("insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Шина R15', 4000, 0)"));
    db.exec(QStringLiteral("insert into MAT (ID, MATNAME, COST, QUANTITY) values (2, 'Вентиль', 100, 0)"));
    db.exec(QStringLiteral(
        "insert into MAT (ID, MATNAME, COST, QUANTITY, UNIT) values (3, 'Масло 5W-30', 950.5, 0, 'л')"));
    db.exec(QStringLiteral(
        "insert into EMPLS (ID, EMPLNAME, PERCSERV, PERCMAT) values (1, 'Мастер Кузнецов', 10, 5)"));
    ScriptedAsker asker;
    RecordedMessages messages;

    // Before the day: the administrator fills in the shop's requisites and, for a shop on the
    // simplified system, its regime from the first of January.
    {
        bool ran = false;
        WhenModal card([&](QWidget *w) {
            auto *requisites = qobject_cast<TRequisitsFM *>(w);
            QVERIFY(requisites);
            const std::pair<const char *, const char *> fields[] = {
                {"CUSTNAME", "ООО «Квилл Авто»"},
                {"FULL_NAME", "Общество с ограниченной ответственностью «Квилл Авто»"},
                {"ADDRESS", "г. Тверь, ул. Моторная, д. 5"},
                {"PHONES", "+7 4822 55-01-02"},
                {"INN", "6901234567"},
                {"KPP", "690101001"},
                {"BIK", "042809679"},
                {"BANK", "Тверское отделение № 8607 ПАО Сбербанк"},
                {"PAY_ACC", "40702810963000012345"},
                {"CORR_ACC", "30101810700000000679"},
                {"GEN_DIR", "Соколов И. П."},
                {"GLAV_BUH", "Белова Н. А."},
            };
            for (const auto &[column, value] : fields)
                type(requisites->findChild<QLineEdit *>(QString::fromLatin1(column) + QStringLiteral("_TCX")),
                     QString::fromUtf8(value));
            TTaxRatesPanel *taxes = requisites->pnlTaxes;
            if (!regime.isEmpty()) {
                typeDate(taxes->deFrom, QDate(today.year(), 1, 1));
                chooseByKeys(taxes->cbRegime, regime);
                QTest::mouseClick(taxes->btnAdd, Qt::LeftButton);
            }
            QCOMPARE(taxes->lblCurrent->text(), current);
            requisites->ClickOK();
            ran = true;
        });
        QVERIFY(TRequisitsFM::ShowModal());
        QVERIFY(ran);
    }
    QCOMPARE(messages.texts(), QStringList{});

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

    // Stock received: eight tyres, twenty valves, five litres of oil.
    {
        QPointer<TStoreFM> stock = TfmBase::Create<TStoreFM>(nullptr);
        onCard<TStoreCardFM>(stock->frmStore->actAdd, [](TStoreCardFM *card) {
            choose(field<LookupCombo>(card, "IDOTYPE_LKP_OTYPE_F_OTYPENAME"), QStringLiteral("Приход"));
            const std::pair<int, const char *> deliveries[] = {{1, "8"}, {2, "20"}, {3, "5"}};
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
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from MAT where ID = 3")).toInt(), 5);

    // What the order comes to: the lines' sums after their discounts, VAT included.
    double due = 0, beforeDiscount = 0, vatTotal = 0, earned = 0;
    for (const Sale &s : kSales) {
        due += s.sum();
        beforeDiscount += s.amount();
        vatTotal += s.vat(rate);
        earned += quill::roundMoney(s.sum() * (s.service ? 10 : 5) / 100.0);
    }
    due = quill::roundMoney(due);
    vatTotal = quill::roundMoney(vatTotal);
    earned = quill::roundMoney(earned);
    QCOMPARE(amount(due), QStringLiteral("18 522,88"));

    // The order: the customer picked, the plate typed (the date too, for an order of another
    // day), two services and three materials, the master on the services, the quantities and
    // the discounts typed into the lines; then closed.
    {
        QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);
        onCard<TOrdersCardFM>(orders->frmOrders->actAdd, [&](TOrdersCardFM *card) {
            if (orderDate.isValid())
                typeDate(field<QDateTimeEdit>(card, "CREATE_DATE"), orderDate);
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
                for (const Sale &s : kSales) {
                    if (s.service)
                        continue;
                    const qsizetype row =
                        columnTexts(catalogue, "MATNAME").indexOf(QString::fromUtf8(s.name));
                    QVERIFY2(row >= 0, s.name);
                    selection->select(catalogue->Model->index(int(row), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                picker->btnAccept->click();
            });
            QCOMPARE(card->frmOrdMat->Model->rowCount(), 3);
            for (const Sale &s : kSales) {
                TGridFrame *lines = s.service ? card->frmOrdServ : card->frmOrdMat;
                QVERIFY2(lines->dataset()->locate(
                             s.service ? u"IDSERV_LKP_SERV_F_SERVNAME" : u"IDMAT_LKP_MAT_F_MATNAME", s.id),
                         s.name);
                const int row = lines->dataset()->currentRow();
                if (!s.service)
                    editCell(
                        lines, row, "OCNT",
                        QLocale(QLocale::Russian).toString(s.quantity, 'g', QLocale::FloatingPointShortest));
                if (s.discount != 0)
                    editCell(lines, row, "DISCOUNT", QString::number(s.discount));
            }
            choose(field<LookupCombo>(card, "IDSTATUS_LKP_OSTATE_F_STATENAME"), QStringLiteral("Закрыт"));
            card->ClickOK();
        });
        delete orders;
    }
    QCOMPARE(messages.texts(), QStringList{});
    // Closed before it is paid: in debt, as the answer to the card's question.
    QCOMPARE(QString(asker.asked().last()).replace(QChar(0xA0), u' '),
             QStringLiteral("Заказ оплачен не полностью (долг %1). Закрыть его в долг?").arg(amount(due)));

    const int order = db.scalar(QStringLiteral("select max(ID) from ORDERS")).toInt();
    QCOMPARE(db.scalar(QStringLiteral("select SUMORDER from ORDERS where ID = %1").arg(order)).toDouble(),
             due);
    QCOMPARE(
        db.scalar(QStringLiteral("select cast(CREATE_DATE as date) from ORDERS where ID = %1").arg(order))
            .toDate(),
        orderDate.isValid() ? orderDate : today);
    // Every line carries the rate of the order's date.
    const QString rated =
        withVat ? QStringLiteral("NDS = %1").arg(rate.toDouble()) : QStringLiteral("NDS is null");
    QCOMPARE(db.count(QStringLiteral("ORDSERV"), QStringLiteral("IDORDER = %1 and %2").arg(order).arg(rated)),
             2);
    QCOMPARE(db.count(QStringLiteral("ORDMAT"), QStringLiteral("IDORDER = %1 and %2").arg(order).arg(rated)),
             3);

    // Paid in full in the cash book: the customer's one open order is chosen with its amount.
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
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from MAT where ID = 3")).toDouble(), 3.5);
    // 10 % of the services and 5 % of the materials after their discounts: the material lines,
    // added after the master was chosen for the order, took him.
    QCOMPARE(db.scalar(QStringLiteral("select SUMM from SALARY where IDEMPL = 1")).toDouble(), earned);
    QCOMPARE(db.scalar(QStringLiteral("select SUMM from spSalaryMain('TODAY', 'TODAY') where "
                                      "IDEMPL_LKP_EMPL_F_EMPLNAME = 1"))
                 .toDouble(),
             0.0);

    // The day's papers: the five documents of the order printed from the order list as RTF and
    // PDF in one run, each PDF read back as a bookkeeper reads it.
    const QString number =
        db.scalar(QStringLiteral("select NUM from ORDERS where ID = %1").arg(order)).toString();
    QStringList made;                   // the kinds printed
    QHash<QString, QStringList> papers; // kind → the PDF's lines
    {
        Desktop desktop;
        QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);
        // An order of an earlier day is found by typing its day as the start of the period.
        if (orderDate.isValid()) {
            orders->showNormal();
            typeDate(orders->deUp, orderDate);
        }
        QTRY_VERIFY(orders->frmOrders->dataset()->locate(u"ID", order));
        WhenModal choose([&](QWidget *w) {
            auto *choice = qobject_cast<TSelectPrintDocFM *>(w);
            QVERIFY(choice);
            // Without VAT there is no VAT invoice to tick: its box is gone, the reason stands.
            QCOMPARE(choice->cbSchetFact->isVisible(), withVat);
            QCOMPARE(choice->lblNoVatInvoice->isVisible(), !withVat);
            if (!withVat)
                QCOMPARE(choice->lblNoVatInvoice->text(),
                         QStringLiteral("Счет-фактура не выставляется: заказ без НДС (упрощённая система "
                                        "налогообложения)."));
            for (QCheckBox *box :
                 {choice->cbZakaz, choice->cbZakazNar, choice->cbSchet, choice->cbSchetFact, choice->cbAct})
                if (box->isVisible() && !box->isChecked())
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QVERIFY(choice->rbPdf->isEnabled());
            QTest::mouseClick(choice->rbPdf, Qt::LeftButton, {}, QPoint(8, choice->rbPdf->height() / 2));
            QVERIFY(choice->rbPdf->isChecked());
            choice->ClickOK();
        });
        WhenModal told(
            [&](QWidget *w) {
                auto *box = static_cast<QMessageBox *>(w);
                QVERIFY2(box->icon() == QMessageBox::Information, qPrintable(box->informativeText()));
                for (const quill::ui::OrderDocumentKind &kind : quill::ui::orderDocumentKinds()) {
                    const QString name = QString::fromUtf16(kind.fileName) + number;
                    if (!withVat && kind.layout == quill::ui::OrderDocumentKind::Layout::VatInvoice) {
                        QVERIFY2(!box->informativeText().contains(name), qPrintable(box->informativeText()));
                        continue;
                    }
                    QVERIFY2(box->informativeText().contains(name + QStringLiteral(".rtf, ") + name +
                                                             QStringLiteral(".pdf")),
                             qPrintable(box->informativeText()));
                    made.append(QString::fromUtf16(kind.fileName));
                }
                box->button(QMessageBox::Ok)->click();
            },
            240000, [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; });
        orders->actPrint->trigger();
        QVERIFY(choose.ran());
        QVERIFY(told.ran());
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(desktop.opened, QStringList{});
        QCOMPARE(made.size(), withVat ? 5 : 4);
        const QString keep = qEnvironmentVariable("QUILL_KEEP_DOCS");
        for (const QString &kind : std::as_const(made)) {
            const QString pdf = DataDM->UserDocFolder + kind + number + QStringLiteral(".pdf");
            papers.insert(kind, pdfLines(pdf));
            // QUILL_KEEP_DOCS=folder keeps the papers there, one folder per regime, to look at.
            if (!keep.isEmpty()) {
                const QString folder = QDir(keep).filePath(QString::fromUtf8(QTest::currentDataTag()));
                QDir().mkpath(folder);
                QFile::remove(QDir(folder).filePath(kind + QStringLiteral(".pdf")));
                QFile::copy(pdf, QDir(folder).filePath(kind + QStringLiteral(".pdf")));
                QFile dump(QDir(folder).filePath(kind + QStringLiteral(".txt")));
                if (dump.open(QIODevice::WriteOnly))
                    dump.write(papers.value(kind).join(u'\n').toUtf8());
            }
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
    // The papers as a bookkeeper checks them, to the kopeck: each line's figures after its
    // discount, the totals before and after the discount, the VAT of the order's date per line
    // and in all ("Без НДС" in its places when none applies), the VAT invoice's value without
    // tax and the tax adding up to the value with it, the amounts in words.
    const QString r = QStringLiteral(" р.");
    const QString dueWords = QStringLiteral("Восемнадцать тысяч пятьсот двадцать два руб. 88 коп.");
    const QString vatLine =
        QStringLiteral("В том числе НДС: ") + (withVat ? amount(vatTotal) + r : QStringLiteral("Без НДС"));
    double withoutVatTotal = 0;
    for (const QString &kind : std::as_const(made)) {
        const QStringList &lines = papers.value(kind);
        const auto has = [&](const QString &line) {
            QVERIFY2(lines.contains(line), qPrintable(kind + QStringLiteral(": «") + line +
                                                      QStringLiteral("» not in\n") + lines.join(u'\n')));
        };
        int n = 0;
        for (const Sale &s : kSales) {
            const QString quantity =
                QLocale(QLocale::Russian).toString(s.quantity, 'g', QLocale::FloatingPointShortest);
            const QString counted = s.service ? quantity : quantity + u' ' + QString::fromUtf8(s.unit);
            const QString discount =
                s.discount != 0
                    ? QStringLiteral(" %1% %2").arg(s.discount).arg(amount(s.amount() - s.sum()) + r)
                    : QString();
            QString row = QString::number(++n) + u' ' + QString::fromUtf8(s.name) + u' ';
            if (kind == u"zakaz")
                row += counted + u' ' + amount(s.price) + r + discount + u' ' + amount(s.sum()) + r;
            else if (kind == u"zakaz-nar" || kind == u"act")
                row += QStringLiteral("Мастер Кузнецов ") + counted + u' ' + amount(s.price) + r + discount +
                       u' ' + amount(s.sum()) + r;
            else if (kind == u"schet")
                row +=
                    counted + u' ' + amount(s.price) + r + u' ' + amount(s.amount()) + r + discount + u' ' +
                    (withVat ? rateText(rate) + u' ' + amount(s.vat(rate)) + r : QStringLiteral("Без НДС")) +
                    u' ' + amount(s.sum()) + r;
            else { // the VAT invoice: plain amounts, the unit a column of its own, the discount under
                const double without = s.sum() - s.vat(rate);
                withoutVatTotal += without;
                row += (s.service ? QString() : QString::fromUtf8(s.unit) + u' ') + quantity + u' ' +
                       amount(s.price) + u' ' + amount(without) + QStringLiteral(" без акциза ") +
                       rateText(rate) + u' ' + amount(s.vat(rate)) + u' ' + amount(s.sum());
                if (s.discount != 0)
                    has(amount(s.amount() - s.sum()));
            }
            has(row);
        }
        has(QStringLiteral("Сумма без скидки: ") + amount(beforeDiscount) + r);
        has(QStringLiteral("Скидка: ") + amount(beforeDiscount - due) + r);
        if (kind == u"zakaz") {
            has(QStringLiteral("Итого к оплате: ") + amount(due) + r);
            has(QStringLiteral("Всего наименований 5, на сумму: ") + dueWords);
        } else if (kind == u"zakaz-nar" || kind == u"act") {
            has(vatLine);
            has((kind == u"act" ? QStringLiteral("Итого: ") : QStringLiteral("Итого по заказ-наряду: ")) +
                amount(due) + r);
            has(QStringLiteral("Всего ") +
                (kind == u"act" ? QStringLiteral("оказано услуг и отпущено материалов на сумму: ")
                                : QStringLiteral("наименований 5, на сумму: ")) +
                dueWords);
        } else if (kind == u"schet") {
            has(vatLine);
            has(QStringLiteral("Всего к оплате: ") + amount(due) + r);
            has(QStringLiteral("Всего наименований 5, на сумму ") + amount(due) + r);
            has(dueWords);
            has(QStringLiteral("В том числе НДС: ") + (withVat ? vatWords : QStringLiteral("Без НДС")));
        } else {
            QCOMPARE(amount(withoutVatTotal + vatTotal), amount(due));
            has(QStringLiteral("Всего к оплате ") + amount(withoutVatTotal) + QStringLiteral(" X ") +
                amount(vatTotal) + u' ' + amount(due));
            has(QStringLiteral("Сумма налога прописью: ") + vatWords);
            // The legal address not typed in: the shop's address, not the seed's placeholder.
            has(QStringLiteral("Адрес: г. Тверь, ул. Моторная, д. 5"));
            has(QStringLiteral("Всего к оплате прописью: ") + dueWords);
        }
        // The only percentages printed are the discounts' and the rate of the order's date.
        static const QRegularExpression percentage(QStringLiteral("(\\d+)%"));
        for (const QString &line : lines)
            for (const QRegularExpressionMatch &m : percentage.globalMatch(line))
                QVERIFY2(m.captured() == u"3%" || m.captured() == u"5%" ||
                             (withVat && m.captured() == rateText(rate)),
                         qPrintable(kind + QStringLiteral(": ") + line));
    }

    // The cash book of the day: nothing at its start, the payment taken, the master's share
    // paid out; the receipt order of the payment in figures and in words.
    {
        Desktop desktop;
        QPointer<TPaymentFM> cash = TfmBase::Create<TPaymentFM>(nullptr);
        cash->showNormal();
        for (QDateTimeEdit *edit : {cash->deTo, cash->deUp})
            typeDate(edit, today);
        const auto figures = [&] {
            return QStringList{cash->lblStartBalance->text(), cash->lblTakings->text(),
                               cash->lblPayouts->text(), cash->lblEndBalance->text()}
                .replaceInStrings(QChar(0x00a0), QStringLiteral(" "));
        };
        QTRY_COMPARE(figures(), (QStringList{amount(0), amount(due), amount(earned), amount(due - earned)}));
        QVERIFY(cash->frmPayments->dataset()->locate(u"SUMM", due));
        cash->actPrintOrder->trigger();
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(desktop.opened.size(), 1);
        QString error;
        QStringList receipt = quill::test::documentLines(desktop.opened.first(), &error);
        receipt.replaceInStrings(QChar(0x00a0), QStringLiteral(" "));
        for (QString &line : receipt)
            line = line.simplified();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &line :
             {amount(due), dueWords, QStringLiteral("Сумма ") + amount(due) + QStringLiteral(" руб. коп."),
              QStringLiteral("Волков Андрей")})
            QVERIFY2(receipt.contains(line),
                     qPrintable(line + QStringLiteral("\n--- in ---\n") + receipt.join(u'\n')));
        delete cash;
    }
    QCOMPARE(messages.texts(), QStringList{});

    // The month's order report as the bookkeeper gets it: the order with its sum and its payment.
    {
        Desktop desktop;
        std::unique_ptr<quill::ui::ReportWindow> report(TfmBase::Create<TfmVipZakaz>(nullptr));
        if (orderDate.isValid()) {
            report->showNormal();
            typeDate(report->edDateStart, orderDate);
            QTest::mouseClick(report->cxButton1, Qt::LeftButton); // "Обновить"
        }
        QTest::mouseClick(report->cxButton2, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(desktop.opened, QStringList{report->exportPath()});
        QList<double> numbers;
        QStringList texts;
        workbookCells(report->exportPath(), &numbers, &texts);
        QVERIFY(texts.contains(number));
        QVERIFY2(numbers.count(due) >= 2, qPrintable(texts.join(u'|'))); // the sum and the sum paid
        for (const QString &t : std::as_const(texts))
            QVERIFY2(!t.contains(QStringLiteral("18522")), qPrintable(t)); // no number written as text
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
