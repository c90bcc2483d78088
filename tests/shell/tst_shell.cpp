#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uLoginFM.h"
#include "uMainFM.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QToolBar>

#include <csignal>

using quill::test::SettingsFile;
using quill::test::UiDatabase;

namespace {

QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QMenu *topMenu(TMainFM &w, const QString &title)
{
    for (QAction *a : w.menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Logs in through the dialog as a person would: picks the user, types, presses "Вход".
bool login(TLoginFM &dialog, const QString &user, const QString &password, bool *refused = nullptr)
{
    bool shownRefusal = false;
    quill::test::WhenModal act([&](QWidget *) {
        dialog.cxUserName->setCurrentIndex(dialog.cxUserName->findText(user));
        if (dialog.cxPassword->isEnabled()) {
            dialog.cxPassword->clear();
            quill::test::typeText(dialog.cxPassword, password);
        }
        dialog.ClickOK();
        QTest::qWait(50);
        if (dialog.isVisible()) {
            shownRefusal = dialog.cxMessage->isVisible();
            dialog.ClickCancel();
        }
    });
    const bool ok = dialog.Execute();
    if (refused)
        *refused = shownRefusal;
    return ok;
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void init() { CurrentUserID = 0; CurrentUserName.clear(); CurrentRoleID = 0; CurrentRoleName.clear(); }
    void caption_data();
    void caption();
    void menusAndToolbar();
    void firstShowStampsTheDatabaseAndHidesTheScriptConsole();
    void oneInstancePerWindowAndWindowMenu();
    void currencyTextsSurviveARestart();
    void seededUsersLogIn_data();
    void seededUsersLogIn();
    void passwordsAndBlockedUsers();
    void changeOfUserCancelledKeepsTheUser();
    void updateCheck();
    void screenshot();
    void programEndsCleanlyOnSigterm_data();
    void programEndsCleanlyOnSigterm();
};

void TestShell::caption_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("caption");
    QTest::newRow("operator") << "Оператор" << "Оператор" << "Автосервис [Оператор](Роль: Оператор)";
    QTest::newRow("debug-start") << "" << "" << "Автосервис [](Роль: )";
}

void TestShell::caption()
{
    QFETCH(QString, user);
    QFETCH(QString, role);
    QFETCH(QString, caption);
    QCOMPARE(TMainFM::CaptionFor(user, role), caption);
    UiDatabase db(UiDatabase::Scripts::Carried);
    CurrentUserName = user;
    CurrentRoleName = role;
    TMainFM w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmoret - приложение для автосервиса"));
    w.show();
    QCOMPARE(w.windowTitle(), caption);
}

void TestShell::menusAndToolbar()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Файл"))),
             (QStringList{QStringLiteral("Смена пользователя"), QStringLiteral("-"), QStringLiteral("Выход")}));
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Отчеты"))),
             (QStringList{QStringLiteral("Отчет о заказах"), QStringLiteral("Отчет о хитах услуг"),
                          QStringLiteral("Отчет о хитах материалов")}));
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Журналы"))),
             (QStringList{QStringLiteral("Журнал складских операций"), QStringLiteral("Журнал заказов"),
                          QStringLiteral("Журнал з/п"), QStringLiteral("Журнал кассы")}));
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Справочники"))).size(), 9);
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Окна"))),
             (QStringList{QStringLiteral("Каскадом"), QStringLiteral("Мозаикой"), QStringLiteral("Закрыть все"),
                          QStringLiteral("-")}));
    QStringList toolbar;
    for (QAction *a : w.ToolBar1->actions())
        toolbar.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(toolbar, (QStringList{QStringLiteral("actShowUsers"), QStringLiteral("actShowDiscount"),
                                   QStringLiteral("actShowMaterials"), QStringLiteral("actShowServices"),
                                   QStringLiteral("actShowEmpls"), QStringLiteral("actShowCustomers"),
                                   QStringLiteral("actShowAuto"), QStringLiteral("-"), QStringLiteral("actShowStore"),
                                   QStringLiteral("actShowOrder"), QStringLiteral("actShowPayment"),
                                   QStringLiteral("actShowSalary"), QStringLiteral("-"), QStringLiteral("actAbout"),
                                   QStringLiteral("actShowScript")}));
    for (QAction *a : w.ToolBar1->actions())
        QVERIFY2(a->isSeparator() || !a->icon().isNull(), qPrintable(a->objectName()));
    QCOMPARE(w.actShowCustomers->toolTip(), w.actShowCustomers->text());
}

void TestShell::firstShowStampsTheDatabaseAndHidesTheScriptConsole()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    QCOMPARE(db.dm().GetConfigString(QStringLiteral("CREATE_DB")), QString());
    const QDateTime before = QDateTime::currentDateTime();
    TMainFM w;
    w.show();
    const double days = db.dm().GetConfigFloat(QStringLiteral("CREATE_DB"));
    const QDateTime stamped = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(days * 86400000.0));
    QVERIFY(qAbs(stamped.secsTo(before)) < 5);
    QVERIFY(!w.actShowScript->isVisible());
    QCOMPARE(w.WorkstationID().size(), 6);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{6}$")).match(w.WorkstationID()).hasMatch());
    QCOMPARE(w.WorkstationID(), TMainFM::ComputeWorkstationID());
}

void TestShell::oneInstancePerWindowAndWindowMenu()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    w.show();
    // The customer window comes with a later version; a list window stands in for it.
    w.registerWindow(w.actShowCustomers, [](TChildHost *host) { return TfmBase::Create<TfmBase>(host); });
    w.actShowCustomers->trigger();
    TfmBase *first = w.childFor(w.actShowCustomers);
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Справочник клиентов"));
    w.actShowCustomers->trigger();
    QCOMPARE(w.childFor(w.actShowCustomers), first);
    // "Окна": its commands and a separator, then the open windows.
    QCOMPARE(menuTexts(w.miWindow).mid(4), QStringList{QStringLiteral("Справочник клиентов")});

    QPointer<TfmBase> gone(first);
    first->close();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(menuTexts(w.miWindow).mid(4).isEmpty());
    w.actShowCustomers->trigger();
    QVERIFY(w.childFor(w.actShowCustomers));
    QCOMPARE(menuTexts(w.miWindow).mid(4), QStringList{QStringLiteral("Справочник клиентов")});

    // Every other open list window has its entry too.
    w.actShowDiscount->trigger();
    QVERIFY(w.childFor(w.actShowDiscount));
    QCOMPARE(menuTexts(w.miWindow).mid(4), (QStringList{QStringLiteral("Справочник клиентов"),
                                                        QStringLiteral("Справочник накопительных скидок")}));
    QCOMPARE(w.mdiArea->subWindowList().size(), 2);
    // An action whose window is not built yet opens nothing and says nothing.
    w.actShowStore->trigger();
    QCOMPARE(w.mdiArea->subWindowList().size(), 2);
}

void TestShell::currencyTextsSurviveARestart()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    QCOMPARE(TMainFM::placementFile(), db.dm().UserIniFolder + QStringLiteral("quill.ini"));
    {
        TMainFM w;
        QCOMPARE(w.edVal1->text(), QStringLiteral("р."));
        QCOMPARE(w.edVal2->text(), QStringLiteral("руб."));
        QCOMPARE(w.edVal3->text(), QStringLiteral("коп."));
        w.show();
        w.edVal1->setText(QStringLiteral("₽"));
        w.edVal3->setText(QStringLiteral("копеек"));
        w.close();
    }
    TMainFM again;
    QCOMPARE(again.edVal1->text(), QStringLiteral("₽"));
    QCOMPARE(again.edVal2->text(), QStringLiteral("руб."));
    QCOMPARE(again.edVal3->text(), QStringLiteral("копеек"));
}

void TestShell::seededUsersLogIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("role");
    QTest::newRow("administrator") << "Администратор" << 1;
    QTest::newRow("operator") << "Оператор" << 2;
    QTest::newRow("viewer") << "Только просмотр" << 3;
}

void TestShell::seededUsersLogIn()
{
    QFETCH(QString, user);
    QFETCH(int, role);
    UiDatabase db(UiDatabase::Scripts::Carried);
    CurrentUserID = 0;
    TLoginFM dialog;
    QStringList offered;
    quill::test::WhenModal look([&](QWidget *) {
        for (int i = 0; i < dialog.cxUserName->count(); ++i)
            offered.append(dialog.cxUserName->itemText(i));
        QCOMPARE(dialog.cxUserName->currentIndex(), 0); // nobody logged in yet: the first entry
        QVERIFY(!dialog.cxPassword->isEnabled());
        QCOMPARE(dialog.cxPassword->text(), QStringLiteral("Пароль не задан"));
        dialog.ClickCancel();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(offered, (QStringList{QStringLiteral("Администратор"), QStringLiteral("Оператор"),
                                   QStringLiteral("Только просмотр")}));
    QCOMPARE(CurrentUserID, 0);
    QVERIFY(login(dialog, user, QString()));
    QCOMPARE(CurrentUserName, user);
    QCOMPARE(CurrentRoleID, role);
    QCOMPARE(CurrentRoleName, user);
}

void TestShell::passwordsAndBlockedUsers()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("update USERS set PASSWORD = '%1' where ID = 2").arg(TDataDM::MD5(QStringLiteral("Secret7"))));
    db.exec(QStringLiteral("update USERS set PASSWORD = '%1' where ID = 3").arg(TDataDM::MD5(QStringLiteral("пароль"))));
    CurrentUserID = 0;
    TLoginFM dialog;
    bool refused = false;
    QVERIFY(!login(dialog, QStringLiteral("Оператор"), QStringLiteral("secret7"), &refused));
    QVERIFY(refused);
    QCOMPARE(CurrentUserID, 0);
    QVERIFY(login(dialog, QStringLiteral("Оператор"), QStringLiteral("Secret7")));
    QCOMPARE(CurrentRoleID, 2);
    // A Cyrillic password is no longer the same as any other of its length.
    QVERIFY(!login(dialog, QStringLiteral("Только просмотр"), QStringLiteral("??????"), &refused));
    QVERIFY(refused);
    QVERIFY(login(dialog, QStringLiteral("Только просмотр"), QStringLiteral("пароль")));
    QCOMPARE(CurrentUserID, 3);

    // Blocked users are not offered, except user 1.
    db.exec(QStringLiteral("update USERS set STATE = 2 where ID in (1, 2)"));
    QStringList offered;
    quill::test::WhenModal look([&](QWidget *) {
        for (int i = 0; i < dialog.cxUserName->count(); ++i)
            offered.append(dialog.cxUserName->itemText(i));
        QCOMPARE(dialog.cxUserName->currentText(), QStringLiteral("Только просмотр")); // the current user
        dialog.ClickCancel();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(offered, (QStringList{QStringLiteral("Администратор"), QStringLiteral("Только просмотр")}));
}

void TestShell::changeOfUserCancelledKeepsTheUser()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    TLoginFM dialog;
    QVERIFY(login(dialog, QStringLiteral("Оператор"), QString()));
    TMainFM w(&dialog);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Автосервис [Оператор](Роль: Оператор)"));
    quill::test::WhenModal cancel([&](QWidget *) {
        QCOMPARE(dialog.cxUserName->currentText(), QStringLiteral("Оператор"));
        dialog.cxUserName->setCurrentIndex(0);
        dialog.ClickCancel();
    });
    w.actChangeUser->trigger();
    QVERIFY(cancel.ran());
    QCOMPARE(CurrentUserID, 2);
    QCOMPARE(w.windowTitle(), QStringLiteral("Автосервис [Оператор](Роль: Оператор)"));
    quill::test::WhenModal change([&](QWidget *) {
        dialog.cxUserName->setCurrentIndex(dialog.cxUserName->findText(QStringLiteral("Администратор")));
        dialog.ClickOK();
    });
    w.actChangeUser->trigger();
    QCOMPARE(CurrentUserID, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Автосервис [Администратор](Роль: Администратор)"));
}

void TestShell::updateCheck()
{
    // A local HTTPS server with a certificate only this test trusts.
    quill::test::Sandbox certs;
    const QString key = certs.filePath(QStringLiteral("key.pem"));
    const QString cert = certs.filePath(QStringLiteral("cert.pem"));
    const int rc = QProcess::execute(QStringLiteral("openssl"),
                                     {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                      QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                      QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                      QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (rc != 0)
        QSKIP("openssl cannot make a certificate here");
    QFile keyFile(key), certFile(cert);
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    ssl.setLocalCertificate(QSslCertificate(certFile.readAll()));
    QSslServer server;
    server.setSslConfiguration(ssl);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArrayList requests;
    QByteArray answer = "update";
    connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            const QByteArray request = socket->readAll();
            requests.append(request.left(request.indexOf("\r\n")));
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
            socket->disconnectFromHost();
        });
    });

    UiDatabase db(UiDatabase::Scripts::Carried);
    const QString marker = db.dm().programFolder() + QStringLiteral("/chkupd");
    // A certificate outside the trusted set is refused: nothing comes back.
    QString got = QStringLiteral("unset");
    db.dm().DownloadString(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()), true,
                           [&](const QString &a) { got = a; });
    QTRY_COMPARE(got, QString());
    requests.clear();
    {
        // No server configured: no request, no marker.
        SettingsFile none("[Update]\nServer=\n");
        TMainFM w;
        QSignalSpy offered(&w, &TMainFM::updateOffered);
        w.show();
        QTest::qWait(200);
        QCOMPARE(offered.count(), 0);
        QVERIFY(!QFileInfo::exists(marker));
    }
    SettingsFile settings(QStringLiteral("[Update]\nServer=http://127.0.0.1:%1\nPage=\nCaFile=%2\n")
                              .arg(server.serverPort())
                              .arg(cert)
                              .toUtf8());
    {
        TMainFM w;
        QSignalSpy offered(&w, &TMainFM::updateOffered);
        QElapsedTimer shown;
        shown.start();
        w.show();
        QVERIFY(shown.elapsed() < 1000); // the check never holds the window up
        QVERIFY(offered.wait(10000));
        QVERIFY(QFileInfo::exists(marker));
        QCOMPARE(requests.size(), 1);
        QVERIFY2(requests[0].startsWith("POST /system/quillmoret/update/?pc_id=" + w.WorkstationID().toLatin1() +
                                        "&lang=ru HTTP/1.1"),
                 requests[0].constData());
    }
    {
        // Once the marker exists, later starts make no request.
        TMainFM w;
        w.show();
        QTest::qWait(300);
        QCOMPARE(requests.size(), 1);
    }
    // Any other answer offers nothing; a server that is not there costs nothing visible.
    QFile::remove(marker);
    answer = "no";
    got = QStringLiteral("unset");
    db.dm().DownloadString(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()), true,
                           [&](const QString &a) { got = a; }, cert);
    QTRY_COMPARE(got, QStringLiteral("no"));
    server.close();
    got = QStringLiteral("unset");
    db.dm().DownloadString(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()), true,
                           [&](const QString &a) { got = a; }, cert);
    QTRY_COMPARE(got, QString());
}

void TestShell::screenshot()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    CurrentUserName = QStringLiteral("Администратор");
    CurrentRoleName = QStringLiteral("Администратор");
    TMainFM w;
    w.resize(1100, 700);
    w.show();
    w.actShowDiscount->trigger();
    QTest::qWait(100);
    w.grab().save(quill::test::screenshotFolder() + QStringLiteral("/main-window.png"));
    TLoginFM dialog;
    quill::test::WhenModal shot([&](QWidget *) {
        dialog.grab().save(quill::test::screenshotFolder() + QStringLiteral("/login.png"));
        dialog.ClickCancel();
    });
    dialog.Execute();
    QVERIFY(shot.ran());
}

void TestShell::programEndsCleanlyOnSigterm_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("signal");
    // Right after the file is made the new database is still being provisioned; later the
    // main window is up.
    QTest::newRow("term-provisioning") << 0 << QStringLiteral("TERM");
    QTest::newRow("term-window") << 1500 << QStringLiteral("TERM");
    QTest::newRow("int-window") << 1500 << QStringLiteral("INT");
}

void TestShell::programEndsCleanlyOnSigterm()
{
    // The real program in a debug start: SIGTERM or Ctrl+C closes its windows and it ends as
    // if the user had closed it (placement saved, transaction committed), not killed.
    QFETCH(int, delay);
    QFETCH(QString, signal);
    quill::test::Sandbox home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), home.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILL_PROGRAM), {QStringLiteral("debug")});
    QVERIFY(program.waitForStarted());
    const QString ini = home.filePath(QStringLiteral("data/Quillmoret/quill.ini"));
    const QString db = home.filePath(QStringLiteral("data/Quillmoret/db/database-debug.fdb"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(db), 20000);
    QTest::qWait(delay);
    QVERIFY(!QFileInfo::exists(ini));
    ::kill(pid_t(program.processId()), signal == u"INT" ? SIGINT : SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFileInfo::exists(ini));
}

QUILL_TEST_MAIN(TestShell)
#include "tst_shell.moc"
