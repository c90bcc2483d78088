// The utility dialogs and the script console over the carried database: the about box, the
// options, the shop's requisites (rights included) and the console's files and statements.
#include "Dataset.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uAboutFM.h"
#include "uDataDM.h"
#include "uMainFM.h"
#include "uOptionsFM.h"
#include "uRequisitsFM.h"
#include "uScriptFM.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::UiDatabase;
using quill::test::WhenModal;
using Scripts = quill::test::UiDatabase::Scripts;
using namespace Qt::StringLiterals;

namespace {

// An unreadable or absent file and an empty one both give an empty string, so a caller that must
// tell them apart checks existence first, as scriptSaveAndLoad does.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A failed QVERIFY in here returns from this helper alone: the failure is recorded, but the
// calling test goes on. The file is closed when f goes out of scope, so the bytes are on disk
// before the caller creates the console that reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Field names in column order. The list is empty both without a model and with a model that has no
// columns; scriptStatements relies on this after a statement that returns no rows.
QStringList shownFields(TScriptFM &console)
{
    QStringList out;
    if (quill::ui::GridModel *m = console.scriptModel())
        for (const quill::ui::GridColumn &c : m->columns())
            out.append(c.spec.name);
    return out;
}

// The role of the logged-in user for one test; the previous one comes back.
struct RoleScope
{
    // The initialiser reads the global before the body overwrites it, so the order of the two
    // matters. Because the restore sits in the destructor, it also happens when a failed check
    // returns early from the test.
    explicit RoleScope(int role) : previous(CurrentRoleID) { CurrentRoleID = role; }
    ~RoleScope() { CurrentRoleID = previous; }
    int previous;
};

// For looking at: the dialog as shown, in the tests' screenshot folder.
void saveShot(QWidget *w, const QString &name)
{
    QVERIFY(w->grab().save(quill::test::screenshotFolder() + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestTools : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row. A check that fails returns before the test's own
    // delete, so a console created without a parent would otherwise still be open in the next row.
    void cleanup() { quill::test::deleteLeftoverWindows(); }

    void aboutVersionText_data();
    void aboutVersionText();
    void aboutLink_data();
    void aboutLink();

    void optionsShowsNewDatabase();
    void optionsConfirmStoresCancelKeepsCurrency_data();
    void optionsConfirmStoresCancelKeepsCurrency();
    void rightsMakeDialogsReadOnly_data();
    void rightsMakeDialogsReadOnly();
    void requisitesSaveRowOne();

    void scriptSaveAndLoad_data();
    void scriptSaveAndLoad();
    void scriptSaveToUnwritableFolder();
    void scriptStatements();

    void mainWindowActions_data();
    void mainWindowActions();
    void mainWindowOpensConsole();
};

void TestTools::aboutVersionText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QDate>("shownDate");
    QTest::newRow("four parts") << u"1.2.24.7"_s << QDate(2024, 3, 5) << u"1.2.24.7"_s << QDate(2024, 3, 5);
    QTest::newRow("three parts") << u"0.1.0"_s << QDate(2026, 1, 2) << u"0.1.0.0"_s << QDate(2026, 1, 2);
    // An invalid date is shown as 30 December 1899, the same day zero from which the options
    // dialog counts its dates.
    QTest::newRow("no file date") << u"1.0.0.1"_s << QDate() << u"1.0.0.1"_s << QDate(1899, 12, 30);
}

void TestTools::aboutVersionText()
{
    QFETCH(QString, version);
    QFETCH(QDate, date);
    QFETCH(QString, numbers);
    QFETCH(QDate, shownDate);
    // The expected date is formatted with the system locale as well, so the comparison holds
    // whatever short format the machine uses.
    QCOMPARE(TAboutFM::VersionText(version, date),
             u"Версия "_s + numbers + u" от "_s +
                 QLocale::system().toString(shownDate, QLocale::ShortFormat));
}

void TestTools::aboutLink_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("linkShown");
    QTest::newRow("no address") << QByteArray("[About]\nUrl=\n") << false;
    // An ini file without the section and one with an empty Url must look the same to the user: no
    // link.
    QTest::newRow("no section") << QByteArray() << false;
    QTest::newRow("address") << QByteArray("[About]\nUrl=https://quillmoret.example/\n") << true;
}

void TestTools::aboutLink()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, linkShown);
    // The settings stand before the dialog, so they are in place when it is built, and as the
    // earlier local they also outlive it.
    quill::test::SettingsFile settings(ini);
    TAboutFM about;
    about.show();
    // Just the beginning is compared, because the file's date follows and differs between builds.
    // It also allows for padding: a version 0.1.0 is still the start of 0.1.0.0.
    QVERIFY(about.LabelVersion->text().startsWith(u"Версия "_s + QStringLiteral(QUILL_VERSION)));
    QCOMPARE(about.cxLabel2->isVisible(), linkShown);
    if (linkShown)
        QVERIFY(about.cxLabel2->text().contains(u"https://quillmoret.example/"_s));
    if (linkShown)
        saveShot(&about, u"tools-about"_s);
    QVERIFY(!about.AdvGlowButton1->isVisible());
    QCOMPARE(about.AdvGlowButton2->text(), u"Закрыть"_s);
    about.ClickCancel();
    // QTRY_VERIFY keeps processing events while it waits, so the check passes whether the dialog
    // hides at once or a little later.
    QTRY_VERIFY(!about.isVisible());
}

void TestTools::optionsShowsNewDatabase()
{
    // Declared first in the test so that it is destroyed last, after the dialogs that work on its
    // data module.
    UiDatabase db(Scripts::Carried);
    const double days = 46000.75; // 9 December 2025, 18:00
    // The value has to be stored before the dialog is built, since the dialog is then expected to
    // show it without any refresh.
    db.dm().SetConfigFloat(u"CREATE_DB"_s, days);
    QLineEdit v1(u"€"_s), v2(u"евро"_s), v3(u"цент"_s);
    // The dialog works on the caller's three currency editors through pointers, so they are
    // declared before it and outlive it.
    TOptionsFM options(&v1, &v2, &v3);
    options.show();
    QCOMPARE(options.edReportNum->text(), u"1-"_s);
    QCOMPARE(options.edOrderNum->text(), u"A-"_s);
    QCOMPARE(options.edOrderPostfix->text(), u"001"_s);
    // The whole part counts days from 30 December 1899, which makes 46000 the 9th of December
    // 2025; the fraction is part of a day, 0.75 * 24 = 18 hours.
    QCOMPARE(TOptionsFM::FromDays(days), QDateTime(QDate(2025, 12, 9), QTime(18, 0)));
    QCOMPARE(options.edDBCreate->text(), u"09.12.2025 18:00"_s);
    QVERIFY(options.edDBCreate->isReadOnly());
    QCOMPARE(options.edVal2->text(), u"евро"_s);
    saveShot(&options, u"tools-options"_s);

    // A value that is not a number reads as the day zero.
    options.ClickCancel();
    QTRY_VERIFY(!options.isVisible());
    db.dm().SetConfigString(u"CREATE_DB"_s, u"не дата"_s);
    // A second dialog is built after the change, so what it shows comes from the new value and not
    // from texts the first one had already filled in.
    TOptionsFM again(&v1, &v2, &v3);
    again.show();
    QCOMPARE(again.edDBCreate->text(), u"30.12.1899 00:00"_s);
}

void TestTools::optionsConfirmStoresCancelKeepsCurrency_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("storedOrderNum");
    QTest::addColumn<QString>("currencyUnit");
    QTest::newRow("Принять") << true << u"Б-"_s << u"рублей"_s;
    // On cancelling, both expected values are the ones from before the edit: A- from the carried
    // configuration and руб. from the caller's editor.
    QTest::newRow("Отмена") << false << u"A-"_s << u"руб."_s;
}

void TestTools::optionsConfirmStoresCancelKeepsCurrency()
{
    QFETCH(bool, confirm);
    QFETCH(QString, storedOrderNum);
    QFETCH(QString, currencyUnit);
    UiDatabase db(Scripts::Carried);
    QLineEdit v1(u"р."_s), v2(u"руб."_s), v3(u"коп."_s);
    TOptionsFM options(&v1, &v2, &v3);
    options.show();
    // One field of each kind is changed: the order number goes to the configuration in the
    // database, the currency unit back to the caller's editor v2.
    options.edOrderNum->setText(u"Б-"_s);
    options.edVal2->setText(u"рублей"_s);
    confirm ? options.ClickOK() : options.ClickCancel();
    QTRY_VERIFY(!options.isVisible());
    QCOMPARE(db.dm().GetConfigString(u"ORDERSNUM"_s), storedOrderNum);
    // The two keys that were not edited keep their carried values, so confirming must neither
    // blank them nor mix them up with the order number.
    QCOMPARE(db.dm().GetConfigString(u"REPORTSNUM"_s), u"1-"_s);
    QCOMPARE(db.dm().GetConfigString(u"ORDERSPOSTFIX"_s), u"001"_s);
    // The currency texts change with "Принять" only; "Отмена" leaves them as they were.
    QCOMPARE(v2.text(), currencyUnit);
    // v1 was not edited in the dialog, so it reads the same whether its text was written back or
    // left alone.
    QCOMPARE(v1.text(), u"р."_s);
}

void TestTools::rightsMakeDialogsReadOnly_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("mayRestore");
    QTest::newRow("administrator") << 1 << true << true;
    // This row tells the two flags apart: role 2 may edit and back up but not restore, so a
    // restore button tied to the edit right alone would fail here.
    QTest::newRow("edit right") << 2 << true << false;
    QTest::newRow("view right") << 3 << false << false;
    QTest::newRow("no right") << 4 << false << false;
}

void TestTools::rightsMakeDialogsReadOnly()
{
    QFETCH(int, role);
    QFETCH(bool, editable);
    QFETCH(bool, mayRestore);
    UiDatabase db(Scripts::Carried);
    // The role is switched before the dialogs are built, since they are expected to show its
    // rights from the start. Being declared after db, the scope puts the old role back before the
    // database goes.
    RoleScope scope(role);

    QLineEdit v1(u"р."_s), v2(u"руб."_s), v3(u"коп."_s);
    TOptionsFM options(&v1, &v2, &v3);
    options.show();
    QCOMPARE(options.actOK->isEnabled(), editable);
    QCOMPARE(options.edOrderNum->isReadOnly(), !editable);
    QCOMPARE(options.edVal2->isReadOnly(), !editable);
    QCOMPARE(options.btnBackup->isEnabled(), editable);
    // A restore brings back the copy's users and rights: the administrator's alone.
    QCOMPARE(options.btnRestore->isEnabled(), mayRestore);
    options.ClickCancel();
    QTRY_VERIFY(!options.isVisible());
    QCOMPARE(v2.text(), u"руб."_s);

    quill::Dataset *ds = db.dm().dataset(u"spRequisitsOpen");
    // The card is handed a dataset that is already open; opening and closing it is the caller's
    // part.
    ds->open();
    {
        // The inner block destroys the card before the dataset is closed, so no living card is
        // left bound to a closed dataset.
        TRequisitsFM card(ds, u"spCustEdit"_s);
        card.show();
        auto *bank = card.findChild<QLineEdit *>(u"BANK_TCX"_s);
        QVERIFY(bank);
        QCOMPARE(card.actOK->isEnabled(), editable);
        QCOMPARE(card.AdvGlowButton1->isVisible(), editable);
        // The card disables its editors, while the options dialog leaves them enabled but
        // read-only, so the same right is checked through different properties.
        QCOMPARE(bank->isEnabled(), editable);
        card.ClickCancel();
        QTRY_VERIFY(!card.isVisible());
    }
    ds->close();
    // Each dialog is a place of its own in the rights list.
    QCOMPARE(db.count(u"ACTIONS"_s, u"TACTION in ('OptionsFM.Options', 'RequisitsFM.Requisits')"_s), 2);
}

void TestTools::requisitesSaveRowOne()
{
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    quill::Dataset *ds = db.dm().dataset(u"spRequisitsOpen");
    ds->open();
    TRequisitsFM card(ds, u"spCustEdit"_s);
    card.show();
    auto *name = card.findChild<QLineEdit *>(u"CUSTNAME_TCX"_s);
    auto *bank = card.findChild<QLineEdit *>(u"BANK_TCX"_s);
    QVERIFY(name && bank);
    QCOMPARE(name->text(), db.scalar(u"select CUSTNAME from CUST where ID = 1"_s).toString());
    // Either the card has no editor for the ID or that editor is disabled. The first half of the
    // condition also keeps a null pointer from being used in the second.
    QVERIFY(!card.findChild<QLineEdit *>(u"ID_TCX"_s) ||
            !card.findChild<QLineEdit *>(u"ID_TCX"_s)->isEnabled());
    // With the old text selected, the first typed character replaces it; otherwise the new name
    // would be inserted into the old one.
    bank->selectAll();
    quill::test::typeText(bank, u"Банк «Новый»"_s);
    saveShot(&card, u"tools-requisites"_s);
    card.ClickOK();
    QTRY_VERIFY(!card.isVisible());
    ds->close();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(db.scalar(u"select BANK from CUST where ID = 1"_s).toString(), u"Банк «Новый»"_s);
    // Counting by the new text catches an update that reached more rows than the one with ID 1.
    QCOMPARE(db.count(u"CUST"_s, u"BANK = 'Банк «Новый»'"_s), 1);
}

void TestTools::scriptSaveAndLoad_data()
{
    QTest::addColumn<QByteArray>("before"); // the file beside the program; empty: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fileAfter");
    QTest::newRow("none, saved empty: still none") << QByteArray() << QString() << false;
    QTest::newRow("present, cleared: deleted")
        << QByteArray("CREATE TABLE T1 (A INTEGER);") << QString() << false;
    // Spaces, tabs and line ends count as no text, so saving them deletes the file instead of
    // leaving one full of blanks.
    QTest::newRow("present, blanks only: deleted")
        << QByteArray("CREATE TABLE T1 (A INTEGER);") << u"  \n\t\n"_s << false;
    // The table and column names hold Cyrillic letters, so this row also checks that the file is
    // written in UTF-8, which is how readFile decodes it.
    QTest::newRow("none, typed: written") << QByteArray() << u"CREATE TABLE Т2 (Б INTEGER);\n"_s << true;
    QTest::newRow("present, changed: replaced")
        << QByteArray("CREATE TABLE T1 (A INTEGER);") << u"CREATE TABLE T3 (C INTEGER);"_s << true;
}

void TestTools::scriptSaveAndLoad()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(bool, fileAfter);
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    // Opening a file for writing does not create its folder, so the folder is made before
    // writeFile puts the table script there.
    QVERIFY(QDir().mkpath(db.dm().programFolder()));
    const QString tables = QDir(db.dm().programFolder()).filePath(TScriptFM::TablesFile());
    const QString procedures = QDir(db.dm().programFolder()).filePath(TScriptFM::ProceduresFile());
    if (!before.isEmpty())
        writeFile(tables, before);
    // The console loads its files while it is created, so the file must already exist at this
    // point. It gets no parent, which leaves the delete to the test.
    TScriptFM *console = TfmBase::Create<TScriptFM>(nullptr);
    QCOMPARE(console->mTables->toPlainText(), QString::fromUtf8(before));
    QCOMPARE(console->mProcedures->toPlainText(), QString());
    QCOMPARE(console->PageControl1->currentIndex(), 1);
    console->mTables->setPlainText(typed);
    console->cxButton1->click();
    console->cxButton2->click(); // the procedures editor is empty
    QCOMPARE(QFileInfo::exists(tables), fileAfter);
    // The text is compared when a file is expected; for the other rows readFile would give an
    // empty string and say nothing about the file itself.
    if (fileAfter)
        QCOMPARE(readFile(tables), typed);
    QVERIFY(!QFileInfo::exists(procedures));
    QCOMPARE(messages.texts(), QStringList());
    delete console;
}

void TestTools::scriptSaveToUnwritableFolder()
{
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    quill::test::Sandbox sandbox;
    // A folder below a plain file can be written by nobody, root included.
    writeFile(sandbox.filePath(u"blocker"_s), "x");
    TScriptFM *console = TfmBase::Create<TScriptFM>(nullptr);
    // The folder is replaced after creation, so loading has run on the usual one and the save
    // alone meets the path that cannot be created.
    console->Path = sandbox.filePath(u"blocker"_s) + u"/sub/"_s;
    console->mProcedures->setPlainText(u"CREATE PROCEDURE P AS BEGIN END"_s);
    console->cxButton2->click();
    QCOMPARE(messages.count(), 1);
    // The message must name the folder in the platform's notation. value(0) gives an empty string
    // on an empty list, where an index would be out of range.
    QVERIFY2(messages.texts().value(0).contains(QDir::toNativeSeparators(sandbox.filePath(u"blocker/sub"_s))),
             qPrintable(messages.texts().value(0)));
    // A failed save must leave the typed script in the editor, or the user would lose it.
    QCOMPARE(console->mProcedures->toPlainText(), u"CREATE PROCEDURE P AS BEGIN END"_s);
    delete console;
}

void TestTools::scriptStatements()
{
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    TScriptFM *console = TfmBase::Create<TScriptFM>(nullptr);
    // Replaces the whole statement and runs it with the button, so nothing of the previous
    // statement is left in the editor.
    auto run = [&](const QString &sql) {
        console->Memo1->setPlainText(sql);
        console->Button1->click();
    };

    run(u"select ID, CUSTNAME from CUST where ID = 1"_s);
    QCOMPARE(shownFields(*console), (QStringList{u"ID"_s, u"CUSTNAME"_s}));
    // The condition on ID picks one row, so the count shows that the result was filled and not
    // just its columns built.
    QCOMPARE(console->pScript()->recordCount(), 1);
    QVERIFY(!console->grScript->isColumnHidden(console->scriptModel()->columnOfField(u"ID")));
    console->resize(900, 500);
    saveShot(console, u"tools-console"_s);

    // Enter runs the statement and adds no line; the new result has exactly its own columns.
    console->Memo1->setPlainText(u"select PNAME from CONFIG"_s);
    console->Memo1->setFocus();
    QTest::keyClick(console->Memo1, Qt::Key_Return);
    QCOMPARE(console->Memo1->toPlainText(), u"select PNAME from CONFIG"_s);
    QCOMPARE(shownFields(*console), QStringList{u"PNAME"_s});

    // A failing statement shows the engine's text and leaves the grid as it was.
    run(u"select NO_SUCH_COLUMN from CUST"_s);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().value(0).contains(u"NO_SUCH_COLUMN"_s), qPrintable(messages.texts().value(0)));
    QCOMPARE(shownFields(*console), QStringList{u"PNAME"_s});
    // This one fails on its value and not on an unknown name. The message count runs on through
    // the test, so each refused statement raises it by one.
    run(u"update CUST set COMMENT = 1/0 where ID = 1"_s);
    QCOMPARE(messages.count(), 2);

    // Transaction control is refused; the shared transaction goes on.
    run(u"rollback"_s);
    QCOMPARE(messages.count(), 3);

    // A change is committed and the next statements and datasets keep working.
    run(u"update CUST set COMMENT = 'из консоли' where ID = 1"_s);
    QCOMPARE(messages.count(), 3);
    // An update returns no rows, and the columns of the last query, PNAME, must be gone instead of
    // standing beside an unrelated statement.
    QCOMPARE(shownFields(*console), QStringList());
    QCOMPARE(db.scalar(u"select COMMENT from CUST where ID = 1"_s).toString(), u"из консоли"_s);
    // The change is read a second time through the application's own dataset, which would fail if
    // the console had left the shared transaction unusable.
    quill::Dataset *ds = db.dm().dataset(u"spRequisitsOpen");
    ds->open();
    QCOMPARE(ds->value(u"COMMENT").toString(), u"из консоли"_s);
    ds->close();
    delete console;
}

void TestTools::mainWindowActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog"); // the modal dialog the action shows
    QTest::newRow("about") << u"actAbout"_s << u"AboutFM"_s;
    QTest::newRow("options") << u"actOptions"_s << u"OptionsFM"_s;
    QTest::newRow("requisites") << u"actRequisits"_s << u"frmRequisitsDictFM"_s;
}

void TestTools::mainWindowActions()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    UiDatabase db(Scripts::Carried);
    RecordedMessages messages;
    TMainFM w;
    QString shown;
    // Set up before the trigger, because a modal dialog holds up trigger() until it is closed. The
    // callback notes the dialog's name first and then cancels it, which lets the test go on.
    WhenModal close([&](QWidget *modal) {
        shown = modal->objectName();
        if (auto *d = qobject_cast<TfmDialog *>(modal))
            d->ClickCancel();
    });
    // The action is looked up by its object name, so the names in the data rows must match those
    // in the main window.
    w.findChild<QAction *>(action)->trigger();
    QVERIFY(close.ran());
    QCOMPARE(shown, dialog);
    QCOMPARE(messages.texts(), QStringList());
    // The requisites dataset is closed again after its card.
    QVERIFY(!db.dm().dataset(u"spRequisitsOpen")->isOpen());
}

void TestTools::mainWindowOpensConsole()
{
    UiDatabase db(Scripts::Carried);
    TMainFM w;
    w.actShowScript->trigger();
    auto *console = qobject_cast<TScriptFM *>(w.childFor(w.actShowScript));
    QVERIFY(console);
    QCOMPARE(console->windowTitle(), w.actShowScript->text());
    // One instance: the action brings the open console back.
    w.actShowScript->trigger();
    // Comparing the pointers proves that it is the same console, which an equal title would not.
    QCOMPARE(w.childFor(w.actShowScript), console);
    // absolutePath() gives no slash at the end, but Path carries one so that file names can be
    // appended to it directly.
    QCOMPARE(console->Path, QDir(db.dm().programFolder()).absolutePath() + u'/');
}

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the class,
// hence the include that follows.
QUILL_TEST_MAIN(TestTools)

#include "tst_tools.moc"
