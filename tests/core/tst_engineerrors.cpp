#include "Backup.h"
#include "Database.h"
#include "DbError.h"
#include "FbApi.h"
#include "Services.h"
#include "TestMain.h"

#include <ibase.h>

#include <QTest>

#include <functional>

using quill::Database;
using quill::DbError;
namespace fb = quill::fb;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// What the engine says of one call alone: a text too long for the services block of action,
// put under tag. Made with the engine's own builder, outside the data layer.
DbError refusalOfOneCall(unsigned char action, unsigned char tag, const QByteArray &text)
{
    Firebird::IStatus *raw = fb::master()->getStatus();
    Firebird::CheckStatusWrapper status(raw);
    Firebird::IXpbBuilder *builder =
        fb::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_START, nullptr, 0);
    builder->insertTag(&status, action);
    builder->insertString(&status, tag, text.constData());
    const bool failed = (status.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
    DbError error = failed ? fb::errorFromVector(status.getErrors(), {}) : DbError(DbError::Kind::Usage, {});
    builder->dispose();
    raw->dispose();
    return error;
}

} // namespace

class TestEngineErrors : public QObject
{
    Q_OBJECT

private slots:
    void failedCallAmongSeveralIsTheOneReported_data();
    void failedCallAmongSeveralIsTheOneReported();
};

// Each action puts several values into one parameter block, call after call; the database's
// name, too long for the block, is refused by the engine's builder, and the values after it
// still go in. The error the user reads is that refusal, in the engine's words: not what the
// services manager says later of a block that names no database.
void TestEngineErrors::failedCallAmongSeveralIsTheOneReported_data()
{
    QTest::addColumn<std::function<void()>>("action");
    QTest::addColumn<int>("engineAction");
    QTest::addColumn<QByteArray>("value");

    // Longer than a services block's text can be (two bytes of length).
    const QByteArray longPath = "/tmp/" + QByteArray(70000, 'x') + ".fdb";

    QTest::newRow("table statistics: the database's name") << std::function<void()>([=] {
        quill::services::recordVersions(QString::fromUtf8(longPath), QStringLiteral("CUST"));
    }) << int(isc_action_svc_db_stats) << longPath;
    QTest::newRow("backup: the database's name") << std::function<void()>([=] {
        quill::backup::backupDatabase(QString::fromUtf8(longPath), QStringLiteral("/tmp/none.fbk"));
    }) << int(isc_action_svc_backup) << longPath;
}

void TestEngineErrors::failedCallAmongSeveralIsTheOneReported()
{
    QFETCH(std::function<void()>, action);
    QFETCH(int, engineAction);
    QFETCH(QByteArray, value);
    const DbError refusal = refusalOfOneCall(static_cast<unsigned char>(engineAction), isc_spb_dbname, value);
    QVERIFY2(refusal.code() != 0, "the engine's builder takes the value: the case shows nothing");
    try {
        action();
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::Engine);
        QCOMPARE(e.message(), refusal.message());
        QCOMPARE(e.code(), refusal.code());
    }
}

QUILL_TEST_GUILESS_MAIN(TestEngineErrors)
#include "tst_engineerrors.moc"
