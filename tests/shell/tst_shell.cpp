/*
 * Tests the desktop shell of the car service program on two levels. The first group builds the
 * main window and login dialog inside the test process, on a temporary database, and reads their
 * menus, captions, signals and global user fields. The second group starts the real program in a
 * sandbox home and watches its trace lines, files and exit code. Modal dialogs block the caller,
 * so a handler is armed before the dialog opens and acts from inside its event loop. The current
 * user lives in globals shared by the in-process tests, so these are cleared before each test.
 */
#include "NumericLocale.h"
#include "Startup.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uLoginFM.h"
#include "uMainFM.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTableView>
#include <QTcpSocket>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <clocale>
#include <csignal>
#include <sys/stat.h>

using quill::test::SettingsFile;
using quill::test::UiDatabase;

namespace {

// Writes each separator as "-", so one list comparison checks the order of the commands and their
// grouping together. The menu must not be null.
QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Compares the whole text, so a title has to be given exactly as the menu bar holds it. No match
// gives null.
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
    // Filled by the handler while the dialog is still open. After Execute returns the dialog is
    // hidden, and isVisible() on its message would give false whatever had happened.
    bool shownRefusal = false;
    // Must exist before Execute, which does not return until the dialog ends. The handler captures
    // locals by reference, which works because Execute finishes within this function.
    quill::test::WhenModal act([&](QWidget *) {
        dialog.cxUserName->setCurrentIndex(dialog.cxUserName->findText(user));
        // A user without a password has this field disabled, with a hint as its text. The password
        // argument is then not used, so callers can pass an empty string.
        if (dialog.cxPassword->isEnabled()) {
            dialog.cxPassword->clear();
            quill::test::typeText(dialog.cxPassword, password);
        }
        dialog.ClickOK();
        // A refusal shows at once and keeps the dialog open; an accepted login has set the
        // dialog's result, and the dialog closes when its event loop runs again.
        shownRefusal = dialog.cxMessage->isVisible();
        // Without this a refused login would leave Execute waiting in its event loop and the test
        // would hang.
        if (dialog.ModalResult() != TfmDialog::mrOk)
            dialog.ClickCancel();
    });
    const bool ok = dialog.Execute();
    if (refused)
        *refused = shownRefusal;
    return ok;
}

} // namespace

// Qt Test runs the private slots as tests. A slot named like a test plus "_data" supplies its
// rows, so renaming one of the pair means renaming the other; otherwise QFETCH finds no columns.
class TestShell : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. The globals
    // outlive a test, so a login made in one would otherwise decide which user the next one finds.
    void init()
    {
        CurrentUserID = 0;
        CurrentUserName.clear();
        CurrentRoleID = 0;
        CurrentRoleName.clear();
    }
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
    void secondStartBringsTheRunningOneToFront_data();
    void secondStartBringsTheRunningOneToFront();
    void russianWhateverTheSystemLocale();
};

// The second row pins the caption for a start without a login: the brackets and the role label
// stay, with nothing between them.
void TestShell::caption_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("caption");
    QTest::newRow("operator") << "Оператор"
                              << "Оператор"
                              << "Автосервис [Оператор](Роль: Оператор)";
    QTest::newRow("debug-start") << ""
                                 << ""
                                 << "Автосервис [](Роль: )";
}

// Checks the text twice: once from the static function alone, and once from a window that takes
// user and role from the globals.
void TestShell::caption()
{
    QFETCH(QString, user);
    QFETCH(QString, role);
    QFETCH(QString, caption);
    QCOMPARE(TMainFM::CaptionFor(user, role), caption);
    // Declared before the window here and in the tests below. Locals are destroyed in reverse
    // order, so the window goes while the database still exists.
    UiDatabase db(UiDatabase::Scripts::Carried);
    CurrentUserName = user;
    CurrentRoleName = role;
    TMainFM w;
    // A window that has not been shown carries the program's title. The caption with user and role
    // replaces it on show, so the globals have to be set before that.
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmoret - приложение для автосервиса"));
    w.show();
    QCOMPARE(w.windowTitle(), caption);
}

void TestShell::menusAndToolbar()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    QCOMPARE(
        menuTexts(topMenu(w, QStringLiteral("Файл"))),
        (QStringList{QStringLiteral("Смена пользователя"), QStringLiteral("-"), QStringLiteral("Выход")}));
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Отчеты"))),
             (QStringList{QStringLiteral("Отчет о заказах"), QStringLiteral("Отчет о хитах услуг"),
                          QStringLiteral("Отчет о хитах материалов")}));
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Журналы"))),
             (QStringList{QStringLiteral("Журнал складских операций"), QStringLiteral("Журнал заказов"),
                          QStringLiteral("Журнал з/п"), QStringLiteral("Журнал кассы")}));
    // Only the number of entries is checked here, and a separator would count as one.
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Справочники"))).size(), 9);
    // With no window open the menu holds three commands and a closing separator. The window menu
    // test relies on these four entries when it skips them with mid(4).
    QCOMPARE(menuTexts(topMenu(w, QStringLiteral("Окна"))),
             (QStringList{QStringLiteral("Каскадом"), QStringLiteral("Мозаикой"),
                          QStringLiteral("Закрыть все"), QStringLiteral("-")}));
    // Actions are listed by object name, not by text, so a reworded caption does not break this
    // check, while a moved or missing button does.
    QStringList toolbar;
    for (QAction *a : w.ToolBar1->actions())
        toolbar.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(
        toolbar,
        (QStringList{QStringLiteral("actShowUsers"), QStringLiteral("actShowDiscount"),
                     QStringLiteral("actShowMaterials"), QStringLiteral("actShowServices"),
                     QStringLiteral("actShowEmpls"), QStringLiteral("actShowCustomers"),
                     QStringLiteral("actShowAuto"), QStringLiteral("-"), QStringLiteral("actShowStore"),
                     QStringLiteral("actShowOrder"), QStringLiteral("actShowPayment"),
                     QStringLiteral("actShowSalary"), QStringLiteral("-"), QStringLiteral("actAbout"),
                     QStringLiteral("actShowScript"), QStringLiteral("-"), QStringLiteral("actDeskSearch")}));
    // A null icon fails with the action's name in the message. Separators have none and are let
    // through.
    for (QAction *a : w.ToolBar1->actions())
        QVERIFY2(a->isSeparator() || !a->icon().isNull(), qPrintable(a->objectName()));
    QCOMPARE(w.actShowCustomers->toolTip(), w.actShowCustomers->text());
}

// Follows one configuration value from empty to set: the first show of the main window writes
// CREATE_DB.
void TestShell::firstShowStampsTheDatabaseAndHidesTheScriptConsole()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    QCOMPARE(db.dm().GetConfigString(QStringLiteral("CREATE_DB")), QString());
    // The two clock readings enclose the show, so the stamp can be checked without knowing the
    // exact moment it was taken.
    const QDateTime before = QDateTime::currentDateTime();
    TMainFM w;
    w.show();
    const QDateTime after = QDateTime::currentDateTime();
    const double days = db.dm().GetConfigFloat(QStringLiteral("CREATE_DB"));
    // The value counts days from 30 December 1899, with the time of day as the fraction; a day has
    // 86400000 ms. So 1.5 gives 1.5 * 86400000 = 129600000 ms, which is noon on 31 December 1899.
    const QDateTime stamped = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(days * 86400000.0));
    // The moment of the first show, to the precision the stored fraction of a day keeps.
    QVERIFY2(stamped >= before.addSecs(-1) && stamped <= after.addSecs(1),
             qPrintable(stamped.toString(Qt::ISODateWithMs)));
    QVERIFY(!w.actShowScript->isVisible());
    // The ID is six upper-case hexadecimal digits. Computing it again must give the same text,
    // since the update request sends it to identify the workstation.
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
    // The first trigger creates the child window, which takes its title from the directory's name.
    // The second trigger below must return the same pointer instead of opening another.
    w.actShowCustomers->trigger();
    TfmBase *first = w.childFor(w.actShowCustomers);
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Справочник клиентов"));
    w.actShowCustomers->trigger();
    QCOMPARE(w.childFor(w.actShowCustomers), first);
    // "Окна": its commands and a separator, then the open windows.
    QCOMPARE(menuTexts(w.miWindow).mid(4), QStringList{QStringLiteral("Справочник клиентов")});

    // Closing does not have to delete the window at once, so the event loop runs until the
    // QPointer turns null. From then on "first" dangles and must not be used.
    QPointer<TfmBase> gone(first);
    first->close();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(menuTexts(w.miWindow).mid(4).isEmpty());
    // After the close the same action builds a new window, and its menu entry comes back. Without
    // the close having cleared the old one, childFor could not give a fresh window here.
    w.actShowCustomers->trigger();
    QVERIFY(w.childFor(w.actShowCustomers));
    QCOMPARE(menuTexts(w.miWindow).mid(4), QStringList{QStringLiteral("Справочник клиентов")});

    // Every other open list window has its entry too.
    w.actShowDiscount->trigger();
    QVERIFY(w.childFor(w.actShowDiscount));
    QCOMPARE(menuTexts(w.miWindow).mid(4), (QStringList{QStringLiteral("Справочник клиентов"),
                                                        QStringLiteral("Справочник накопительных скидок")}));
    // The count covers windows of different actions side by side: customers and discounts make 2,
    // and the order journal makes 3. The newest window stands last in the menu.
    QCOMPARE(w.mdiArea->subWindowList().size(), 2);
    w.actShowOrder->trigger();
    QCOMPARE(w.mdiArea->subWindowList().size(), 3);
    QCOMPARE(menuTexts(w.miWindow).mid(4).last(), QStringLiteral("Журнал заказов"));
}

// Changes two of the three currency texts, ends the window and builds a second one on the same
// database. The untouched "руб." shows that saving two values does not disturb the third.
void TestShell::currencyTextsSurviveARestart()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    QCOMPARE(TMainFM::placementFile(), db.dm().UserIniFolder + QStringLiteral("quill.ini"));
    {
        // The block makes sure the first window is closed and destroyed before the second is
        // built, so the second can only get the texts from what was saved.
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

// The numbers are the role IDs expected in CurrentRoleID after the login.
void TestShell::seededUsersLogIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("role");
    QTest::newRow("administrator") << "Администратор" << 1;
    QTest::newRow("operator") << "Оператор" << 2;
    QTest::newRow("viewer") << "Только просмотр" << 3;
}

// Opens the dialog twice on one object: first to read the offered list and cancel, then to log in.
// This also shows that the dialog can be executed again after a cancel.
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
        // The seeded users have no password, so the field is disabled and its text says so.
        QVERIFY(!dialog.cxPassword->isEnabled());
        QCOMPARE(dialog.cxPassword->text(), QStringLiteral("Пароль не задан"));
        dialog.ClickCancel();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(offered, (QStringList{QStringLiteral("Администратор"), QStringLiteral("Оператор"),
                                   QStringLiteral("Только просмотр")}));
    // A cancelled dialog must leave the globals as they were, here with nobody logged in.
    QCOMPARE(CurrentUserID, 0);
    QVERIFY(login(dialog, user, QString()));
    QCOMPARE(CurrentUserName, user);
    QCOMPARE(CurrentRoleID, role);
    // Comparing the role name with the user name works because each seeded role is called the same
    // as its user.
    QCOMPARE(CurrentRoleName, user);
}

void TestShell::passwordsAndBlockedUsers()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    // The table holds the MD5 text of the password, made here with the program's own function. The
    // refused login below differs only in the case of the first letter.
    db.exec(QStringLiteral("update USERS set PASSWORD = '%1' where ID = 2")
                .arg(TDataDM::MD5(QStringLiteral("Secret7"))));
    db.exec(QStringLiteral("update USERS set PASSWORD = '%1' where ID = 3")
                .arg(TDataDM::MD5(QStringLiteral("пароль"))));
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
    // The dialog was created before the update blocked these users, so the expected list can only
    // appear if the users are read again when it opens.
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

// The dialog is declared before the window that receives its address, so it outlives the window.
// The menu action reopens this same object.
void TestShell::changeOfUserCancelledKeepsTheUser()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    TLoginFM dialog;
    QVERIFY(login(dialog, QStringLiteral("Оператор"), QString()));
    TMainFM w(&dialog);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Автосервис [Оператор](Роль: Оператор)"));
    // Picks another user and then cancels. The pick must reach neither the globals nor the
    // caption.
    quill::test::WhenModal cancel([&](QWidget *) {
        QCOMPARE(dialog.cxUserName->currentText(), QStringLiteral("Оператор"));
        dialog.cxUserName->setCurrentIndex(0);
        dialog.ClickCancel();
    });
    w.actChangeUser->trigger();
    // Proves that the dialog really opened. If the action did nothing, the unchanged user and
    // caption below would pass as well.
    QVERIFY(cancel.ran());
    QCOMPARE(CurrentUserID, 2);
    QCOMPARE(w.windowTitle(), QStringLiteral("Автосервис [Оператор](Роль: Оператор)"));
    // No password is typed because the seeded administrator has none. Accepting must change the
    // globals and also refresh the caption of the window already on screen.
    quill::test::WhenModal change([&](QWidget *) {
        dialog.cxUserName->setCurrentIndex(dialog.cxUserName->findText(QStringLiteral("Администратор")));
        dialog.ClickOK();
    });
    w.actChangeUser->trigger();
    QCOMPARE(CurrentUserID, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Автосервис [Администратор](Роль: Администратор)"));
}

// The steps depend on their order: they share one server, one request list and one marker file,
// and the marker left by the successful check is what stops the next one.
void TestShell::updateCheck()
{
    // A local HTTPS server with a certificate only this test trusts.
    quill::test::Sandbox certs;
    const QString key = certs.filePath(QStringLiteral("key.pem"));
    const QString cert = certs.filePath(QStringLiteral("cert.pem"));
    // Makes a self-signed certificate valid for two days. The client connects by address, so the
    // address stands in subjectAltName, where the host check looks for it.
    const int rc =
        QProcess::execute(QStringLiteral("openssl"),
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
    // No port is given, so the system picks a free one, and the addresses below ask the server for
    // it.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArrayList requests;
    QByteArray answer = "update";
    // The lambda reads "answer" by reference, so changing that variable later changes what the
    // server sends next. Only the first line of a request is kept, as the checks need no more.
    connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            const QByteArray request = socket->readAll();
            requests.append(request.left(request.indexOf("\r\n")));
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
            // Lets the written answer go out first and closes the connection afterwards.
            socket->disconnectFromHost();
        });
    });

    UiDatabase db(UiDatabase::Scripts::Carried);
    const QString marker = db.dm().programFolder() + QStringLiteral("/chkupd");
    // A certificate outside the trusted set is refused: nothing comes back.
    QString got = QStringLiteral("unset");
    // The address is written with http, but this server speaks only TLS, so text can arrive only
    // if the download itself goes over https. "unset" tells a callback that has not run yet from
    // one that delivered an empty result.
    db.dm().DownloadString(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()), true,
                           [&](const QString &a) { got = a; });
    QTRY_COMPARE(got, QString());
    // Drops whatever the refused attempt may have left, so that the counts below start from zero.
    requests.clear();
    {
        // No server configured: the check decides to do nothing; no request, no marker.
        SettingsFile none("[Update]\nServer=\n");
        TMainFM w;
        QSignalSpy offered(&w, &TMainFM::updateOffered);
        QSignalSpy skipped(&w, &TMainFM::updateCheckSkipped);
        w.show();
        // The signal may already have been sent during show(), and wait() sees only signals that
        // arrive after it is called. Hence the count is looked at first.
        QVERIFY(skipped.count() == 1 || skipped.wait(10000));
        QCOMPARE(offered.count(), 0);
        QVERIFY(!QFileInfo::exists(marker));
    }
    // Stays in force to the end of the test. CaFile names the server's own certificate, which lets
    // the handshake succeed, and with Page empty the request goes to the path compared below.
    SettingsFile settings(QStringLiteral("[Update]\nServer=http://127.0.0.1:%1\nPage=\nCaFile=%2\n")
                              .arg(server.serverPort())
                              .arg(cert)
                              .toUtf8());
    {
        TMainFM w;
        QSignalSpy offered(&w, &TMainFM::updateOffered);
        QSignalSpy skipped(&w, &TMainFM::updateCheckSkipped);
        w.show();
        // The check never holds the window up: the answer arrives after the window is shown.
        QCOMPARE(offered.count(), 0);
        // The server runs in this same thread, so it cannot have handled a request before wait()
        // lets the event loop run.
        QVERIFY(requests.isEmpty());
        QVERIFY(offered.wait(10000));
        QCOMPARE(skipped.count(), 0);
        QVERIFY(QFileInfo::exists(marker));
        QCOMPARE(requests.size(), 1);
        // Compares the start of the request line: the method, the path, the workstation ID of this
        // very window and the language.
        QVERIFY2(requests[0].startsWith("POST /system/quillmoret/update/?pc_id=" +
                                        w.WorkstationID().toLatin1() + "&lang=ru HTTP/1.1"),
                 requests[0].constData());
    }
    {
        // Once the marker exists, later starts make no request.
        TMainFM w;
        QSignalSpy skipped(&w, &TMainFM::updateCheckSkipped);
        w.show();
        QVERIFY(skipped.count() == 1 || skipped.wait(10000));
        // Still the one request of the previous window. The skip signal shows that the check came
        // to its decision and was not merely late.
        QCOMPARE(requests.size(), 1);
    }
    // Any other answer offers nothing; a server that is not there costs nothing visible.
    QFile::remove(marker);
    answer = "no";
    got = QStringLiteral("unset");
    db.dm().DownloadString(
        QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()), true,
        [&](const QString &a) { got = a; }, cert);
    QTRY_COMPARE(got, QStringLiteral("no"));
    server.close();
    got = QStringLiteral("unset");
    db.dm().DownloadString(
        QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()), true,
        [&](const QString &a) { got = a; }, cert);
    QTRY_COMPARE(got, QString());
}

// Saves pictures of the main window and the login dialog. User and role are set by hand, since
// only the caption needs them here.
void TestShell::screenshot()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    CurrentUserName = QStringLiteral("Администратор");
    CurrentRoleName = QStringLiteral("Администратор");
    TMainFM w;
    w.resize(1100, 700);
    w.show();
    w.actShowDiscount->trigger();
    // Shot once the list has its rows.
    QTRY_VERIFY([&] {
        const auto *view = w.findChild<QTableView *>();
        return view && view->model() && view->model()->rowCount() > 0;
    }());
    w.grab().save(quill::test::screenshotFolder() + QStringLiteral("/main-window.png"));
    TLoginFM dialog;
    quill::test::WhenModal shot([&](QWidget *) {
        dialog.grab().save(quill::test::screenshotFolder() + QStringLiteral("/login.png"));
        dialog.ClickCancel();
    });
    dialog.Execute();
    // Without this check a dialog that never opened would leave no login picture and the test
    // would still pass.
    QVERIFY(shot.ran());
}

namespace {

// The real program in a sandbox home of its own, its start traced on standard output.
class Program : public quill::test::Program
{
public:
    // QUILL_PROGRAM has to be defined by the build as a string literal holding the program's path,
    // because QStringLiteral accepts nothing else.
    Program(const quill::test::Sandbox &home, const QStringList &arguments)
        : quill::test::Program(QStringLiteral(QUILL_PROGRAM), home, arguments)
    {
    }
};

// Asks the program's own function, so test and program agree on the place. Callers append file
// names directly, so the result has to end with a separator.
QString dataFolder(const quill::test::Sandbox &home)
{
    return TDataDM::programDataFolder(home.filePath(QStringLiteral("data")));
}

// The inode number tells whether a path still leads to the same file, which its name alone cannot
// show. A failed stat gives 0, so a caller must rule out 0 before comparing two results.
ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// The first column says how far the start has come when the signal is sent, the second which
// signal it is.
void TestShell::programEndsCleanlyOnSigterm_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("signal");
    QTest::newRow("term-provisioning") << "provisioning" << QStringLiteral("TERM");
    QTest::newRow("term-window") << "window" << QStringLiteral("TERM");
    QTest::newRow("int-window") << "window" << QStringLiteral("INT");
}

void TestShell::programEndsCleanlyOnSigterm()
{
    // The real program in a debug start: SIGTERM or Ctrl+C closes its windows and it ends as
    // if the user had closed it (placement saved, transaction committed), not killed.
    QFETCH(QString, when);
    QFETCH(QString, signal);
    quill::test::Sandbox home;
    const QString ini = dataFolder(home) + QStringLiteral("quill.ini");
    const QString db = dataFolder(home) + QStringLiteral("db/database-debug.fdb");
    Program program(home, {QStringLiteral("debug")});
    // Both names are accepted because the build may finish between two looks, and the temporary
    // name would then never be seen.
    if (when == u"provisioning") {
        // The new database is being built: it has its temporary name only.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TDataDM::buildingFileName(db)) || QFileInfo::exists(db),
                                 60000);
    } else {
        QVERIFY(program.waitForLine("window-shown"));
    }
    // The settings file must be absent before the signal. Only then does its presence afterwards
    // prove that the normal closing path wrote it.
    QVERIFY(!QFileInfo::exists(ini));
    program.signal(signal == u"INT" ? SIGINT : SIGTERM);
    // A process killed by the signal's default action would not end with exit code 0.
    QVERIFY(program.endsWith(0));
    QVERIFY(QFileInfo::exists(ini));
    // A signal during the build still ends with the database complete under its name.
    QVERIFY(QFileInfo::exists(db));
    // The temporary name must be gone as well: the build ends with the file under its final name,
    // not with two files.
    QVERIFY(!QFileInfo::exists(TDataDM::buildingFileName(db)));
}

// An empty argument list is the normal shop start. The mixed rows show that debug and shop starts
// count as one program although their database files differ.
void TestShell::secondStartBringsTheRunningOneToFront_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    const QStringList debug{QStringLiteral("debug")};
    QTest::newRow("debug-then-debug") << debug << debug;
    QTest::newRow("debug-then-shop") << debug << QStringList{};
    QTest::newRow("shop-at-login-then-debug") << QStringList{} << debug;
}

void TestShell::secondStartBringsTheRunningOneToFront()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    quill::test::Sandbox home;
    // The arguments of the first start decide which database file to watch.
    const bool firstIsDebug = !first.isEmpty();
    const QString db = dataFolder(home) + (firstIsDebug ? QStringLiteral("db/database-debug.fdb")
                                                        : QStringLiteral("db/database.fdb"));
    Program running(home, first);
    if (firstIsDebug) {
        QVERIFY(running.waitForLine("window-shown"));
    } else {
        // At the login: up once its database is there and its socket answers.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(db), 60000);
        // Each try uses a new socket and waits up to one second. The name is derived from the data
        // folder, so it belongs to this sandbox and not to a program the user may be running.
        auto answers = [&] {
            QLocalSocket probe;
            probe.connectToServer(quill::startup::SingleInstance::serverName(dataFolder(home)));
            return probe.waitForConnected(1000);
        };
        QTRY_VERIFY_WITH_TIMEOUT(answers(), 60000);
    }
    const ino_t before = inodeOf(db);
    // Rules out a missing file, which would give 0 both here and in the later comparison and so
    // pass as unchanged.
    QVERIFY(before != 0);

    // The second start ends by itself (no box waits for a click) and the first comes forward.
    Program again(home, second);
    QVERIFY(again.endsWith(0));
    QVERIFY(running.waitForLine("brought-to-front"));
    QCOMPARE(running.process().state(), QProcess::Running);
    // The running program's database is the same file: nothing deleted or made anew.
    QCOMPARE(inodeOf(db), before);
    QVERIFY(!QFileInfo::exists(TDataDM::buildingFileName(db)));

    running.signal(SIGTERM);
    QVERIFY(running.endsWith(0));
}

// Sets an English default and a Russian C number format first, so the results below can only come
// from useRussian and not from the machine's own settings.
void TestShell::russianWhateverTheSystemLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The Russian C locale writes a decimal comma. The call returns null where that locale is not
    // installed, and the test fails here.
    QVERIFY(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"));
    QTranslator *translator = quill::startup::useRussian();
    // On the screen Russian, in files and statements the C library's numbers keep the point.
    QCOMPARE(quill::cDecimalPoint(), '.');
    // A default-constructed QLocale takes the default in force at this moment, so it has to be
    // created after useRussian.
    const QLocale now;
    const QString numberText = now.toString(3000.0, 'f', 2);
    const QString dateText = now.toString(QDate(2026, 12, 17), QLocale::ShortFormat);
    QStringList buttons;
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"),
                        QStringLiteral("Сумма %1, дата %2").arg(numberText, dateText));
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close | QMessageBox::Yes |
                               QMessageBox::No);
        box.grab().save(quill::test::screenshotFolder() + QStringLiteral("/message-box.png"));
        // Reads the captions the box gives its standard buttons and removes "&", which only marks
        // the keyboard shortcut. The text is then compared without depending on which letter is
        // marked.
        for (auto b :
             {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Close, QMessageBox::Yes, QMessageBox::No})
            buttons.append(box.button(b)->text().remove(u'&'));
    }
    // The translator and the default locale are put back before the collected texts are compared.
    // A failing QCOMPARE returns from the function at once and would otherwise leave both in place
    // for later code.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(saved);

    // Russian groups thousands with a no-break space and uses a decimal comma, so 3000.0 with two
    // decimals becomes "3 000,00". An ordinary space in the expected text would not match.
    QCOMPARE(numberText, QStringLiteral("3\u00a0000,00"));
    QCOMPARE(dateText, QStringLiteral("17.12.2026"));
    QVERIFY2(translator, "the toolkit's Russian translation is not installed (qt6-translations-l10n)");
    QCOMPARE(buttons, (QStringList{QStringLiteral("ОК"), QStringLiteral("Отмена"), QStringLiteral("Закрыть"),
                                   QStringLiteral("Да"), QStringLiteral("Нет")}));
}

// The class with Q_OBJECT is defined in this source file, so the code that moc generates for it
// has to be included here, after the class.
QUILL_TEST_MAIN(TestShell)
#include "tst_shell.moc"
