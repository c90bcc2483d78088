#include "TestMain.h"
#include "UiTestSupport.h"
#include "uPasswordFM.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::WhenModal;

namespace {

TConnectionSettings shopServer()
{
    TConnectionSettings s;
    s.server = true;
    s.host = QStringLiteral("127.0.0.1");
    s.port = 1; // nothing is attached here: only the password's way is looked at
    s.database = QStringLiteral("/srv/shop.fdb");
    s.user = QStringLiteral("RECEPTION");
    return s;
}

// Types the password into the dialog, ticks "Запомнить" when asked to, and confirms.
WhenModal answer(const QString &password, bool remember, bool *shown)
{
    return WhenModal([=](QWidget *w) {
        auto *dialog = qobject_cast<TPasswordFM *>(w);
        QVERIFY(dialog);
        *shown = true;
        QCOMPARE(dialog->edPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog->cbRemember->text(), QStringLiteral("Запомнить"));
        dialog->edPassword->setText(password);
        dialog->cbRemember->setChecked(remember);
        dialog->accept();
    });
}

} // namespace

class TestServerPassword : public QObject
{
    Q_OBJECT
public:
    // No secret store is reachable: nothing of the user's own store is read or written.
    static void initMain()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
    }

private slots:
    void askedOnceForTheRun();
    void refusedPasswordIsAskedAgain();
    void cancelGivesNoPassword();
};

// The test's desktop has no secret store: a ticked "Запомнить" says it could not keep it.
void TestServerPassword::askedOnceForTheRun()
{
    RecordedMessages messages;
    ServerPassword source;
    bool shown = false;
    {
        auto w = answer(QStringLiteral("s3cret"), true, &shown);
        QCOMPARE(source.ask(shopServer()), std::optional<QString>(QStringLiteral("s3cret")));
    }
    QVERIFY(shown);
    source.checked(shopServer(), true);
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.texts().first().startsWith(QStringLiteral("Не удалось сохранить пароль")));
    QVERIFY(!messages.texts().first().contains(QStringLiteral("s3cret")));
    // Later in the run: no dialog.
    QCOMPARE(source.ask(shopServer()), std::optional<QString>(QStringLiteral("s3cret")));
}

void TestServerPassword::refusedPasswordIsAskedAgain()
{
    ServerPassword source;
    bool shown = false;
    {
        auto w = answer(QStringLiteral("wrong"), false, &shown);
        QCOMPARE(source.ask(shopServer()), std::optional<QString>(QStringLiteral("wrong")));
    }
    source.checked(shopServer(), false);
    shown = false;
    auto w = answer(QStringLiteral("right"), false, &shown);
    QCOMPARE(source.ask(shopServer()), std::optional<QString>(QStringLiteral("right")));
    QVERIFY(shown);
}

void TestServerPassword::cancelGivesNoPassword()
{
    ServerPassword source;
    WhenModal cancel([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    QCOMPARE(source.ask(shopServer()), std::optional<QString>());
    QVERIFY(cancel.ran());
}

QUILL_TEST_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
