/*
 * Checks that engine errors about a row held or changed elsewhere reach the user as one fixed
 * text, and that a list on screen then reads its rows again. The errors are built by hand and
 * thrown through the error guard, so no second connection has to cause a real conflict.
 */
#include "DbError.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uServicesFM.h"

#include <QPointer>
#include <QTest>

#include <ibase.h>

using quill::DbError;
using quill::test::columnTexts;
using quill::test::RecordedMessages;
using quill::test::UiDatabase;

namespace {

// What the engine reports when a save meets a row another workstation holds or changed.
DbError conflict(long code)
{
    DbError e(DbError::Kind::Engine, QStringLiteral("update conflicts with concurrent update"));
    // The SQL code, the state and the message are the same for each error built here, so just the
    // engine code can decide how it is treated.
    e.setEngineDetails(code, -913, QStringLiteral("40001"), {}, {});
    return e;
}

} // namespace

class TestConflictRefresh : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void conflictText_data();
    void conflictText();
    void listOnScreenReadsItsRowsAnew();
};

void TestConflictRefresh::conflictText_data()
{
    QTest::addColumn<long>("code");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("update conflict") << long(isc_deadlock) << true;
    QTest::newRow("lock conflict") << long(isc_lock_conflict) << true;
    QTest::newRow("lock time-out") << long(isc_lock_timeout) << true;
    // A duplicate is refused with the same message and state, yet it must not be reported as
    // another user's change.
    QTest::newRow("other refusal") << long(isc_no_dup) << false;
}

void TestConflictRefresh::conflictText()
{
    QFETCH(long, code);
    QFETCH(bool, conflict);
    // The leading :: is needed because the fetched bool named conflict hides the function of that
    // name.
    const QString text =
        quill::errors::userText(::conflict(code), QStringLiteral("Не удалось сохранить запись"));
    // Compares the outcome of the test with the flag, so the last row requires a different text.
    QCOMPARE(text == QStringLiteral("Запись изменена другим пользователем. Обновите список и повторите."),
             conflict);
}

void TestConflictRefresh::listOnScreenReadsItsRowsAnew()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(
        QStringLiteral("insert into SERV (SERVNAME, SERVART, SERVCODE) values ('Диагностика', 'B', '990')"));
    RecordedMessages messages;
    QPointer<TServicesFM> form = TfmBase::Create<TServicesFM>(nullptr);
    // Shown explicitly, as the reread is expected of a list that is on screen.
    form->show();
    TGridFrame *f = form->frmServices;
    QTRY_COMPARE(columnTexts(f, "SERVNAME"), QStringList{QStringLiteral("Диагностика")});
    // Another workstation renamed the row; this one's save of it was refused.
    db.exec(QStringLiteral("update SERV set SERVNAME = 'Компьютерная диагностика'"));
    // The guard swallows the exception and returns false.
    QVERIFY(!quill::errors::guard([] { throw conflict(isc_lock_timeout); }));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral(
                                   "Запись изменена другим пользователем. Обновите список и повторите.")});
    // The test triggers no refresh itself, so the new name can come only from the reread, which
    // may follow a little later.
    QTRY_COMPARE(columnTexts(f, "SERVNAME"), QStringList{QStringLiteral("Компьютерная диагностика")});
    delete form;
}

QUILL_TEST_MAIN(TestConflictRefresh)
#include "tst_conflictrefresh.moc"
