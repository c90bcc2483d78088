/*
 * Types bad input into the cards of three list windows and checks that each refusal shows its
 * message, leaves the card open with the input and changes nothing in the two tables. A data row
 * names the window, the editor, the text and whether OK is pressed, so refusals made while typing
 * and refusals made on OK share one test body. The card is modal: its handler is set up before the
 * edit action is triggered, does the typing and the checks, and cancels the card so that the
 * action can return. The stored rows are then compared with a snapshot taken beforehand.
 */
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uDictForm.h"
#include "uDiscountFM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uOperationTypeFM.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// The operation types over a list whose name column is wider than the Edit procedure takes:
// the editor lets a long name through, and the database refuses it.
class WideOperationTypeFM : public TfmBase
{
public:
    // Reads the database through DataDM while its members are built, so DataDM must be set up
    // before the window is created.
    WideOperationTypeFM()
        : TfmBase(nullptr),
          list(DataDM->pFIBDatabaseMain, QStringLiteral("spOTypeOpen"),
               QStringLiteral("select ID, cast(OTYPENAME as varchar(300)) as OTYPENAME from spOTypeOpen"))
    {
        setObjectName(QStringLiteral("OperationTypeFM"));
        frame = new TGridFrame(pnlMain);
        frame->setObjectName(QStringLiteral("frmOperationType"));
        frame->setDataset(&list);
        frame->ProcName = QStringLiteral("spOType");
        // The lambda holds this and reads the frame and its view when it is called, not now, so it
        // must not be called once the window is gone.
        frame->CreateDictFM = [this] {
            frame->DictFM = new TDictFM(frame->GridView, QStringLiteral("spOTypeEdit"), frame->objectName());
        };
        frame->EditCaption = QStringLiteral("Редактировать складскую операцию");
    }
    // The frame points at list, a member. A destructor's body runs before the members are
    // destroyed, so the frame goes first; left to its parent widget, it would outlive the dataset
    // it uses.
    ~WideOperationTypeFM() override { delete frame; }
    quill::Dataset list;
    TGridFrame *frame = nullptr;
};

// Longer than the 128 characters the message allows and shorter than the 300 of the wide column,
// so one text serves both length rows.
const QString kLong = QString(200, QChar(0x044F)); // "я" × 200
const QString kNameCaption = QStringLiteral("Наименование операции");

// Everything the two lists store, to show that a refusal stored nothing.
QString stored(UiDatabase &db)
{
    // A null joined with || makes the whole text null, and list() skips nulls, so without coalesce
    // a row with an empty column would drop out of the comparison.
    return db.scalar(QStringLiteral("select list(ID || ':' || coalesce(OTYPENAME, '-'), ';') from OTYPE"))
               .toString() +
           u'/' +
           db.scalar(QStringLiteral(
                         "select list(ID || ':' || coalesce(DFROM, '-') || ':' || coalesce(DTO, '-') || "
                         "':' || coalesce(DVALUE, '-'), ';') from DISCOUNTS"))
               .toString();
}

} // namespace

class TestInputRules : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row, so a window left behind by a failed check does not reach the next
    // one.
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void refusals_data();
    void refusals();
};

void TestInputRules::refusals_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<QString>("kept"); // what the editor holds afterwards
    QTest::addColumn<QString>("message");

    const QString tooLong = QStringLiteral("Поле «%1»: не более 128 символов").arg(kNameCaption);
    // The first 128 letters are taken and the other 72 refused as they are typed, hence no OK and
    // a shortened text in the editor.
    QTest::newRow("too-long-typed") << "operation-types"
                                    << "OTYPENAME_TCX" << kLong << false << kLong.left(128) << tooLong;
    // All 200 letters fit the wide column, so the editor keeps them and the refusal comes with OK.
    QTest::newRow("too-long-for-the-database") << "wide-operation-types"
                                               << "OTYPENAME_TCX" << kLong << true << kLong << tooLong;
    QTest::newRow("empty-name") << "operation-types"
                                << "OTYPENAME_TCX" << QString() << true << QString()
                                << QStringLiteral("Поле «%1»: не может быть пустым").arg(kNameCaption);
    QTest::newRow("letters-in-a-number")
        << "discounts"
        << "DFROM_TCX" << QStringLiteral("12аб") << false << QStringLiteral("12")
        << QStringLiteral(
               "Поле «Сумма покупок от»: только число: цифры, одна запятая или точка и не более двух "
               "знаков после неё, знак минус впереди");
    // The digits pass as a number while typed; the range is checked on OK. The groups in the
    // message are parted by no-break spaces, which the comparison needs exactly.
    QTest::newRow("number-beyond-its-type")
        << "discounts"
        << "DTO_TCX" << QStringLiteral("99999999999999999999999") << true
        << QStringLiteral("99999999999999999999999")
        << QStringLiteral(
               "Поле «Сумма покупок до»: допустимы значения от -9\u00A0999\u00A0999\u00A0999\u00A0999,99 "
               "до 9\u00A0999\u00A0999\u00A0999\u00A0999,99");
    QTest::newRow("percent-over-100")
        << "discounts"
        << "DVALUE_TCX" << QStringLiteral("250") << true << QStringLiteral("250")
        << QStringLiteral("Поле «Размер скидки, %»: допустимы значения от 0 до 100");
    // Only the lower bound is typed. The upper one is what the edited row already holds, so that
    // row needs a DTO below 20000.
    QTest::newRow("range-bounds-reversed")
        << "discounts"
        << "DFROM_TCX" << QStringLiteral("20000") << true << QStringLiteral("20000")
        << QStringLiteral("Поле «Сумма покупок от» не может быть больше поля «Сумма покупок до»");
}

// A refused input: its Russian message naming the field, the card still open with the
// input, nothing stored.
void TestInputRules::refusals()
{
    QFETCH(QString, window);
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(bool, pressOk);
    QFETCH(QString, kept);
    QFETCH(QString, message);

    UiDatabase db(UiDatabase::Scripts::Carried);
    ScriptedAsker asker;
    asker.queue(false); // leaving: "Данные были изменены. Сохранить?" — Cancel
    RecordedMessages messages;
    std::unique_ptr<TfmBase> form;
    TGridFrame *frame = nullptr;
    if (window == u"discounts") {
        auto *f = TfmBase::Create<TDiscountFM>(nullptr);
        frame = f->frmDiscount;
        form.reset(f);
    } else if (window == u"operation-types") {
        auto *f = TfmBase::Create<TOperationTypeFM>(nullptr);
        frame = f->frmOperationType;
        form.reset(f);
    } else {
        auto *f = new WideOperationTypeFM;
        frame = f->frame;
        form.reset(f);
        // This window is made with new and not through Create, so the test loads its list itself;
        // the edit below needs a row.
        frame->actRefresh->trigger();
    }
    QCOMPARE(messages.texts(), QStringList{});
    QVERIFY(frame->dataset()->recordCount() > 0);
    const QString before = stored(db);

    WhenModal fill([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        auto *edit = card->findChild<QLineEdit *>(editor);
        QVERIFY(edit);
        edit->setFocus();
        // Selects the old value so that typing replaces it, or a single Backspace clears it for
        // the empty row.
        edit->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            quill::test::typeText(edit, typed);
        if (pressOk) {
            card->ClickOK();
            QCoreApplication::processEvents(); // the close check
        }
        QVERIFY(card->isVisible());
        QCOMPARE(edit->text(), kept);
        QStringList shown = messages.texts();
        shown.removeDuplicates(); // a hint per refused keystroke
        QCOMPARE(shown, QStringList{message});
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(card->grab().save(quill::test::screenshotFolder() +
                                  QStringLiteral("/inputrules-%1.png").arg(name)));
        auto box = quill::errors::makeMessageBox(quill::errors::Severity::Error, message);
        box->show();
        QVERIFY(box->grab().save(quill::test::screenshotFolder() +
                                 QStringLiteral("/inputrules-%1-message.png").arg(name)));
        card->ClickCancel();
    });
    frame->actEdit->trigger();
    QVERIFY(fill.ran());
    QCOMPARE(stored(db), before);
    form.reset();
}

QUILL_TEST_MAIN(TestInputRules)
#include "tst_inputrules.moc"
