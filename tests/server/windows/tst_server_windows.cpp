/*
 * Checks how windows of a connected workstation get through a restart of the database server
 * beneath them. One private server and one database are set up before the tests and shared by
 * them, so rows saved by one test are still there in the next. Each test connects a workstation,
 * installs its data module in the program's globals, opens the services list, restarts the server
 * and then acts through the window. The first database action after the restart meets the broken
 * connection, and the reconnected signal marks when work can go on.
 */
#include "Database.h"
#include "ServerFixture.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "Workstation.h"
#include "uDataDM.h"
#include "uDialogForm.h"
#include "uGridFrame.h"
#include "uServicesFM.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using quill::test::columnTexts;
using quill::test::PrivateServer;
using quill::test::RecordedMessages;
using quill::test::retype;
using quill::test::runQueued;
using quill::test::WhenModal;
using quill::test::Workstation;

namespace {

// The workstation's data module is the program's, under the administrator's role.
class AtWork
{
public:
    // The initializers save the globals before the body overwrites them. The guard must be
    // declared after the workstation, so that it is destroyed first and DataDM never points to a
    // destroyed module, even when a failed QVERIFY returns early.
    explicit AtWork(TDataDM &dm) : m_previous(DataDM), m_role(CurrentRoleID), m_user(CurrentUserID)
    {
        DataDM = &dm;
        CurrentRoleID = 1;
        CurrentUserID = 1;
    }
    ~AtWork()
    {
        DataDM = m_previous;
        CurrentRoleID = m_role;
        CurrentUserID = m_user;
    }

private:
    TDataDM *m_previous;
    int m_role;
    int m_user;
};

// Looks for the editor only inside the field's own group box. A missing box or editor gives an
// empty string, so the caller's comparison fails instead of a null pointer being followed.
QString typedName(QWidget *card)
{
    const auto *box = card->findChild<QGroupBox *>(QStringLiteral("SERVNAME"));
    const auto *editor = box ? box->findChild<QLineEdit *>(QStringLiteral("TCXSERVNAME")) : nullptr;
    return editor ? editor->text() : QString();
}

// Starts with a line break because it follows the message's own first line, such as "Не удалось
// сохранить запись".
const QString kConnectionLost = QStringLiteral("\nСвязь с сервером базы данных прервалась");

} // namespace

class TestServerWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void cardKeepsWhatWasTypedAndSavesOnceAttachedAgain();
    void listOnScreenReadsItsRowsAnewOnceAttachedAgain();
    void cleanupTestCase() { m_server.reset(); }

private:
    std::unique_ptr<PrivateServer> m_server;
    QString m_shop;
};

void TestServerWindows::initTestCase()
{
    QString why;
    // A skip here skips the test functions too, and m_server stays null, which the later reset()
    // accepts.
    if (!PrivateServer::installed(&why))
        QSKIP(qPrintable(why));
    m_server = std::make_unique<PrivateServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    m_shop = m_server->createDatabase(QStringLiteral("shop.fdb"));
    QVERIFY2(!m_shop.isEmpty(), qPrintable(m_server->error()));
}

// The server restarts while a card is open: its save is told why it failed, the card stays
// open with what was typed, and the same save, once the workstation has attached again, lands
// and shows in the list.
void TestServerWindows::cardKeepsWhatWasTypedAndSavesOnceAttachedAgain()
{
    Workstation w(m_shop, m_server->port(), m_server->password());
    QVERIFY2(w.dm->isConnected(), qPrintable(w.messages.texts().join(u'\n')));
    AtWork atWork(*w.dm);
    w.dm->pFIBDatabaseMain.execute(
        QStringLiteral("insert into SERV (SERVNAME, SERVART, SERVCODE) values ('Покраска', 'A', '100')"));
    QPointer<TServicesFM> form = TfmBase::Create<TServicesFM>(nullptr);
    form->show();
    TGridFrame *f = form->frmServices;
    QTRY_VERIFY(columnTexts(f, "SERVNAME").contains(QStringLiteral("Покраска")));
    // Makes the inserted row current, so that the edit action opens this one.
    QVERIFY(f->dataset()->locate(u"SERVNAME", QStringLiteral("Покраска")));

    RecordedMessages messages;
    QSignalSpy reconnected(w.dm.get(), &TDataDM::reconnected);
    bool stayed = false;
    QString kept;
    // Declared out here because the second handler must outlive the first, which creates it, and
    // is checked after the edit ends.
    std::unique_ptr<WhenModal> again;
    WhenModal edit([&](QWidget *card) {
        retype(card, QStringLiteral("SERVNAME"), QStringLiteral("Покраска бампера"));
        QVERIFY2(m_server->restart(), qPrintable(m_server->error()));
        static_cast<TfmDialog *>(card)->ClickOK();
        // The card pointer is copied, since the outer handler's parameter is gone once that
        // handler returns. Comparing it with the shown window proves the same card stayed open.
        again = std::make_unique<WhenModal>([&, card](QWidget *shown) {
            stayed = shown == card;
            kept = typedName(shown);
            // Keeps events running until the workstation has attached again; an earlier OK could
            // meet the lost connection a second time.
            QTRY_COMPARE(reconnected.count(), 1);
            static_cast<TfmDialog *>(shown)->ClickOK();
        });
    });
    f->actEdit->trigger();
    QVERIFY(edit.ran());
    QVERIFY(again && again->ran());
    QVERIFY(stayed);
    QCOMPARE(kept, QStringLiteral("Покраска бампера"));
    QCOMPARE(messages.count(), 1);
    QVERIFY2(
        messages.texts().first().startsWith(QStringLiteral("Не удалось сохранить запись") + kConnectionLost),
        qPrintable(messages.texts().first()));
    // Exactly one row: 0 would mean the repeated save was lost, 2 that it was stored twice.
    QCOMPARE(w.dm->pFIBDatabaseMain
                 .query(QStringLiteral("select count(*) from SERV where SERVNAME = ?"),
                        {QStringLiteral("Покраска бампера")})
                 .value(0)
                 .value(0)
                 .toInt(),
             1);
    QTRY_VERIFY(columnTexts(f, "SERVNAME").contains(QStringLiteral("Покраска бампера")));
    // The list compares whole texts, so "Покраска бампера" doesn't count as "Покраска".
    QVERIFY(!columnTexts(f, "SERVNAME").contains(QStringLiteral("Покраска")));
    // Deleted while the workstation still exists. If the form has already gone, the QPointer is
    // null and the delete does nothing.
    delete form;
}

// A list on screen whose refresh met the lost connection reads its rows anew by itself once
// the workstation has attached again, those another workstation saved meanwhile among them.
void TestServerWindows::listOnScreenReadsItsRowsAnewOnceAttachedAgain()
{
    Workstation w(m_shop, m_server->port(), m_server->password());
    QVERIFY(w.dm->isConnected());
    AtWork atWork(*w.dm);
    w.dm->pFIBDatabaseMain.execute(
        QStringLiteral("insert into SERV (SERVNAME, SERVART, SERVCODE) values ('Мойка', 'B', '200')"));
    QPointer<TServicesFM> form = TfmBase::Create<TServicesFM>(nullptr);
    form->show();
    TGridFrame *f = form->frmServices;
    QTRY_VERIFY(columnTexts(f, "SERVNAME").contains(QStringLiteral("Мойка")));

    QVERIFY2(m_server->restart(), qPrintable(m_server->error()));
    // A separate connection made after the restart, so it works while the workstation still holds
    // the broken one.
    quill::Database other;
    other.attach(quill::Database::Server{QStringLiteral("127.0.0.1"), m_server->port(), m_shop,
                                         m_server->user(), m_server->password()});
    other.execute(
        QStringLiteral("insert into SERV (SERVNAME, SERVART, SERVCODE) values ('Полировка', 'C', '300')"));

    RecordedMessages messages;
    // The spy must exist before the refresh that discovers the loss, or the signal could be
    // missed.
    QSignalSpy reconnected(w.dm.get(), &TDataDM::reconnected);
    f->actRefresh->trigger();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().contains(kConnectionLost), qPrintable(messages.texts().first()));
    QVERIFY(!columnTexts(f, "SERVNAME").contains(QStringLiteral("Полировка")));
    // Until queued work runs, the list lacks the new row; this step brings the single
    // reconnection.
    runQueued();
    QCOMPARE(reconnected.count(), 1);
    QTRY_VERIFY(columnTexts(f, "SERVNAME").contains(QStringLiteral("Полировка")));
    QVERIFY(columnTexts(f, "SERVNAME").contains(QStringLiteral("Мойка")));
    // Still the one message from the failed refresh: reconnecting and reading again add none.
    QCOMPARE(messages.count(), 1);
    delete form;
}

QUILL_TEST_MAIN(TestServerWindows)
#include "tst_server_windows.moc"
