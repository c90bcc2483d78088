#include "Backup.h"
#include "Database.h"
#include "DbError.h"
#include "FbApi.h"
#include "Services.h"
#include "TestMain.h"

#include <ibase.h>

#include <QTest>

#include <functional>
#include <vector>

using quill::Database;
using quill::DbError;
namespace fb = quill::fb;

Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::vector<intptr_t>)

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
    void refusalIsToldByItsCode_data();
    void refusalIsToldByItsCode();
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

// What each refusal means to the program, as the engine's status vectors bring it. Every
// meaning is one column; a row names those that hold.
void TestEngineErrors::refusalIsToldByItsCode_data()
{
    static const char host[] = "srv";
    const auto text = [](const char *s) { return intptr_t(s); };
    QTest::addColumn<std::vector<intptr_t>>("vector");
    QTest::addColumn<QString>("meanings");

    using V = std::vector<intptr_t>;
    QTest::newRow("update conflict") << V{isc_arg_gds, isc_update_conflict, isc_arg_end} << "conflict";
    QTest::newRow("deadlock, then its cause")
        << V{isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_end} << "conflict";
    QTest::newRow("lock conflict") << V{isc_arg_gds, isc_lock_conflict, isc_arg_end} << "conflict";
    QTest::newRow("lock wait timed out") << V{isc_arg_gds, isc_lock_timeout, isc_arg_end} << "conflict";
    QTest::newRow("login refused") << V{isc_arg_gds, isc_login, isc_arg_end} << "login";
    QTest::newRow("server unreachable") << V{isc_arg_gds, isc_network_error,   isc_arg_string, text(host),
                                             isc_arg_gds, isc_net_connect_err, isc_arg_end}
                                        << "unreachable";
    QTest::newRow("server gone mid-work") << V{isc_arg_gds, isc_network_error, isc_arg_string, text(host),
                                               isc_arg_gds, isc_net_read_err,  isc_arg_end}
                                          << "unreachable lost";
    QTest::newRow("not a database") << V{isc_arg_gds, isc_bad_db_format, isc_arg_string, text(host),
                                         isc_arg_end}
                                    << "damage";
    QTest::newRow("corrupt") << V{isc_arg_gds, isc_db_corrupt, isc_arg_string, text(host), isc_arg_end}
                             << "damage";
    QTest::newRow("bad page") << V{isc_arg_gds, isc_badpage, isc_arg_number, 7, isc_arg_end} << "damage";
    QTest::newRow("database in use by the server")
        << V{isc_arg_gds, isc_gbak_db_in_use, isc_arg_end} << "in-use";
    QTest::newRow("copy read error") << V{isc_arg_gds, isc_gbak_read_error, isc_arg_end} << "truncated";
    QTest::newRow("copy ends early") << V{isc_arg_gds, isc_gbak_unexp_eof, isc_arg_end} << "truncated";
    QTest::newRow("duplicate key: none of them")
        << V{isc_arg_gds, isc_no_dup, isc_arg_string, text(host), isc_arg_end} << "";
    // The code stands second: the first is what the refusal is.
    QTest::newRow("conflict only as a cause")
        << V{isc_arg_gds, isc_except, isc_arg_number, 1, isc_arg_gds, isc_lock_conflict, isc_arg_end} << "";
}

void TestEngineErrors::refusalIsToldByItsCode()
{
    QFETCH(std::vector<intptr_t>, vector);
    QFETCH(QString, meanings);
    const DbError e = fb::errorFromVector(vector.data(), QStringLiteral("execute"));
    const QStringList m = meanings.split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(e.isConflict(), m.contains(u"conflict"));
    QCOMPARE(e.isLoginRefused(), m.contains(u"login"));
    QCOMPARE(e.isServerUnreachable(), m.contains(u"unreachable"));
    QCOMPARE(e.namesLostConnection(), m.contains(u"lost"));
    QCOMPARE(e.isDamage(), m.contains(u"damage"));
    QCOMPARE(e.isDatabaseInUse(), m.contains(u"in-use"));
    QCOMPARE(e.isTruncatedBackup(), m.contains(u"truncated"));

    // The layer's own refusals mean none of it, whatever they say.
    const DbError own(DbError::Kind::Usage, e.message());
    QVERIFY(!own.isConflict() && !own.isLoginRefused() && !own.isServerUnreachable() && !own.isDamage() &&
            !own.isDatabaseInUse() && !own.isTruncatedBackup());
}

QUILL_TEST_GUILESS_MAIN(TestEngineErrors)
#include "tst_engineerrors.moc"
