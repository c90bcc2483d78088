// The shop's requisites with its taxes: the regime and the VAT rates by date in the
// requisites card, and the first start that asks for them until they are saved.

#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uRequisitsFM.h"
#include "uTaxRatesPanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quill::test;
using Scripts = UiDatabase::Scripts;

namespace {

QStringList rowsOf(QTableWidget *table)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        out << cells.join(u" | ");
    }
    return out;
}

// Types a date into the date editor as a person does: its day, month and year sections.
void typeDate(QDateEdit *editor, const QString &text)
{
    editor->setFocus();
    editor->setSelectedSection(QDateTimeEdit::DaySection);
    QString digits = text;
    QTest::keyClicks(editor, digits.remove(u'.'));
    QCOMPARE(editor->date(), QDate::fromString(text, u"dd.MM.yyyy"_s));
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

// A data module of a DEBUG start (its own database, made anew), installed as DataDM.
struct DebugStart
{
    Sandbox sandbox;
    std::unique_ptr<TDataDM> dm;
    TDataDM *previous = DataDM;
    DebugStart()
    {
        TDataDM::Options o;
        o.arguments = QStringList{u"DEBUG"_s};
        o.programFolder = sandbox.filePath(u"program"_s);
        o.dataLocation = sandbox.path();
        o.forcedWrites = false;
        dm = std::make_unique<TDataDM>(o);
        DataDM = dm.get();
    }
    ~DebugStart() { DataDM = previous; }
};

} // namespace

class TestRequisites : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { deleteLeftoverWindows(); }
    void taxRowsAddedAndChanged();
    void taxRowRefusedKeepsTheList();
    void firstStartAsksUntilSaved_data();
    void firstStartAsksUntilSaved();
    void firstStartNotInDebug();
};

// The rows by date; a new one from a date, typed in the editors, and a change of one chosen
// in the list, each saved at once; the regime in force today follows.
void TestRequisites::taxRowsAddedAndChanged()
{
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    quill::Dataset *ds = db.dm().dataset(u"spRequisitsOpen");
    ds->open();
    TRequisitsFM card(ds, u"spCustEdit"_s);
    card.show();
    TTaxRatesPanel *taxes = card.pnlTaxes;
    QCOMPARE(rowsOf(taxes->tvRates),
             (QStringList{u"01.01.1900 | ОСН | 20 %"_s, u"01.01.2026 | ОСН | 22 %"_s}));
    QCOMPARE(taxes->lblCurrent->text(), u"Сейчас: ОСН, НДС: 22 %"_s);
    QVERIFY(!taxes->btnChange->isEnabled());

    // The simplified system without VAT from a date already past: today's regime.
    typeDate(taxes->deFrom, u"01.01.2027"_s);
    chooseByKeys(taxes->cbRegime, u"УСН без НДС"_s);
    QVERIFY(!taxes->seRate->isEnabled());
    QTest::mouseClick(taxes->btnAdd, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(rowsOf(taxes->tvRates), (QStringList{u"01.01.1900 | ОСН | 20 %"_s, u"01.01.2026 | ОСН | 22 %"_s,
                                                  u"01.01.2027 | УСН без НДС | Без НДС"_s}));
    QCOMPARE(taxes->lblCurrent->text(), u"Сейчас: УСН без НДС, НДС: Без НДС"_s);
    QCOMPARE(db.count(u"TAXRATES"_s, u"FROM_DATE = '01.01.2027' and REGIME = 'УСН' and RATE is null"_s), 1);

    // The general rate of 2026 changed: the row chosen in the list takes the editors' values.
    taxes->tvRates->setFocus();
    QTest::mouseClick(taxes->tvRates->viewport(), Qt::LeftButton, {},
                      taxes->tvRates->visualItemRect(taxes->tvRates->item(1, 0)).center());
    QCOMPARE(taxes->deFrom->date(), QDate(2026, 1, 1));
    QCOMPARE(taxes->cbRegime->currentText(), u"ОСН"_s);
    QVERIFY(taxes->btnChange->isEnabled());
    taxes->seRate->setFocus();
    taxes->seRate->selectAll();
    QTest::keyClicks(taxes->seRate, u"25"_s);
    QTest::mouseClick(taxes->btnChange, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(rowsOf(taxes->tvRates).value(1), u"01.01.2026 | ОСН | 25 %"_s);
    QCOMPARE(db.scalar(u"select RATE from TAXRATES where FROM_DATE = '01.01.2026'"_s).toDouble(), 25.0);

    // The simplified system at 5 % for the next year.
    typeDate(taxes->deFrom, u"01.01.2028"_s);
    chooseByKeys(taxes->cbRegime, u"УСН 5 %"_s);
    QTest::mouseClick(taxes->btnAdd, Qt::LeftButton);
    QCOMPARE(rowsOf(taxes->tvRates).value(3), u"01.01.2028 | УСН 5 % | 5 %"_s);
    card.ClickCancel();
    ds->close();
}

// A second row from a date already in the list is refused with the reason; the list stays.
void TestRequisites::taxRowRefusedKeepsTheList()
{
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    quill::Dataset *ds = db.dm().dataset(u"spRequisitsOpen");
    ds->open();
    TRequisitsFM card(ds, u"spCustEdit"_s);
    card.show();
    TTaxRatesPanel *taxes = card.pnlTaxes;
    typeDate(taxes->deFrom, u"01.01.2026"_s);
    chooseByKeys(taxes->cbRegime, u"УСН 7 %"_s);
    QTest::mouseClick(taxes->btnAdd, Qt::LeftButton);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().value(0).contains(u"С этой даты уже действует другая строка налогов"_s),
             qPrintable(messages.texts().value(0)));
    QCOMPARE(rowsOf(taxes->tvRates),
             (QStringList{u"01.01.1900 | ОСН | 20 %"_s, u"01.01.2026 | ОСН | 22 %"_s}));
    QCOMPARE(db.count(u"TAXRATES"_s), 2);
    card.ClickCancel();
    ds->close();
}

void TestRequisites::firstStartAsksUntilSaved_data()
{
    QTest::addColumn<QString>("before"); // "": a new shop; "window": saved in the requisites window
    QTest::addColumn<bool>("save");      // the first start's card saved, else "Позже"
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("later-asks-again") << QString() << false << true;
    QTest::newRow("saved-asks-no-more") << QString() << true << false;
    QTest::newRow("saved-in-the-window-before") << u"window"_s << false << false;
}

// Before any window, the card over the requisites and the taxes, with "Позже"; the next start
// asks again until one of the two cards was saved.
void TestRequisites::firstStartAsksUntilSaved()
{
    QFETCH(QString, before);
    QFETCH(bool, save);
    QFETCH(bool, askedAgain);
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    if (before == u"window") {
        WhenModal ok([](QWidget *modal) { qobject_cast<TfmDialog *>(modal)->ClickOK(); });
        QVERIFY(TRequisitsFM::ShowModal());
        QVERIFY(ok.ran());
    }

    QString title, later, lead;
    bool taxesShown = false;
    WhenModal answer([&](QWidget *modal) {
        auto *card = qobject_cast<TRequisitsFM *>(modal);
        QVERIFY(card);
        title = card->windowTitle();
        later = card->AdvGlowButton2->text();
        lead = card->lblFirstStart->isVisible() ? card->lblFirstStart->text() : QString();
        taxesShown = card->pnlTaxes->isVisible() && card->pnlTaxes->tvRates->rowCount() == 2;
        if (save) {
            auto *inn = card->findChild<QLineEdit *>(u"INN_TCX"_s);
            QVERIFY(inn);
            inn->setFocus();
            inn->selectAll();
            QTest::keyClicks(inn, u"6901000001"_s);
            card->ClickOK();
        } else {
            card->ClickCancel();
        }
    });
    const bool asked = TRequisitsFM::AskAtFirstStart();
    QCOMPARE(asked, before.isEmpty());
    QCOMPARE(answer.ran(), asked);
    if (asked) {
        QCOMPARE(title, u"Реквизиты организации"_s);
        QCOMPARE(later, u"Позже"_s);
        QVERIFY(lead.startsWith(u"Укажите реквизиты мастерской и систему налогообложения"_s));
        QVERIFY(taxesShown);
        QCOMPARE(db.scalar(u"select INN from CUST where ID = 1"_s).toString(),
                 save ? u"6901000001"_s : u"ИНН"_s);
    }
    QCOMPARE(messages.texts(), QStringList());

    // The next start.
    WhenModal later2([](QWidget *modal) { qobject_cast<TfmDialog *>(modal)->ClickCancel(); }, 1000);
    QCOMPARE(TRequisitsFM::AskAtFirstStart(), askedAgain);
    QCOMPARE(later2.ran(), askedAgain);
}

// A DEBUG start's database is new at every start: it never asks.
void TestRequisites::firstStartNotInDebug()
{
    DebugStart debug;
    QVERIFY(debug.dm->isConnected());
    QVERIFY(debug.dm->isDebugMode());
    WhenModal shown([](QWidget *modal) { qobject_cast<TfmDialog *>(modal)->ClickCancel(); }, 1000);
    QVERIFY(!TRequisitsFM::AskAtFirstStart());
    QVERIFY(!shown.ran());
}

QUILL_TEST_MAIN(TestRequisites)
#include "tst_requisites.moc"
