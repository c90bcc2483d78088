#include "DbError.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uServicesFM.h"

#include <QPointer>
#include <QSignalSpy>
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

// A named exception of a procedure with its text, as the engine reports it.
DbError refusal(const QString &name, const QString &text)
{
    DbError e(DbError::Kind::Engine, text);
    e.setEngineDetails(isc_except, -836, QStringLiteral("HY000"), name, text);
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
    QTest::addColumn<QString>("exception"); // a procedure's named exception, raised with text
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("update conflict") << long(isc_deadlock) << QString() << QString() << true;
    QTest::newRow("lock conflict") << long(isc_lock_conflict) << QString() << QString() << true;
    QTest::newRow("lock time-out") << long(isc_lock_timeout) << QString() << QString() << true;
    QTest::newRow("other refusal") << long(isc_no_dup) << QString() << QString() << false;
    // An Edit procedure finding the row's version changed since its card read it.
    QTest::newRow("row version changed")
        << long(isc_except) << QStringLiteral("RECORD_CHANGED")
        << QStringLiteral("Запись изменена другим пользователем. Обновите список и повторите.") << true;
    QTest::newRow("other named refusal")
        << long(isc_except) << QStringLiteral("MAT_HAS_ORDERS")
        << QStringLiteral("Имеются заказы включающие данный материал. Удаление запрещено") << false;
}

void TestConflictRefresh::conflictText()
{
    QFETCH(long, code);
    QFETCH(QString, exception);
    QFETCH(QString, text);
    QFETCH(bool, conflict);
    const DbError error = exception.isEmpty() ? ::conflict(code) : refusal(exception, text);
    QSignalSpy announced(&quill::errors::recordConflicts(), &quill::errors::RecordConflicts::happened);
    const QString shown = quill::errors::userText(error, QStringLiteral("Не удалось сохранить запись"));
    QCOMPARE(shown == QStringLiteral("Запись изменена другим пользователем. Обновите список и повторите."),
             conflict);
    // Putting it into words changes nothing on screen.
    QCoreApplication::processEvents();
    QCOMPARE(announced.count(), 0);
    // Showing it has the lists on screen read anew (announced from the event loop), whichever
    // way it is shown: in words of the caller's, or as the error display words it.
    RecordedMessages messages;
    quill::errors::showError(error, shown);
    QCoreApplication::processEvents();
    QCOMPARE(announced.count(), conflict ? 1 : 0);
    QVERIFY(!quill::errors::guard([&] { throw error; }, [&] { return shown; }));
    QVERIFY(!quill::errors::guard([&] { throw error; }));
    QCoreApplication::processEvents();
    QCOMPARE(announced.count(), conflict ? 3 : 0);
    QCOMPARE(messages.texts().size(), 3);
    QCOMPARE(messages.texts().first(), shown);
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
