/*
 * Prints the documents of repair orders from their RTF templates and compares what LibreOffice
 * reads in them with expected lines. One Shop, filled in initTestCase, holds an order for each
 * case. Tests of content call MakeZakaz directly, read the file back with trimmedLines and look
 * for neighbouring cells with containsRun; tests of a whole print run go through printFromList,
 * which works the order list, the choice of documents and the closing message. The URL opener,
 * PATH, the template folder and the order list's dataset are shared by the whole program, so
 * whoever changes one puts it back through a destructor or a scope guard.
 */
#include "DocumentText.h"
#include "Settings.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uBaseForm.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"
#include "uOrderFM.h"
#include "uSelectPrintDocFM.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace quill::test;
using quill::ui::MakeZakaz;

namespace {

// The shop, three customers' orders and the order list open over them, as the print action
// of the list finds them. The orders are of 17 December 2025 (VAT at 20 %) unless said.
//   A: a service of 1000 for one standard hour worked 2 hours, 3 filters at 500; the customer
//      has no registration code (so no tax number and code either).
//   B: lines whose VAT (20 % inside the sums) totals 675.
//   C: a service priced 1000 for 2 standard hours, worked 3 hours.
//   D: a customer whose name looks like RTF and like a placeholder.
//   E: no lines.  F: no customer.  G: a number that climbs out of the document folder.
//   H: made now, so that the order list's own period shows it.
//   I: a sum too large to be written in words, whose VAT is not.
//   K: a discounted order of a company: two services by two masters, both under the order's
//      discount of 7 %, a material with a line discount of 12.5 %, a material without one, a
//      part the customer left; the vehicle has a make, a model, a plate and a VIN.
//   Taxes by date (the rows added to the shop's): J of 10.12.2026 at the general 22 %; M of
//   10.06.2026 under the simplified system without VAT; L of 10.09.2026 at its 5 %. Each has
//   one service of 1220.
//   N: an oil measured in litres at 412.38, the quantity as a case sets it.
struct Shop
{
    // Declared first because the constructor and the helpers below fill it, and so that it is
    // destroyed after the maps.
    UiDatabase db{UiDatabase::Scripts::Carried};
    // Both maps go by the letters listed above. A key that is not there gives 0 here and an empty
    // text in numbers, which is how the tests ask for "no order".
    QHash<QString, int> orders;
    QHash<QString, QString> numbers;

    int insert(const QString &sql, const QVariantList &values = {})
    {
        // The returned ID is the only handle on the new row, so the helpers can chain: a
        // customer's ID goes into an order, an order's into its lines. An empty result reads as 0.
        return db.dm().pFIBDatabaseMain.execute(sql + u" returning ID"_qs, values).value(0).toInt();
    }
    int customer(const QString &name, const QVariant &inn, const QVariant &kpp)
    {
        // Address and phone are the same for every customer made here, and the expected buyer
        // lines rely on them. The tax numbers are variants so that a null can be stored, which is
        // not the same as an empty text.
        return insert(u"insert into CUST (CUSTNAME, ADDRESS, HOME_PHONE, INN, KPP) values (?, ?, ?, ?, ?)"_qs,
                      {name, u"г. Тверь, ул. Советская, 5"_qs, u"+7 4822 55-01-02"_qs, inn, kpp});
    }
    int order(const QString &key, const QVariant &customer, const QString &comment = {})
    {
        // Every order gets a vehicle of its own, with a plate counted from the orders made so far:
        // the first has А100ВС69, the second А101ВС69. The VIN and engine are the same unless a
        // case changes them afterwards.
        const int vehicle = insert(u"insert into AUTO (MODNAME, REG, VIN, DRIVE, COLNAME)"
                                   " values (1, ?, 'WVWZZZ3CZ9E000001', '2.0 TSI', 'серебристый')"_qs,
                                   {u"А%1ВС69"_qs.arg(100 + orders.size())});
        const int id = insert(u"insert into ORDERS (CREATE_DATE, IDSTATUS, IDCUST, IDAUTO, COMMENT)"
                              " values ('17.12.2025 10:30', 1, ?, ?, ?)"_qs,
                              {customer, vehicle, comment});
        orders.insert(key, id);
        // The insert leaves the number out, so the one the database gave is read back; the tests
        // build file names and titles from it.
        numbers.insert(key, db.scalar(u"select NUM from ORDERS where ID = %1"_qs.arg(id)).toString());
        return id;
    }
    void service(int order, const QString &name, double cost, double hours, double worked)
    {
        // The cost covers all the standard hours of the service, so the printed unit price is cost
        // divided by hours and the quantity is the hours worked. For order C that is 1000 / 2 =
        // 500, times 3 worked hours = 1500. Each call adds a service row even when the name
        // already exists, as with "Мойка".
        const int serv =
            insert(u"insert into SERV (SERVNAME, HOURS, COST) values (?, ?, ?)"_qs, {name, hours, cost});
        insert(u"insert into ORDSERV (IDORDER, IDSERV, OHOURS) values (?, ?, ?)"_qs, {order, serv, worked});
    }
    void material(int order, const QString &name, double cost, int count)
    {
        // The count here is whole. A fractional quantity, as order N needs, is written by an
        // update of the order line later.
        const int mat =
            insert(u"insert into MAT (MATNAME, COST, QUANTITY) values (?, ?, 100)"_qs, {name, cost});
        insert(u"insert into ORDMAT (IDORDER, IDMAT, OCNT) values (?, ?, ?)"_qs, {order, mat, count});
    }

    void discountedOrder()
    {
        // The figures of K, which several tests rely on: services 1500 × 1.5 = 2250 and 1150, oil
        // 812.40 × 2 = 1624.80, filter 437.35, together 5462.15. Discounts are 157.50 + 80.50 +
        // 203.10 = 441.10, which leaves 5021.05 to pay.
        const int company = customer(u"ООО «Ладога»"_qs, u"6903000004"_qs, u"690301001"_qs);
        db.exec(u"update CUST set FULL_NAME = 'Общество с ограниченной ответственностью «Ладога»',"
                " JUR_ADDR = 'г. Тверь, ул. Заводская, 12' where ID = %1"_qs.arg(company));
        const int k = order(u"K"_qs, company);
        db.exec(u"update ORDERS set GUARANTEE = 6, DISCOUNT = 7 where ID = %1"_qs.arg(k));
        // Replaces the make, model, plate and VIN that order() gave the vehicle, reached through
        // the order because its ID was not kept.
        db.exec(u"update AUTO set MARK = (select ID from MARK where MARKNAME = 'Volkswagen'),"
                " MODNAME = (select ID from MODEL where MODNAME = 'Passat'), REG = 'М777ОР69',"
                " VIN = 'WVWZZZ3CZ9E123456' where ID = (select IDAUTO from ORDERS where ID = %1)"_qs.arg(k));
        const int kuznetsov = insert(u"insert into EMPLS (EMPLNAME) values ('Кузнецов А. В.')"_qs);
        const int orlov = insert(u"insert into EMPLS (EMPLNAME) values ('Орлов Д. С.')"_qs);
        service(k, u"Замена ремня ГРМ"_qs, 3000, 2, 1.5);
        service(k, u"Диагностика подвески"_qs, 1150, 1, 1);
        auto &engine = db.dm().pFIBDatabaseMain;
        // The first master is set by the service's name. It has to come before the next update,
        // which gives the second master to whatever line of the order still has none.
        engine.execute(
            u"update ORDSERV set IDEMPL = ? where IDORDER = ? and IDSERV = (select max(ID) from SERV"
            " where SERVNAME = 'Замена ремня ГРМ')"_qs,
            {kuznetsov, k});
        engine.execute(u"update ORDSERV set IDEMPL = ? where IDORDER = ? and IDEMPL is null"_qs, {orlov, k});
        // Puts the 7 % on the service lines, so it runs after they are inserted. The materials are
        // added later and keep discounts of their own: 12.5 % on the oil, none on the filter.
        engine.executeProcedure(u"spOrdServUpdDiscount"_qs, {k, 7});
        material(k, u"Масло моторное 5W-30"_qs, 812.40, 2);
        material(k, u"Фильтр воздушный"_qs, 437.35, 1);
        db.exec(u"update ORDMAT set DISCOUNT = 12.5 where IDORDER = %1 and IDMAT = (select max(ID) from MAT"
                " where MATNAME = 'Масло моторное 5W-30')"_qs.arg(k));
        // Only the oil gets a unit here. The filter's is left as inserted, and the expected lines
        // show it as "шт".
        db.exec(u"update MAT set UNIT = 'л' where MATNAME = 'Масло моторное 5W-30'"_qs);
        insert(u"insert into ORDPARTS (IDORDER, PARTNAME, CNT, COMMENT) values (?, ?, 4, ?)"_qs,
               {k, u"Колодки тормозные передние"_qs, u"новые, в упаковке"_qs});
    }

    Shop()
    {
        // Customer 1 is the shop. Its requisites must be filled in, because printing from the
        // order list asks a question while they are missing or still placeholders, and the runs
        // through that list expect no such question.
        db.exec(u"update CUST set CUSTNAME = 'ООО «Автосервис Квилл»', ADDRESS = 'г. Тверь, пр. Ленина, 1',"
                " HOME_PHONE = '+7 4822 11-22-33', INN = '6901000001', BANK = 'ПАО Банк Тверь',"
                " BIK = '042809001', PAY_ACC = '40702810000000000001', CORR_ACC = '30101810000000000001',"
                " GEN_DIR = 'Петров П. П.', GLAV_BUH = 'Сидорова С. С.', KPP = '690101001',"
                " FULL_NAME = 'Общество с ограниченной ответственностью «Автосервис Квилл»',"
                " JUR_ADDR = 'г. Тверь, пр. Ленина, 1, офис 3' where ID = 1"_qs);
        const int plain = customer(u"Иванов Иван Иванович"_qs, u"690100000002"_qs, QVariant());
        // A is the first order made, and its documents are expected under the number P-80001. An
        // order inserted before it would take that number; the tests of other orders look theirs
        // up in numbers.
        const int a = order(u"A"_qs, plain, u"Стук в подвеске"_qs);
        service(a, u"Замена масла"_qs, 1000, 1, 2);
        material(a, u"Фильтр масляный"_qs, 500, 3);
        const int b = order(u"B"_qs, customer(u"ООО «Ромашка»"_qs, u"6902000003"_qs, u"690201001"_qs));
        service(b, u"Диагностика"_qs, 2700, 1, 1);
        material(b, u"Свеча зажигания"_qs, 450, 3);
        const int c = order(u"C"_qs, plain);
        service(c, u"Развал-схождение"_qs, 1000, 2, 3);
        const int d = order(u"D"_qs, customer(u"#nomer# {Ёж} \\par"_qs, QVariant(), QVariant()));
        service(d, u"Мойка"_qs, 300, 1, 1);
        order(u"E"_qs, plain);
        // A null customer, with a service line present, so that the missing customer is the only
        // reason to refuse this order.
        service(order(u"F"_qs, QVariant()), u"Мойка"_qs, 300, 1, 1);
        const int g = order(u"G"_qs, plain);
        service(g, u"Мойка"_qs, 300, 1, 1);
        // The database numbered the order on insert, so the number is overwritten afterwards. The
        // map has to follow, since the expected output path is built from it.
        db.exec(u"update ORDERS set NUM = '/../../P-1' where ID = %1"_qs.arg(g));
        numbers[u"G"_qs] = u"/../../P-1"_qs;
        // 20 trillion at 20 % inside the sum holds a VAT of about 3.33 trillion. The first is
        // beyond what can be written in words, the second is not, so one document shows both sides
        // of the limit.
        service(order(u"I"_qs, plain), u"Ремонт флота"_qs, 2e13, 1, 1);
        discountedOrder();
        // Each row holds from its date until the next one: no VAT from June 2026, 5 % from
        // September, the general 22 % from December. Orders of December 2025 lie before them all
        // and stay at 20 %.
        for (const char *row :
             {"'01.06.2026', 'УСН', null", "'01.09.2026', 'УСН', 5", "'01.12.2026', 'ОСН', 22"})
            db.exec(
                u"insert into TAXRATES (FROM_DATE, REGIME, RATE) values (%1)"_qs.arg(QString::fromUtf8(row)));
        for (const auto &[key, date] :
             {std::pair{"J", "10.12.2026"}, {"M", "10.06.2026"}, {"L", "10.09.2026"}}) {
            // order() dates everything 17.12.2025, so the date is moved afterwards. With the same
            // price in all three, only the date can explain a difference in the printed VAT.
            const int id = order(QString::fromLatin1(key), plain);
            db.exec(
                u"update ORDERS set CREATE_DATE = '%1 10:30' where ID = %2"_qs.arg(QString::fromLatin1(date))
                    .arg(id));
            service(id, u"Ремонт двигателя"_qs, 1220, 1, 1);
        }
        // The variable l holds order N; order L was made in the loop above.
        const int l = order(u"N"_qs, plain);
        material(l, u"Масло трансмиссионное"_qs, 412.38, 1);
        db.exec(u"update MAT set UNIT = 'л' where MATNAME = 'Масло трансмиссионное'"_qs);
        const int h = order(u"H"_qs, plain);
        db.exec(u"update ORDERS set CREATE_DATE = 'NOW' where ID = %1"_qs.arg(h));
        service(h, u"Мойка"_qs, 300, 1, 1);
        // Opened after the last insert, so that it holds all the orders. Tests that filter this
        // dataset open it again when they are done, because other functions look for their orders
        // there.
        db.dm().dataset(u"spOrdersOpen")->open();
    }
};

// Opens nothing: records what the desktop would have been asked to open.
struct Desktop
{
    QStringList opened;
    // When false, the address is still recorded but the opener reports failure, as a desktop
    // without a program for RTF would.
    bool canOpen = true;
    // The lambda reads canOpen at the time of the call, so a test may change it after the object
    // is made. It holds this, so the object must not be copied or moved.
    TGridFrame::UrlOpener previous = TGridFrame::setUrlOpener([this](const QUrl &url) {
        opened.append(url.toLocalFile());
        return canOpen;
    });
    ~Desktop() { TGridFrame::setUrlOpener(previous); }
};

QStringList trimmedLines(const QString &path)
{
    QString error;
    // An unreadable file gives an empty list and a warning; the searches for expected lines then
    // fail in the caller.
    QStringList lines = documentLines(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    // Only the ends are trimmed. No-break spaces inside an amount stay, which is why expected
    // texts go through nb() before they are compared. Empty lines stay too, since they are the
    // empty cells of a table.
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

bool containsRun(const QStringList &lines, const QStringList &run)
{
    // Compares whole lines at every start that leaves room for the run, so a run longer than the
    // document is never found and an empty one always is. As each table cell is a line, a run
    // proves that the cells are neighbours in that order, empty cells included.
    for (qsizetype i = 0; i + run.size() <= lines.size(); ++i)
        if (lines.mid(i, run.size()) == run)
            return true;
    return false;
}

// The texts as a document prints them: "_" stands for the no-break space that keeps an amount
// ("5_021,05_р.") on one line.
QString nb(QString text)
{
    // Every underscore is replaced, so an expected text cannot contain a real one.
    return text.replace(u'_', QChar(0x00A0));
}
QStringList nb(QStringList texts)
{
    for (QString &t : texts)
        t = nb(t);
    return texts;
}

// An amount as printed ("4 184,21", no-break spaces), in kopecks; -1 when the text is none.
qint64 printedKopecks(QString text)
{
    // "4 184,21" becomes "4184.21" and then 418421. Only no-break spaces are removed: an amount
    // printed with ordinary blanks gives -1, as does an empty cell.
    text.remove(QChar(0x00A0)).replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Rounded rather than cut, because a value such as 4184.21 has no exact binary form and its
    // product with 100 may fall just below the whole number. Whole kopecks can then be added and
    // compared exactly.
    return ok ? qRound64(value * 100) : -1;
}

// Programs of the test's own first on PATH (alone on it unless withSystem) while the object
// lives; each records its arguments, one a line, in <its path>.log. What was found for PDF and
// printing is looked up again, before and after.
class FakePrograms
{
public:
    explicit FakePrograms(const QHash<QString, QByteArray> &bodies, bool withSystem = false)
        : m_previous(qgetenv("PATH"))
    {
        // Each body is put behind a line that logs the arguments, so an empty body is a program
        // that notes its call, does nothing more and succeeds. The log is appended to: several
        // calls end up in one file.
        for (auto it = bodies.begin(); it != bodies.end(); ++it) {
            QFile f(path(it.key()));
            if (!f.open(QIODevice::WriteOnly) ||
                f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n" + it.value() + '\n') < 0)
                qFatal("cannot write %s", qPrintable(f.fileName()));
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Without the system's PATH the machine's own soffice, lp and lpr cannot be found,
        // whatever is installed. The scripts must then manage with shell built-ins or full paths,
        // as /bin/sleep in the test of cancelling.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + (withSystem ? ':' + m_previous : QByteArray()));
        quill::ui::forgetPrintTools();
    }
    ~FakePrograms()
    {
        // PATH goes back first and the remembered tools are dropped second; the other way round, a
        // lookup in between could still find the fakes.
        qputenv("PATH", m_previous);
        quill::ui::forgetPrintTools();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList arguments(const QString &name) const
    {
        QFile f(path(name) + u".log"_qs);
        // No log means that the program was never called, which reads as an empty list. Empty
        // arguments are dropped as well, so the list suits comparisons of file names and options.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // The folder goes away with the object, and the logs with it, so arguments() has to be asked
    // while the object lives.
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Turns every file after "--outdir <folder>" into <folder>/<base name>.pdf at once, as
// LibreOffice would, only faster.
const QByteArray kConverter =
    "out=''; next=''\n"
    "for a in \"$@\"; do\n"
    "  if [ \"$next\" = out ]; then out=\"$a\"; next=''; continue; fi\n"
    "  case \"$a\" in\n"
    "    --outdir) next=out ;;\n"
    "    /*) f=\"${a##*/}\"; printf '%%PDF-1.4 %s\\n' \"$f\" > \"$out/${f%.*}.pdf\" ;;\n"
    "  esac\n"
    "done";

// No such process, or one that has ended and waits to be reaped.
bool processGone(const QByteArray &pid)
{
    QFile stat(u"/proc/"_qs + QString::fromLatin1(pid) + u"/stat"_qs);
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state is the letter after the command name, which stands in brackets and may itself
    // contain spaces or brackets; hence the search from the end. In "123 (sleep) Z 1" the last
    // bracket is at 10 and the letter at 12.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

bool isMessageBox(QWidget *w)
{
    // Used as the filter of a WhenModal, so that a watcher for the closing message does not take
    // the choice of documents or the progress window for it.
    return qobject_cast<QMessageBox *>(w) != nullptr;
}

// What the message of a print run showed.
struct Told
{
    // Stays false when no message box came within the waiting time, which is the expected outcome
    // for a single document that is simply opened.
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text, details;
    bool openFolder = false; // it offered "Открыть папку"
};

// Presses the space bar on a box whose state differs, or on the choice of output, as a person
// does.
void tick(QAbstractButton *button, bool on)
{
    // Space toggles a check box, so it is sent only when the state differs; a radio button can be
    // switched on this way but not off.
    if (button->isChecked() != on) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    // A failure here marks the test as failed but returns from tick() only, so the caller's dialog
    // still goes on to be closed.
    QCOMPARE(button->isChecked(), on);
}

} // namespace

// Qt Test runs the slots in the order in which they are declared, each _data function supplying
// the rows of its namesake. All of them print from the same Shop into the same document folder, so
// a file may be left from an earlier function; tests that check whether a file was made remove it
// first.
class TestOrderDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void documentsOfAnOrder_data();
    void documentsOfAnOrder();
    void discountedOrder_data();
    void discountedOrder();
    void vatInvoiceAddsUp();
    void quantityPrintedWithItsUnit_data();
    void quantityPrintedWithItsUnit();
    void refusals_data();
    void refusals();
    void failedPrintKeepsThePreviousDocument();
    void sumTooLargeForWordsIsNotWritten();
    void templatesResavedByLibreOffice_data();
    void templatesResavedByLibreOffice();
    void twoDocumentsTwoFiles();
    void nothingOpensTheDocument();
    void printFromTheOrderList_data();
    void printFromTheOrderList();
    void runOfSeveralDocuments_data();
    void runOfSeveralDocuments();
    void pdfOfEveryKind();
    void toThePrinter_data();
    void toThePrinter();
    void cancelTheConversion();
    void choiceWithoutPrograms_data();
    void choiceWithoutPrograms();
    void outputChoiceIsRemembered();
    void vatByDateAndRegime_data();
    void vatByDateAndRegime();
    void vatInvoiceOfferedWithVatOnly_data();
    void vatInvoiceOfferedWithVatOnly();
    void unfilledRequisitesAskBeforePrinting_data();
    void unfilledRequisitesAskBeforePrinting();

private:
    // Prints from the order list with the order under the cursor (none when empty), the kinds
    // ticked and the output chosen in the choice, as a person does; what the run's message
    // showed is given back, its "Открыть папку" clicked when pressOpenFolder.
    Told printFromList(const QString &order, const QStringList &kinds, quill::ui::PrintOutput output,
                       bool pressOpenFolder = false, int waitMs = 10000);

    std::unique_ptr<Shop> m_shop;
};

void TestOrderDocuments::initTestCase()
{
    quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR));
    // LibreOffice's profile of this suite's own, whatever the machine's cache folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir(qEnvironmentVariable("HOME")).filePath(u"cache"_qs)));
    // Built once for the whole program. A test that changes a row therefore puts it back, as the
    // one on requisites does, or changes an order that no other test reads, as the quantity of N.
    m_shop = std::make_unique<Shop>();
}

Told TestOrderDocuments::printFromList(const QString &order, const QStringList &kinds,
                                       quill::ui::PrintOutput output, bool pressOpenFolder, int waitMs)
{
    Told told;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    // The dataset is kept apart from the window because the guard below uses it after the window
    // is deleted.
    quill::Dataset *orders = list->frmOrders->dataset();
    // Runs on every way out, the early return included. The window goes first; then its filters
    // are cleared, so that reopening the dataset brings back the orders of all periods.
    const auto restore = qScopeGuard([&] {
        delete list;
        for (const QString &p : orders->paramNames())
            orders->setParam(p, QVariant());
        orders->open(); // the other functions find every order there
    });
    if (order.isEmpty()) {
        // A number no order has empties the list, so there is nothing under the cursor. If a row
        // were left, the test would print a real order, hence the stop just below.
        orders->setParam(u"F_NUM"_qs, u"нет такого"_qs);
        orders->open();
        if (!orders->isEmpty())
            qFatal("the list is not empty");
    } else if (!orders->locate(u"ID", m_shop->orders.value(order))) {
        // qFail records the failure but does not leave the function, so the return is needed to
        // keep another order from being printed.
        QTest::qFail("the order is not in the list", __FILE__, __LINE__);
        return told;
    }
    // Both watchers have to be armed before the action is triggered: trigger() does not return
    // while the dialogs are open, and it is the watchers that answer them.
    WhenModal choose([&](QWidget *w) {
        auto *choice = qobject_cast<TSelectPrintDocFM *>(w);
        QVERIFY(choice);
        // The kind is the box's object name without its first two characters. All the boxes are
        // set, not only the wanted ones, because the choice may open with some already ticked.
        for (QCheckBox *box : choice->findChildren<QCheckBox *>())
            tick(box, kinds.contains(box->objectName().mid(2)));
        QRadioButton *chosen = output == quill::ui::PrintOutput::Printer     ? choice->rbPrinter
                               : output == quill::ui::PrintOutput::RtfAndPdf ? choice->rbPdf
                                                                             : choice->rbRtf;
        tick(chosen, true);
        QTest::mouseClick(choice->AdvGlowButton1, Qt::LeftButton);
    });
    WhenModal read(
        [&](QWidget *w) {
            // The filter given to the watcher lets nothing but a QMessageBox through, so the cast
            // needs no check.
            auto *box = static_cast<QMessageBox *>(w);
            told.shown = true;
            told.icon = box->icon();
            told.title = box->windowTitle();
            told.text = box->text();
            told.details = box->informativeText();
            // The folder button exists only when there is something to show. The pointer may be
            // null, and both the flag and the click below allow for that.
            QPushButton *open = box->findChild<QPushButton *>(u"btnOpenFolder"_qs);
            told.openFolder = open && open->isVisible() && open->text() == u"Открыть папку";
            const QString tag = QString::fromUtf8(QTest::currentDataTag() ? QTest::currentDataTag() : "");
            // The picture is named after the test function and its data row, so rows do not
            // overwrite each other's. A function without rows has no tag, and the name then ends
            // with the function.
            box->grab().save(screenshotFolder() + u"/print-"_qs +
                             QString::fromUtf8(QTest::currentTestFunction()) +
                             (tag.isEmpty() ? QString() : u'-' + tag) + u".png"_qs);
            // The box has to be closed one way or the other, or the print action would never
            // return. If the folder button was wanted but is missing, OK is pressed and
            // told.openFolder stays false for the caller to check.
            QTest::mouseClick(pressOpenFolder && open ? static_cast<QAbstractButton *>(open)
                                                      : box->button(QMessageBox::Ok),
                              Qt::LeftButton);
        },
        waitMs, isMessageBox);
    list->actPrint->trigger();
    // Only the choice of documents must have appeared. Whether a message followed is left to the
    // caller, who reads it from told.shown.
    if (!choose.ran())
        QTest::qFail("the choice did not come", __FILE__, __LINE__);
    return told;
}

void TestOrderDocuments::documentsOfAnOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");     // lines that stand together in the document
    QTest::addColumn<QStringList>("present"); // lines that stand somewhere in it
    QTest::addColumn<QString>("literal");     // a value printed as typed, placeholder-like or not

    // Lines without a discount leave its two cells empty; "_" stands for a no-break space.
    const QStringList shortLines{u"№"_qs,
                                 u"Наименование работ и материалов"_qs,
                                 u"Кол-во"_qs,
                                 u"Цена"_qs,
                                 u"Скидка, %"_qs,
                                 u"Скидка"_qs,
                                 u"Сумма"_qs,
                                 u"1"_qs,
                                 u"Замена масла"_qs,
                                 u"2"_qs,
                                 u"1_000,00_р."_qs,
                                 QString(),
                                 QString(),
                                 u"2_000,00_р."_qs,
                                 u"2"_qs,
                                 u"Фильтр масляный"_qs,
                                 u"3_шт"_qs,
                                 u"500,00_р."_qs,
                                 QString(),
                                 QString(),
                                 u"1_500,00_р."_qs};
    QStringList masterLines = shortLines;
    masterLines.insert(2, u"Мастер"_qs);
    masterLines.insert(10, QString());
    masterLines.insert(18, QString());
    // This customer has a tax number but no registration code, and the pair is then left out
    // altogether: the cell after the caption is empty rather than half filled.
    const QStringList customer{u"ИНН/КПП:"_qs, QString(), u"Двигатель:"_qs, u"2.0 TSI"_qs};
    // 2 hours at 1000 and 3 filters at 500 make 3500. Without discounts the sum before and after
    // is the same, and the discount is printed as zero rather than left out.
    const QStringList sums{u"Сумма без скидки: 3_500,00_р."_qs, u"Скидка: 0,00_р."_qs,
                           u"Итого к оплате: 3_500,00_р."_qs,
                           u"Всего наименований 2, на сумму: Три тысячи пятьсот руб. 00 коп."_qs,
                           u"Примечание: Стук в подвеске"_qs};
    QTest::newRow("request") << u"A"_qs << u"zakaz"_qs << shortLines
                             << sums + QStringList{u"ЗАЯВКА № P-80001 от 17.12.25"_qs,
                                                   u"ООО «Автосервис Квилл»"_qs}
                             << QString();
    QTest::newRow("request-customer") << u"A"_qs << u"zakaz"_qs << customer << QStringList{} << QString();
    QTest::newRow("work-order") << u"A"_qs << u"zakaz-nar"_qs << masterLines
                                << QStringList{u"ЗАКАЗ-НАРЯД № P-80001 от 17.12.25"_qs,
                                               u"Итого по заказ-наряду: 3_500,00_р."_qs,
                                               u"В том числе НДС: 583,33_р."_qs,
                                               u"Гарантийный срок на выполненные работы: нет"_qs}
                                << QString();
    // A table of the customer's parts without any entries still has one row, with "нет" in the
    // name column. The run goes on to the warranty line to show that no further row follows.
    QTest::newRow("work-order-without-parts")
        << u"A"_qs << u"zakaz-nar"_qs << QStringList{u"№"_qs,
                                                     u"Наименование"_qs,
                                                     u"Кол-во"_qs,
                                                     u"Примечание"_qs,
                                                     QString(),
                                                     u"нет"_qs,
                                                     QString(),
                                                     QString(),
                                                     u"Гарантийный срок на выполненные работы: нет"_qs}
        << QStringList{} << QString();
    QTest::newRow("act") << u"A"_qs << u"act"_qs
                         << QStringList{u"1"_qs,           u"Замена масла"_qs, QString(), u"2"_qs,
                                        u"1_000,00_р."_qs, QString(),          QString(), u"2_000,00_р."_qs}
                         << QStringList{u"АКТ № P-80001 от 17.12.25"_qs, u"Итого: 3_500,00_р."_qs}
                         << QString();
    // The run starts at the last heading and ends at the first total, so it would break if a row
    // were missing, doubled or left over from the template. The tax is inside the sums: 2000 × 20
    // / 120 = 333.33 and 1500 × 20 / 120 = 250, together 583.33.
    QTest::newRow("invoice") << u"A"_qs << u"schet"_qs
                             << QStringList{u"Всего"_qs,
                                            u"1"_qs,
                                            u"Замена масла"_qs,
                                            u"2"_qs,
                                            u"1_000,00_р."_qs,
                                            u"2_000,00_р."_qs,
                                            QString(),
                                            QString(),
                                            u"20%"_qs,
                                            u"333,33_р."_qs,
                                            u"2_000,00_р."_qs,
                                            u"2"_qs,
                                            u"Фильтр масляный"_qs,
                                            u"3_шт"_qs,
                                            u"500,00_р."_qs,
                                            u"1_500,00_р."_qs,
                                            QString(),
                                            QString(),
                                            u"20%"_qs,
                                            u"250,00_р."_qs,
                                            u"1_500,00_р."_qs,
                                            u"Сумма без скидки: 3_500,00_р."_qs}
                             << QStringList{u"Всего наименований 2, на сумму 3_500,00_р."_qs,
                                            u"Три тысячи пятьсот руб. 00 коп."_qs,
                                            u"В том числе НДС: Пятьсот восемьдесят три руб. 33 коп."_qs,
                                            u"40702810000000000001"_qs,
                                            // A buyer without ИНН/КПП: no empty place left for it.
                                            u"Покупатель: Иванов Иван Иванович, г. Тверь, ул. Советская, 5, "
                                            "тел. +7 4822 55-01-02"_qs}
                             << QString();
    QTest::newRow("vat-invoice")
        << u"A"_qs << u"schet-fact"_qs
        << QStringList{u"1"_qs,
                       u"Замена масла"_qs,
                       QString(),
                       u"2"_qs,
                       u"1_000,00"_qs,
                       QString(),
                       u"1_666,67"_qs,
                       u"без акциза"_qs,
                       u"20%"_qs,
                       u"333,33"_qs,
                       u"2_000,00"_qs,
                       u"2"_qs,
                       u"Фильтр масляный"_qs,
                       u"шт"_qs,
                       u"3"_qs,
                       u"500,00"_qs,
                       QString(),
                       u"1_250,00"_qs,
                       u"без акциза"_qs,
                       u"20%"_qs,
                       u"250,00"_qs,
                       u"1_500,00"_qs}
        << QStringList{u"ИНН/КПП покупателя:"_qs,
                       u"Грузополучатель и его адрес: Иванов Иван Иванович, г. Тверь, ул. Советская, 5"_qs,
                       u"Сумма налога прописью: Пятьсот восемьдесят три руб. 33 коп."_qs}
        << QString();
    // One service at 2700 and 3 plugs at 450 make 4050, of which 675 is VAT. Round kopecks must
    // still appear in words, as "00 коп.".
    QTest::newRow("vat-675-in-words")
        << u"B"_qs << u"schet"_qs
        << QStringList{u"В том числе НДС: 675,00_р."_qs, u"Всего к оплате: 4_050,00_р."_qs}
        << QStringList{u"В том числе НДС: Шестьсот семьдесят пять руб. 00 коп."_qs} << QString();
    QTest::newRow("unit-price-of-standard-hours") << u"C"_qs << u"schet"_qs
                                                  << QStringList{u"1"_qs,
                                                                 u"Развал-схождение"_qs,
                                                                 u"3"_qs,
                                                                 u"500,00_р."_qs,
                                                                 u"1_500,00_р."_qs,
                                                                 QString(),
                                                                 QString(),
                                                                 u"20%"_qs,
                                                                 u"250,00_р."_qs,
                                                                 u"1_500,00_р."_qs,
                                                                 u"Сумма без скидки: 1_500,00_р."_qs}
                                                  << QStringList{} << QString();
    // The customer's name holds a placeholder, braces and a control word of RTF. All of it must
    // come out as text: neither filled in by a later replacement nor read as markup.
    QTest::newRow("customer-printed-as-typed")
        << u"D"_qs << u"zakaz"_qs << QStringList{u"Наименование:"_qs, u"#nomer# {Ёж} \\par"_qs}
        << QStringList{} << u"#nomer#"_qs;
}

void TestOrderDocuments::documentsOfAnOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    QFETCH(QStringList, present);
    QFETCH(QString, literal);
    RecordedMessages messages;
    Desktop desktop;
    // The file is named by the kind and the order's number, in the user's document folder. The
    // opener must have received exactly that path, once.
    MakeZakaz(m_shop->orders.value(order), kind);
    QCOMPARE(messages.texts(), QStringList());
    const QString file = DataDM->UserDocFolder + kind + m_shop->numbers.value(order) + u".rtf"_qs;
    QCOMPARE(desktop.opened, QStringList{file});

    const QStringList lines = trimmedLines(file);
    QVERIFY(!lines.isEmpty());
    QString text = lines.join(u'\n');
    // The literal is taken out of a copy of the text only; the search for the run below still sees
    // the name as printed.
    if (!literal.isEmpty())
        text.remove(literal);
    // Looks for letters between two number signs, so a single sign in ordinary text is not
    // mistaken for a placeholder left unfilled.
    const QRegularExpression placeholder(u"#[A-Za-z]+#"_qs);
    QVERIFY2(!placeholder.match(text).hasMatch(), qPrintable(placeholder.match(text).captured()));
    QVERIFY2(containsRun(lines, nb(run)), qPrintable(lines.join(u" | ")));
    for (const QString &line : present)
        QVERIFY2(lines.contains(nb(line)), qPrintable(line));
}

void TestOrderDocuments::discountedOrder_data()
{
    // The expected figures follow from Shop::discountedOrder. In the VAT invoice the percentage
    // and the amount of a discount share one cell on two lines, so a line without a discount has a
    // single empty entry there, while the other documents have two.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QStringList>>("runs"); // each: lines that stand together ("%1": the number)
    QTest::addColumn<QStringList>("present");     // lines that stand somewhere in the document

    // Price, discount and sum of each line: the order's 7 % on the services, 12.5 % on the oil.
    const QList<QStringList> lines{
        {u"1"_qs, u"Замена ремня ГРМ"_qs, u"1,5"_qs, u"1_500,00_р."_qs, u"7%"_qs, u"157,50_р."_qs,
         u"2_092,50_р."_qs},
        {u"2"_qs, u"Диагностика подвески"_qs, u"1"_qs, u"1_150,00_р."_qs, u"7%"_qs, u"80,50_р."_qs,
         u"1_069,50_р."_qs},
        {u"3"_qs, u"Масло моторное 5W-30"_qs, u"2_л"_qs, u"812,40_р."_qs, u"12,5%"_qs, u"203,10_р."_qs,
         u"1_421,70_р."_qs},
        {u"4"_qs, u"Фильтр воздушный"_qs, u"1_шт"_qs, u"437,35_р."_qs, QString(), QString(), u"437,35_р."_qs},
    };
    // The same with the master of each line after its name.
    const QStringList masters{u"Кузнецов А. В."_qs, u"Орлов Д. С."_qs, QString(), QString()};
    // The master goes in after the number and the name. Two of the four cells are empty, since a
    // material has no master.
    QList<QStringList> withMasters;
    for (qsizetype i = 0; i < lines.size(); ++i)
        withMasters.append(lines[i].mid(0, 2) + QStringList{masters[i]} + lines[i].mid(2));
    // Make and model come from two separate tables and are printed as one text.
    const QList<QStringList> vehicle{{u"Марка, модель:"_qs, u"Volkswagen Passat"_qs},
                                     {u"Гос. номер:"_qs, u"М777ОР69"_qs},
                                     {u"VIN:"_qs, u"WVWZZZ3CZ9E123456"_qs},
                                     {u"ИНН/КПП:"_qs, u"6903000004/690301001"_qs}};
    const QList<QStringList> parts{{u"№"_qs, u"Наименование"_qs, u"Кол-во"_qs, u"Примечание"_qs, u"1"_qs,
                                    u"Колодки тормозные передние"_qs, u"4"_qs, u"новые, в упаковке"_qs}};
    // The discount of 441.10 adds up amounts already rounded per line: 157.50 + 80.50 + 203.10.
    // The VAT below is likewise 348.75 + 178.25 + 236.95 + 72.89 = 836.84.
    const QStringList sums{u"Сумма без скидки: 5_462,15_р."_qs, u"Скидка: 441,10_р."_qs};
    const QString inWords = u"Пять тысяч двадцать один руб. 05 коп."_qs;
    const QString warranty = u"Гарантийный срок на выполненные работы: 6 мес."_qs;

    QTest::newRow("request") << u"zakaz"_qs << lines + vehicle
                             << sums + QStringList{u"Итого к оплате: 5_021,05_р."_qs,
                                                   u"Всего наименований 4, на сумму: "_qs + inWords};
    QTest::newRow("work-order") << u"zakaz-nar"_qs << withMasters + vehicle + parts
                                << sums + QStringList{u"В том числе НДС: 836,84_р."_qs,
                                                      u"Итого по заказ-наряду: 5_021,05_р."_qs, warranty,
                                                      u"Всего наименований 4, на сумму: "_qs + inWords};
    QTest::newRow("act") << u"act"_qs << withMasters + vehicle + parts
                         << sums + QStringList{u"В том числе НДС: 836,84_р."_qs, u"Итого: 5_021,05_р."_qs,
                                               warranty};
    QTest::newRow("invoice")
        << u"schet"_qs
        << QList<QStringList>{{u"1"_qs, u"Замена ремня ГРМ"_qs, u"1,5"_qs, u"1_500,00_р."_qs,
                               u"2_250,00_р."_qs, u"7%"_qs, u"157,50_р."_qs, u"20%"_qs, u"348,75_р."_qs,
                               u"2_092,50_р."_qs},
                              {u"2"_qs, u"Диагностика подвески"_qs, u"1"_qs, u"1_150,00_р."_qs,
                               u"1_150,00_р."_qs, u"7%"_qs, u"80,50_р."_qs, u"20%"_qs, u"178,25_р."_qs,
                               u"1_069,50_р."_qs},
                              {u"3"_qs, u"Масло моторное 5W-30"_qs, u"2_л"_qs, u"812,40_р."_qs,
                               u"1_624,80_р."_qs, u"12,5%"_qs, u"203,10_р."_qs, u"20%"_qs, u"236,95_р."_qs,
                               u"1_421,70_р."_qs},
                              {u"4"_qs, u"Фильтр воздушный"_qs, u"1_шт"_qs, u"437,35_р."_qs, u"437,35_р."_qs,
                               QString(), QString(), u"20%"_qs, u"72,89_р."_qs, u"437,35_р."_qs}}
        << sums + QStringList{u"В том числе НДС: 836,84_р."_qs,
                              u"Всего к оплате: 5_021,05_р."_qs,
                              inWords,
                              u"Поставщик: ООО «Автосервис Квилл», ИНН/КПП 6901000001/690101001, "
                              "г. Тверь, пр. Ленина, 1, тел. +7 4822 11-22-33"_qs,
                              u"Покупатель: ООО «Ладога», ИНН/КПП 6903000004/690301001, "
                              "г. Тверь, ул. Советская, 5, тел. +7 4822 55-01-02"_qs,
                              u"Основание: заказ-наряд № %1 от 17.12.25, автомобиль Volkswagen Passat, "
                              "гос. номер М777ОР69, VIN WVWZZZ3CZ9E123456"_qs};
    // Price with VAT and discount, then the value without tax, the rate, the tax and the
    // value with tax of the discounted line; a discount takes two lines of its cell.
    QTest::newRow("vat-invoice")
        << u"schet-fact"_qs
        << QList<QStringList>{{u"1"_qs, u"Замена ремня ГРМ"_qs, QString(), u"1,5"_qs, u"1_500,00"_qs,
                               u"7%"_qs, u"157,50"_qs, u"1_743,75"_qs, u"без акциза"_qs, u"20%"_qs,
                               u"348,75"_qs, u"2_092,50"_qs},
                              {u"2"_qs, u"Диагностика подвески"_qs, QString(), u"1"_qs, u"1_150,00"_qs,
                               u"7%"_qs, u"80,50"_qs, u"891,25"_qs, u"без акциза"_qs, u"20%"_qs, u"178,25"_qs,
                               u"1_069,50"_qs},
                              {u"3"_qs, u"Масло моторное 5W-30"_qs, u"л"_qs, u"2"_qs, u"812,40"_qs,
                               u"12,5%"_qs, u"203,10"_qs, u"1_184,75"_qs, u"без акциза"_qs, u"20%"_qs,
                               u"236,95"_qs, u"1_421,70"_qs},
                              {u"4"_qs, u"Фильтр воздушный"_qs, u"шт"_qs, u"1"_qs, u"437,35"_qs, QString(),
                               u"364,46"_qs, u"без акциза"_qs, u"20%"_qs, u"72,89"_qs, u"437,35"_qs},
                              {u"Всего к оплате"_qs, u"4_184,21"_qs, u"X"_qs, u"836,84"_qs, u"5_021,05"_qs}}
        << sums +
               QStringList{u"СЧЁТ-ФАКТУРА № %1 от 17.12.25"_qs,
                           u"Продавец: Общество с ограниченной ответственностью «Автосервис Квилл»"_qs,
                           u"Адрес: г. Тверь, пр. Ленина, 1, офис 3"_qs,
                           u"ИНН/КПП продавца: 6901000001/690101001"_qs,
                           u"Покупатель: Общество с ограниченной ответственностью «Ладога»"_qs,
                           u"Адрес: г. Тверь, ул. Заводская, 12"_qs,
                           u"ИНН/КПП покупателя: 6903000004/690301001"_qs,
                           u"Грузополучатель и его адрес: Общество с ограниченной ответственностью «Ладога», "
                           "г. Тверь, ул. Советская, 5"_qs,
                           u"Основание: заказ-наряд № %1 от 17.12.25"_qs,
                           u"Автомобиль: Volkswagen Passat, М777ОР69, VIN WVWZZZ3CZ9E123456"_qs,
                           u"Сумма налога прописью: Восемьсот тридцать шесть руб. 84 коп."_qs,
                           u"Всего к оплате прописью: "_qs + inWords};
}

void TestOrderDocuments::discountedOrder()
{
    QFETCH(QString, kind);
    QFETCH(QList<QStringList>, runs);
    QFETCH(QStringList, present);
    const QString num = m_shop->numbers.value(u"K"_qs);
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"K"_qs), kind);
    QCOMPARE(messages.texts(), QStringList());
    // The size is checked before the first entry is used, so a print that opened nothing fails
    // here with a clear count.
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    const QRegularExpression placeholder(u"#[A-Za-z]+#"_qs);
    QVERIFY2(!placeholder.match(lines.join(u'\n')).hasMatch(), qPrintable(lines.join(u" | ")));
    for (const QStringList &run : runs)
        QVERIFY2(containsRun(lines, nb(run)),
                 qPrintable(run.join(u" | ") + u"\n in \n"_qs + lines.join(u" | ")));
    // Taken by value because the text is changed twice. The number is put in after nb(), which
    // therefore cannot alter it, and only where there is a marker, since arg() complains about a
    // text without one.
    for (QString line : present) {
        line = nb(line);
        if (line.contains(u"%1"))
            line = line.arg(num);
        QVERIFY2(lines.contains(line), qPrintable(line + u"\n in \n"_qs + lines.join(u" | ")));
    }
}

void TestOrderDocuments::quantityPrintedWithItsUnit_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");
    const QString oil = u"Масло трансмиссионное"_qs;
    // The sum is rounded after multiplying: 412.38 × 1.5 = 618.57, while a thousandth of a litre
    // costs 0.41238 and prints as 0,41. The quantity keeps all three decimals and loses trailing
    // zeros, so 2.0 is "2".
    QTest::newRow("litre-and-a-half-request")
        << 1.5 << u"zakaz"_qs
        << QStringList{u"1"_qs, oil, u"1,5_л"_qs, u"412,38_р."_qs, QString(), QString(), u"618,57_р."_qs};
    QTest::newRow("a-thousandth-request")
        << 0.001 << u"zakaz"_qs
        << QStringList{u"1"_qs, oil, u"0,001_л"_qs, u"412,38_р."_qs, QString(), QString(), u"0,41_р."_qs};
    QTest::newRow("two-litres-request")
        << 2.0 << u"zakaz"_qs
        << QStringList{u"1"_qs, oil, u"2_л"_qs, u"412,38_р."_qs, QString(), QString(), u"824,76_р."_qs};
    // The invoice and VAT invoice rows stop after the first cells: only the quantity, its unit and
    // the price matter here, and the tax columns are covered elsewhere.
    QTest::newRow("litre-and-a-half-invoice")
        << 1.5 << u"schet"_qs << QStringList{u"1"_qs, oil, u"1,5_л"_qs, u"412,38_р."_qs, u"618,57_р."_qs};
    // The VAT invoice has a column of its own for the unit.
    QTest::newRow("litre-and-a-half-vat-invoice")
        << 1.5 << u"schet-fact"_qs << QStringList{u"1"_qs, oil, u"л"_qs, u"1,5"_qs, u"412,38"_qs};
}

// A material's quantity is printed as typed, with the unit it is measured in.
void TestOrderDocuments::quantityPrintedWithItsUnit()
{
    QFETCH(double, quantity);
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    const int order = m_shop->orders.value(u"N"_qs);
    // Passed as a parameter, so the fraction reaches the database as a number and not as text in
    // some format. The previous row's quantity is simply overwritten, which is why N has to stay
    // this test's own.
    m_shop->db.dm().pFIBDatabaseMain.execute(u"update ORDMAT set OCNT = ? where IDORDER = ?"_qs,
                                             {quantity, order});
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(order, kind);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    QVERIFY2(containsRun(lines, nb(run)), qPrintable(lines.join(u" | ")));
}

// Per line, the value without tax and the tax make the value with tax; each total column is
// the sum of its printed lines; the total with tax and the sum before the discount are the
// order card's "К оплате" and "Итого заказано" (the sums of its service and material lists).
void TestOrderDocuments::vatInvoiceAddsUp()
{
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"K"_qs), u"schet-fact"_qs);
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    qint64 withoutTax = 0, tax = 0, withTax = 0;
    int printed = 0;
    // Each line of goods has "без акциза" in the middle, which serves as the anchor: the value
    // without tax stands one cell before it, the rate, the tax and the value with tax follow. For
    // the first service that is 1 743,75, then 20%, 348,75 and 2 092,50.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != u"без акциза")
            continue;
        ++printed;
        // value() gives an empty text beyond the ends of the list, which reads as -1 and fails the
        // check below instead of crashing.
        const qint64 without = printedKopecks(lines.value(i - 1));
        const qint64 vat = printedKopecks(lines.value(i + 2));
        const qint64 with = printedKopecks(lines.value(i + 3));
        QVERIFY2(without > 0 && vat > 0 && with > 0, qPrintable(lines.mid(i - 1, 5).join(u" | ")));
        // Compared in whole kopecks. The filter is the line where rounding shows: 437.35 holds
        // 72.8917 of VAT, printed as 72.89, so the value without tax has to be 364.46.
        QCOMPARE(without + vat, with);
        withoutTax += without;
        tax += vat;
        withTax += with;
    }
    // The four lines of K. Without this count, a document in which the anchor was never found
    // would add up to zero and skip the checks per line.
    QCOMPARE(printed, 4);
    // Matches the whole line, so the later "Всего к оплате прописью" is not taken for it. The
    // cells after it are the value without tax, an X in the place of the rate, the tax and the
    // value with tax.
    const qsizetype total = lines.indexOf(u"Всего к оплате"_qs);
    QVERIFY2(total >= 0, qPrintable(lines.join(u" | ")));
    QCOMPARE(printedKopecks(lines.value(total + 1)), withoutTax);
    QCOMPARE(printedKopecks(lines.value(total + 3)), tax);
    QCOMPARE(printedKopecks(lines.value(total + 4)), withTax);
    const int order = m_shop->orders.value(u"K"_qs);
    // Adds the column over the order's services and its materials in a single row; RDB$DATABASE is
    // the one-row system table of Firebird. K has lines of both sorts, so neither sum is null,
    // which would make the whole result null.
    const auto cardSum = [&](const QString &column) {
        return qRound64(
            m_shop->db
                .scalar(u"select (select sum(%1) from spOrdServOpen(%2))"
                        " + (select sum(%1) from spOrdMatOpen(%2)) from RDB$DATABASE"_qs.arg(column)
                            .arg(order))
                .toDouble() *
            100);
    };
    QCOMPARE(withTax, cardSum(u"SUMM"_qs));
    const QString prefix = u"Сумма без скидки: "_qs;
    const QStringList before = lines.filter(prefix);
    QCOMPARE(before.size(), 1);
    // What is left after the caption and "р." still ends in a no-break space, which printedKopecks
    // removes: 5 462,15 becomes 546215.
    QCOMPARE(printedKopecks(before.constFirst().mid(prefix.size()).remove(u"р."_qs)), cardSum(u"SUMM0"_qs));
}

void TestOrderDocuments::refusals_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withTemplates");
    QTest::addColumn<QString>("message"); // "%1" stands for the output path

    // An empty key is in neither map, so the order is 0 and the number is empty.
    QTest::newRow("no-order") << QString() << u"zakaz"_qs << true << u"Необходимо выбрать заказ"_qs;
    QTest::newRow("no-customer") << u"F"_qs << u"zakaz"_qs << true
                                 << u"В данном заказе отсутствует заказчик(клиент)"_qs;
    QTest::newRow("no-lines") << u"E"_qs << u"act"_qs << true
                              << u"В данном заказе отсутствуют предоставленные услуги и материалы"_qs;
    QTest::newRow("number-with-a-path")
        << u"G"_qs << u"schet"_qs << true << u"Не удалось скопировать шаблон %1"_qs;
    // The same message as for the number with a path, though the cause is another: there the
    // target cannot be written, here the source is missing. In both the path named is that of the
    // output.
    QTest::newRow("no-template") << u"A"_qs << u"act"_qs << false << u"Не удалось скопировать шаблон %1"_qs;
}

void TestOrderDocuments::refusals()
{
    QFETCH(QString, order);
    QFETCH(QString, kind);
    QFETCH(bool, withTemplates);
    QFETCH(QString, message);
    QTemporaryDir empty;
    if (!withTemplates)
        quill::ui::setOrderTemplateFolder(empty.path());
    // Declared after the temporary folder, so it runs before that folder is deleted and the
    // setting never names a folder that is gone.
    const auto restore =
        qScopeGuard([] { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); });
    const QString output = DataDM->UserDocFolder + kind + m_shop->numbers.value(order) + u".rtf"_qs;
    // A document left by an earlier test would otherwise still be there and hide whether this call
    // wrote one.
    QFile::remove(output);
    // A folder named as the kind, so that a number with a path in it could reach out of the
    // document folder were it taken as a path.
    QDir().mkpath(DataDM->UserDocFolder + kind);
    // From the folder schet the first ".." leads back to the document folder and the second above
    // it. This is where a file that got out would be looked for, since the listing of the document
    // folder could not show it.
    const QString outside = DataDM->UserIniFolder + u"P-1.rtf"_qs;
    // Taken after the removal and just before printing, so that any file added by the refused
    // print makes the lists differ.
    const QStringList before = QDir(DataDM->UserDocFolder).entryList(QDir::Files);

    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(order), kind);
    QCOMPARE(messages.texts(), QStringList{message.contains(u"%1") ? message.arg(output) : message});
    QCOMPARE(desktop.opened, QStringList());
    QCOMPARE(QDir(DataDM->UserDocFolder).entryList(QDir::Files), before);
    QVERIFY(!QFileInfo::exists(outside));
}

// The amounts in words stay empty, everything else is filled, and the user is told why.
void TestOrderDocuments::sumTooLargeForWordsIsNotWritten()
{
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"I"_qs), u"schet"_qs);
    // One message for the document, not one for each amount that could not be written.
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().startsWith(u"Ошибка создания документа Word \r\n"),
             qPrintable(messages.texts().first()));
    QVERIFY2(messages.texts().first().contains(u"нельзя записать прописью"),
             qPrintable(messages.texts().first()));
    const QString file = DataDM->UserDocFolder + u"schet"_qs + m_shop->numbers.value(u"I"_qs) + u".rtf"_qs;
    // Unlike a refusal, the document is kept and opened although a message was shown.
    QCOMPARE(desktop.opened, QStringList{file});
    const QStringList lines = trimmedLines(file);
    const QString text = lines.join(u'\n');
    QVERIFY2(!text.contains(u'#'), qPrintable(text));
    // The VAT of the order is small enough to be written; the sum is not.
    const QStringList inWords = lines.filter(u"коп."_qs);
    // Of the two places for an amount in words only the VAT's is filled. 2e13 × 20 / 120 is 3 333
    // 333 333 333.33, hence "Три триллиона".
    QCOMPARE(inWords.size(), 1);
    QVERIFY2(inWords.first().startsWith(u"В том числе НДС: Три триллиона"), qPrintable(inWords.first()));
    QVERIFY2(lines.contains(u"ООО «Автосервис Квилл»"_qs), qPrintable(text));
}

// The document printed before stays as it was, and is not opened for the one that failed.
void TestOrderDocuments::failedPrintKeepsThePreviousDocument()
{
    const QString output = DataDM->UserDocFolder + u"act"_qs + m_shop->numbers.value(u"A"_qs) + u".rtf"_qs;
    {
        // The block ends the first recorders before the second pair is made, so the checks further
        // down see only what the failing print did.
        RecordedMessages messages;
        Desktop desktop;
        MakeZakaz(m_shop->orders.value(u"A"_qs), u"act"_qs);
        QCOMPARE(desktop.opened, QStringList{output});
    }
    QFile printed(output);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // Kept as bytes, so that even a rewrite with equal content in another form would be noticed.
    // The file is closed at once, as an open handle could get in the way of the print that
    // follows.
    const QByteArray before = printed.readAll();
    printed.close();

    QTemporaryDir empty;
    quill::ui::setOrderTemplateFolder(empty.path());
    const auto restore =
        qScopeGuard([] { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); });
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"A"_qs), u"act"_qs);
    // A missing template makes the second print fail after the first one has succeeded under the
    // same file name, which is the situation that could cost the user the earlier document.
    QCOMPARE(messages.texts(), QStringList{u"Не удалось скопировать шаблон "_qs + output});
    QCOMPARE(desktop.opened, QStringList());
    // Opened again rather than rewound, so the name is looked up anew and a file replaced in the
    // meantime would be read.
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QCOMPARE(printed.readAll(), before);
    // The listing with hidden files equals the one without, so no temporary file under a hidden
    // name is left behind by the failed print.
    QCOMPARE(QDir(DataDM->UserDocFolder).entryList(QDir::Files | QDir::Hidden),
             QDir(DataDM->UserDocFolder).entryList(QDir::Files));
}

void TestOrderDocuments::templatesResavedByLibreOffice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");
    // The work order and the act share these cells, the empty one after the name being the
    // master's. The other kinds have no such column, and in the VAT invoice the empty cell there
    // is the unit.
    const QStringList masterRun{u"1"_qs,           u"Замена масла"_qs, QString(), u"2"_qs,
                                u"1_000,00_р."_qs, QString(),          QString(), u"2_000,00_р."_qs};
    QTest::newRow("request") << u"zakaz"_qs << QStringList{u"1"_qs,           u"Замена масла"_qs, u"2"_qs,
                                                           u"1_000,00_р."_qs, QString(),          QString(),
                                                           u"2_000,00_р."_qs};
    QTest::newRow("work-order") << u"zakaz-nar"_qs << masterRun;
    QTest::newRow("invoice") << u"schet"_qs
                             << QStringList{u"1"_qs,           u"Замена масла"_qs, u"2"_qs,
                                            u"1_000,00_р."_qs, u"2_000,00_р."_qs,  QString(),
                                            QString(),         u"20%"_qs,          u"333,33_р."_qs};
    QTest::newRow("vat-invoice") << u"schet-fact"_qs
                                 << QStringList{u"1"_qs, u"Замена масла"_qs, QString(), u"2"_qs,
                                                u"1_000,00"_qs};
    QTest::newRow("act") << u"act"_qs << masterRun;
}

void TestOrderDocuments::templatesResavedByLibreOffice()
{
    // A template opened and saved again in a word processor is written its way (runs,
    // groups, row definitions of its own): it still fills.
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    QTemporaryDir folder;
    QString error;
    // The converted file keeps the name of its kind in the new folder, which lets that folder
    // serve as the template folder as it is. It holds this one template only, enough for the
    // single kind printed.
    const QString resaved =
        convertDocument(QDir(QStringLiteral(QUILL_TEMPLATE_DIR)).filePath(kind + u".rtf"_qs), u"rtf"_qs,
                        folder.path(), &error);
    QVERIFY2(!resaved.isEmpty(), qPrintable(error));
    quill::ui::setOrderTemplateFolder(folder.path());
    const auto restore =
        qScopeGuard([] { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); });

    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"A"_qs), kind);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    const QRegularExpression placeholder(u"#[A-Za-z]+#"_qs);
    QVERIFY2(!placeholder.match(lines.join(u'\n')).hasMatch(), qPrintable(lines.join(u" | ")));
    QVERIFY2(containsRun(lines, nb(run)), qPrintable(lines.join(u" | ")));
    // Searched in the joined text, because in some kinds the amount in words has a line to itself
    // and in others it follows a caption.
    QVERIFY(lines.join(u' ').contains(u"Три тысячи пятьсот руб. 00 коп."_qs));
}

void TestOrderDocuments::twoDocumentsTwoFiles()
{
    RecordedMessages messages;
    Desktop desktop;
    const QString num = m_shop->numbers.value(u"B"_qs);
    for (const QString &kind : {u"zakaz"_qs, u"act"_qs})
        MakeZakaz(m_shop->orders.value(u"B"_qs), kind);
    // The third print goes to the name of the first. It must replace that file without a message,
    // and the document is opened again as if it were new.
    MakeZakaz(m_shop->orders.value(u"B"_qs), u"zakaz"_qs); // printed again: the file is replaced
    QCOMPARE(messages.texts(), QStringList());
    const QString zakaz = DataDM->UserDocFolder + u"zakaz"_qs + num + u".rtf"_qs;
    const QString act = DataDM->UserDocFolder + u"act"_qs + num + u".rtf"_qs;
    QCOMPARE(desktop.opened, (QStringList{zakaz, act, zakaz}));
    QVERIFY(QFileInfo::exists(zakaz) && QFileInfo::exists(act));
}

void TestOrderDocuments::nothingOpensTheDocument()
{
    RecordedMessages messages;
    Desktop desktop;
    desktop.canOpen = false;
    MakeZakaz(m_shop->orders.value(u"A"_qs), u"schet"_qs);
    const QString file = DataDM->UserDocFolder + u"schet"_qs + m_shop->numbers.value(u"A"_qs) + u".rtf"_qs;
    // The file exists by now, so the message has to name its path: without a program to open it,
    // that is how the user finds the document.
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().constFirst().contains(file), qPrintable(messages.texts().join(u'\n')));
}

void TestOrderDocuments::printFromTheOrderList_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("opened"); // the kinds the desktop opens
    QTest::addColumn<QStringList>("messages");
    // H is used throughout for printing from the list, because it is dated now and so falls into
    // the period the list opens with.
    QTest::newRow("one-document-opens")
        << u"H"_qs << QStringList{u"act"_qs} << QStringList{u"act"_qs} << QStringList{};
    // Said once for the run, not once per document ticked.
    QTest::newRow("empty-list") << QString() << QStringList{u"zakaz"_qs, u"schet"_qs, u"act"_qs}
                                << QStringList{} << QStringList{u"Необходимо выбрать заказ"_qs};
}

void TestOrderDocuments::printFromTheOrderList()
{
    QFETCH(QString, order);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, messages);
    RecordedMessages recorded;
    Desktop desktop;
    // The last argument cuts the wait for a message to one second, as none is expected in either
    // row.
    const Told told = printFromList(order, kinds, quill::ui::PrintOutput::Rtf, false, 1000);
    QVERIFY(!told.shown);
    QCOMPARE(recorded.texts(), messages);
    // One document goes straight to the desktop, without a closing message. For the empty list the
    // expected files are none.
    QStringList files;
    for (const QString &kind : opened)
        files.append(DataDM->UserDocFolder + kind + m_shop->numbers.value(order) + u".rtf"_qs);
    QCOMPARE(desktop.opened, files);
}

void TestOrderDocuments::runOfSeveralDocuments_data()
{
    QTest::addColumn<QStringList>("templates"); // the kinds whose template is there
    QTest::addColumn<QStringList>("kinds");     // ticked
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QMessageBox::Icon>("icon");
    const QStringList all{u"zakaz"_qs, u"zakaz-nar"_qs, u"schet"_qs, u"schet-fact"_qs, u"act"_qs};
    QTest::newRow("all-made") << all << QStringList{u"zakaz"_qs, u"schet"_qs, u"act"_qs}
                              << QStringList{u"zakaz"_qs, u"schet"_qs, u"act"_qs}
                              << u"Документы заказа %1 созданы."_qs << QMessageBox::Information;
    // Which kinds fail is decided by the templates left out: here act is ticked but has none, so
    // two of three are made and the message becomes a warning.
    QTest::newRow("one-failing") << QStringList{u"zakaz"_qs, u"schet"_qs}
                                 << QStringList{u"zakaz"_qs, u"schet"_qs, u"act"_qs}
                                 << QStringList{u"zakaz"_qs, u"schet"_qs}
                                 << u"Созданы не все документы заказа %1."_qs << QMessageBox::Warning;
    QTest::newRow("none-made") << QStringList{} << QStringList{u"zakaz-nar"_qs, u"act"_qs} << QStringList{}
                               << u"Ни один документ заказа %1 не создан."_qs << QMessageBox::Warning;
}

// One message for the run: the files made by name, the folder and its button, the failures
// listed under their documents in their own words; nothing opened by itself.
void TestOrderDocuments::runOfSeveralDocuments()
{
    QFETCH(QStringList, templates);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, made);
    QFETCH(QString, headline);
    QFETCH(QMessageBox::Icon, icon);
    QTemporaryDir folder;
    // Copies only the templates named by the row; a kind that is ticked but not copied cannot be
    // printed.
    for (const QString &kind : templates)
        QVERIFY(QFile::copy(QDir(QStringLiteral(QUILL_TEMPLATE_DIR)).filePath(kind + u".rtf"_qs),
                            folder.filePath(kind + u".rtf"_qs)));
    quill::ui::setOrderTemplateFolder(folder.path());
    const auto restore =
        qScopeGuard([] { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); });
    const QString num = m_shop->numbers.value(u"H"_qs);
    // Files from earlier tests are removed, because the check at the end takes the existence of a
    // file as proof that this run made it.
    for (const QString &kind : kinds)
        QFile::remove(DataDM->UserDocFolder + kind + num + u".rtf"_qs);

    RecordedMessages messages;
    Desktop desktop;
    const Told told = printFromList(u"H"_qs, kinds, quill::ui::PrintOutput::Rtf, true);
    QVERIFY(told.shown);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(told.title, u"Печать документов"_qs);
    QCOMPARE(told.text, headline.arg(num));
    QCOMPARE(told.icon, icon);
    // The document folder ends in a separator, as names are appended to it directly; cleanPath
    // drops that, and both the message and the button use the shorter form.
    const QString folderLine = u"Папка: "_qs + QDir::cleanPath(DataDM->UserDocFolder);
    // With nothing made there is no folder worth showing, so the line and the button are both
    // absent.
    QCOMPARE(told.details.contains(folderLine), !made.isEmpty());
    QCOMPARE(told.openFolder, !made.isEmpty());
    // Its button opens the folder, and only that.
    QCOMPARE(desktop.opened,
             made.isEmpty() ? QStringList() : QStringList{QDir::cleanPath(DataDM->UserDocFolder)});
    QStringList lines = told.details.split(u'\n');
    for (const QString &kind : kinds) {
        // The caption shown to the user is looked up by file name. Every kind of a row has to be
        // one of orderDocumentKinds, as the result is used without a check for the end.
        const QString caption = QString::fromUtf16(
            std::find_if(quill::ui::orderDocumentKinds().begin(), quill::ui::orderDocumentKinds().end(),
                         [&](const auto &k) { return kind == QStringView(k.fileName); })
                ->caption);
        const QString file = DataDM->UserDocFolder + kind + num + u".rtf"_qs;
        // A document that was made shows its file name without the folder; a failed one has a
        // bullet and the message MakeZakaz would have given for it alone, with the full path.
        const QString line = made.contains(kind)
                                 ? caption + u": "_qs + kind + num + u".rtf"_qs
                                 : u"• "_qs + caption + u": Не удалось скопировать шаблон "_qs + file;
        QVERIFY2(lines.contains(line), qPrintable(line + u"\n---\n"_qs + told.details));
        QCOMPARE(QFileInfo::exists(file), made.contains(kind));
    }
    // The heading of the failures appears only when there are some, so a run that made everything
    // has to do without it.
    QCOMPARE(lines.contains(u"Не удалось:"_qs), made.size() < kinds.size());
}

// Every kind of document of an order to PDF through the print of the order list, in one call of
// LibreOffice; each PDF reads the order's number and its total.
void TestOrderDocuments::pdfOfEveryKind()
{
    // Looked up before PATH is changed. A missing tool fails the test instead of skipping it, so a
    // machine set up incompletely does not pass unnoticed.
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_qs);
    if (pdftotext.isEmpty())
        QFAIL("pdftotext not found (make test installs poppler-utils)");
    if (QStandardPaths::findExecutable(u"soffice"_qs).isEmpty())
        QFAIL("soffice not found (make test installs libreoffice-writer-nogui)");
    // The real LibreOffice behind a wrapper that counts its calls.
    FakePrograms count({{u"soffice"_qs, "exec /usr/bin/soffice \"$@\""}}, true);
    QStringList kinds;
    for (const quill::ui::OrderDocumentKind &k : quill::ui::orderDocumentKinds())
        kinds.append(QString::fromUtf16(k.fileName));
    const QString num = m_shop->numbers.value(u"H"_qs);
    // A PDF from an earlier run would satisfy the checks below even if this conversion had made
    // nothing.
    for (const QString &kind : kinds)
        QFile::remove(DataDM->UserDocFolder + kind + num + u".pdf"_qs);

    RecordedMessages messages;
    Desktop desktop;
    // Four minutes for the message, since the real LibreOffice has to start and convert all the
    // kinds before it can appear.
    const Told told = printFromList(u"H"_qs, kinds, quill::ui::PrintOutput::RtfAndPdf, false, 240000);
    QVERIFY(told.shown);
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY2(told.icon == QMessageBox::Information, qPrintable(told.details));
    // The wrapper logs the arguments of every call in one file, and each call carries this option
    // once; a single occurrence means that all the documents went through one start. The wrapper
    // calls LibreOffice by its full path, as its bare name would find the wrapper again.
    QCOMPARE(count.arguments(u"soffice"_qs).count(u"--headless"_qs), 1);
    for (const QString &kind : kinds) {
        const QString pdf = DataDM->UserDocFolder + kind + num + u".pdf"_qs;
        QVERIFY2(told.details.contains(kind + num + u".rtf, "_qs + kind + num + u".pdf"_qs),
                 qPrintable(told.details));
        QProcess read;
        // The dash sends the text to standard output, so no further file has to be cleaned up.
        read.start(pdftotext, {u"-enc"_qs, u"UTF-8"_qs, pdf, u"-"_qs});
        QVERIFY(read.waitForFinished(60000));
        QCOMPARE(read.exitCode(), 0);
        // The amounts keep their no-break spaces in the PDF's text; compared as plain blanks.
        const QString text = QString::fromUtf8(read.readAllStandardOutput()).replace(QChar(0x00A0), u' ');
        QVERIFY2(text.contains(num), qPrintable(kind + u": "_qs + text));
        // H has a single service at 300 without a discount, so the same total is found in every
        // kind.
        QVERIFY2(text.contains(u"300,00 р."_qs), qPrintable(kind + u": "_qs + text));
    }
}

void TestOrderDocuments::toThePrinter_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("said"); // a line of the message
    // The shell replaces $# with the number of arguments, so "2 file(s)" in the answer shows that
    // both PDFs came in one call. What the command printed is passed on after "Ответ принтера:".
    QTest::newRow("lp-takes-the-job")
        << u"lp"_qs << QByteArray("echo \"request id is Office-7 ($# file(s))\"")
        << u"Документы заказа %1 отправлены на принтер."_qs << QMessageBox::Information
        << u"Ответ принтера: request id is Office-7 (2 file(s))"_qs;
    // Only lpr is on PATH here, and it prints nothing when it succeeds, so the message has a
    // sentence of its own in place of an answer.
    QTest::newRow("lpr-without-lp") << u"lpr"_qs << QByteArray()
                                    << u"Документы заказа %1 отправлены на принтер."_qs
                                    << QMessageBox::Information << u"Принтер по умолчанию принял задание."_qs;
    // The exit code 1 makes this a failure, and what the command wrote to standard error is shown
    // to the user. The documents were made all the same, which the headline says.
    QTest::newRow("no-default-printer")
        << u"lp"_qs << QByteArray("echo 'lp: Error - no default destination available.' >&2\nexit 1")
        << u"Документы заказа %1 созданы, но не напечатаны."_qs << QMessageBox::Warning
        << u"lp: Error - no default destination available."_qs;
}

// The PDFs of the run go to the default printer as one job; the message says what the printer
// answered, and nothing is opened on the desktop.
void TestOrderDocuments::toThePrinter()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, body);
    QFETCH(QString, headline);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, said);
    // The converter is a script that writes a one-line file for each document at once. As nothing
    // else is on PATH, the row's command is the only way to print.
    FakePrograms fakes({{u"soffice"_qs, kConverter}, {command, body}});
    const QString num = m_shop->numbers.value(u"H"_qs);
    RecordedMessages messages;
    Desktop desktop;
    const Told told = printFromList(u"H"_qs, {u"zakaz"_qs, u"act"_qs}, quill::ui::PrintOutput::Printer);
    QVERIFY(told.shown);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(told.text, headline.arg(num));
    QCOMPARE(told.icon, icon);
    QVERIFY2(told.details.split(u'\n').filter(said).size() == 1, qPrintable(told.details));
    QCOMPARE(desktop.opened, QStringList());
    const QStringList pdfs{DataDM->UserDocFolder + u"zakaz"_qs + num + u".pdf"_qs,
                           DataDM->UserDocFolder + u"act"_qs + num + u".pdf"_qs};
    // The complete list of arguments: the two files in the order of their kinds and nothing else,
    // so no printer is named and the default one is used.
    QCOMPARE(fakes.arguments(command), pdfs);
    for (const QString &pdf : pdfs)
        QVERIFY(QFile(pdf).open(QIODevice::ReadOnly) && QFile(pdf).size() > 0);
}

// The conversion stands behind a progress window whose "Отмена" ends it, LibreOffice's own
// children too; the documents made stay, the run says the PDFs were not made.
void TestOrderDocuments::cancelTheConversion()
{
    FakePrograms fakes({{u"soffice"_qs, "/bin/sleep 600 &\necho $! > \"$0.child\"\nwait"}, {u"lp"_qs, {}}});
    const QString num = m_shop->numbers.value(u"H"_qs);
    RecordedMessages messages;
    Desktop desktop;
    // Armed before printFromList, whose own two watchers answer the choice and the closing
    // message. The filter keeps this one for the progress window, which stands between them.
    WhenModal cancel(
        [](QWidget *w) {
            QPushButton *button = w->findChild<QPushButton *>();
            QVERIFY(button);
            QCOMPARE(button->text(), u"Отмена"_qs);
            QTest::mouseClick(button, Qt::LeftButton);
        },
        20000, [](QWidget *w) { return qobject_cast<QProgressDialog *>(w) != nullptr; });
    // Printing is chosen, so the cancelled conversion must also stop the step after it: lp is
    // there and would log a call.
    const Told told = printFromList(u"H"_qs, {u"zakaz"_qs, u"act"_qs}, quill::ui::PrintOutput::Printer);
    QVERIFY(cancel.ran());
    QVERIFY(told.shown);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(told.icon, QMessageBox::Warning);
    QCOMPARE(told.text, u"Документы заказа %1 созданы, но не напечатаны."_qs.arg(num));
    QVERIFY2(told.details.contains(u"• PDF не созданы: работа LibreOffice прервана"_qs),
             qPrintable(told.details));
    // The line break right after ".rtf" matters: had a PDF been made, its name would follow after
    // a comma.
    QVERIFY2(told.details.contains(u"Акт: act"_qs + num + u".rtf\n"_qs), qPrintable(told.details));
    QCOMPARE(fakes.arguments(u"lp"_qs), QStringList());
    QFile child(fakes.path(u"soffice.child"_qs));
    QVERIFY(child.open(QIODevice::ReadOnly));
    QTRY_VERIFY(processGone(child.readAll().trimmed()));
}

void TestOrderDocuments::choiceWithoutPrograms_data()
{
    QTest::addColumn<QStringList>("programs"); // on PATH
    QTest::addColumn<bool>("pdf");             // "RTF и PDF" enabled
    QTest::addColumn<bool>("printer");         // "Печать на принтер" enabled
    QTest::addColumn<QString>("install");      // the line under the choices
    const QString office = u"Для PDF и печати установите LibreOffice (пакет libreoffice-writer)"_qs;
    const QString cups = u"Для печати на принтер установите пакет cups-client"_qs;
    // The print command alone is not enough: what goes to the printer is the PDF, so without
    // LibreOffice both choices are off, and only LibreOffice is asked for.
    QTest::newRow("no-libreoffice") << QStringList{u"lp"_qs} << false << false << office;
    QTest::newRow("no-print-command") << QStringList{u"soffice"_qs} << true << false << cups;
    // Either name of LibreOffice and either print command will do, so nothing is left to install.
    QTest::newRow("libreoffice-by-its-other-name")
        << QStringList{u"libreoffice"_qs, u"lpr"_qs} << true << true << QString();
    // With both missing the two lines are shown together, LibreOffice first.
    QTest::newRow("neither") << QStringList{} << false << false << office + u'\n' + cups;
}

// A choice the machine cannot carry out is disabled and says what to install; one remembered
// from before falls back to RTF then.
void TestOrderDocuments::choiceWithoutPrograms()
{
    QFETCH(QStringList, programs);
    QFETCH(bool, pdf);
    QFETCH(bool, printer);
    QFETCH(QString, install);
    QHash<QString, QByteArray> bodies;
    for (const QString &p : programs)
        bodies.insert(p, {});
    // The programs are only looked for and not run, so empty bodies are enough. This has to come
    // before the dialog is made, which settles what is enabled.
    FakePrograms fakes(bodies);
    // The printer is remembered on purpose, being the choice that needs the most: in every row but
    // one it cannot be honoured, and the fallback shows.
    quill::ui::settings::setUserValues(u"Print"_qs, {{u"Output"_qs, u"printer"_qs}});
    TSelectPrintDocFM choice;
    QCOMPARE(choice.rbRtf->isEnabled(), true);
    QCOMPARE(choice.rbPdf->isEnabled(), pdf);
    QCOMPARE(choice.rbPrinter->isEnabled(), printer);
    QCOMPARE(choice.lblInstall->text(), install);
    // The dialog has not been shown yet, so isVisible() would be false in any case; isVisibleTo()
    // tells whether the line would appear with it.
    QCOMPARE(choice.lblInstall->isVisibleTo(&choice), !install.isEmpty());
    if (!printer)
        QVERIFY(!choice.rbPrinter->toolTip().isEmpty());
    // Falls back to RTF and not to PDF, even in the row where PDF is possible.
    QCOMPARE(choice.Output(), printer ? quill::ui::PrintOutput::Printer : quill::ui::PrintOutput::Rtf);
    QCOMPARE(choice.rbRtf->isChecked(), !printer);
    choice.show();
    QVERIFY(choice.grab().save(screenshotFolder() + u"/print-choice-"_qs +
                               QString::fromUtf8(QTest::currentDataTag()) + u".png"_qs));
}

void TestOrderDocuments::outputChoiceIsRemembered()
{
    // Both programs are present, so all three choices are enabled and can be ticked.
    FakePrograms fakes({{u"soffice"_qs, {}}, {u"lp"_qs, {}}});
    // Goes through the choices as pointers to members, so that the same button can be addressed in
    // two dialogs. RTF comes last, and the check after the loop depends on that being the
    // remembered one.
    for (QRadioButton *TSelectPrintDocFM::*chosen :
         {&TSelectPrintDocFM::rbPdf, &TSelectPrintDocFM::rbPrinter, &TSelectPrintDocFM::rbRtf}) {
        {
            // The first dialog is closed and destroyed before the second is made, so the second
            // can know the choice only from the saved settings.
            TSelectPrintDocFM choice;
            WhenModal press([&](QWidget *) {
                tick(choice.*chosen, true);
                QTest::mouseClick(choice.AdvGlowButton1, Qt::LeftButton);
            });
            QVERIFY(choice.Execute());
            QVERIFY(press.ran());
        }
        TSelectPrintDocFM again;
        QVERIFY((again.*chosen)->isChecked());
    }
    // Cancel keeps what was remembered.
    TSelectPrintDocFM choice;
    // PDF is ticked and then cancelled. A new dialog must still open with RTF, the choice accepted
    // in the last pass of the loop.
    WhenModal press([&](QWidget *) {
        tick(choice.rbPdf, true);
        choice.ClickCancel();
    });
    QVERIFY(!choice.Execute());
    QVERIFY(TSelectPrintDocFM().rbRtf->isChecked());
}

void TestOrderDocuments::vatByDateAndRegime_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");     // lines that stand together in the document
    QTest::addColumn<QStringList>("present"); // lines that stand somewhere in it

    // "_" is the no-break space of the printed amounts.
    const auto invoiceLine = [](const QString &rate, const QString &vat) {
        // Quantity 1 and no discount, so price, sum and total are all 1220 and the two discount
        // cells are empty; only the rate and the tax differ between the rows that use this.
        return nb(QStringList{u"1"_qs, u"Ремонт двигателя"_qs, u"1"_qs, u"1_220,00_р."_qs, u"1_220,00_р."_qs,
                              QString(), QString(), rate, vat, u"1_220,00_р."_qs});
    };
    // The tax is inside the price: 1220 × 22 / 122 = 220 exactly, which leaves 1000 without tax in
    // the VAT invoice below.
    QTest::newRow("invoice-2026-general-22")
        << u"J"_qs << u"schet"_qs << invoiceLine(u"22%"_qs, u"220,00_р."_qs)
        << nb(QStringList{u"В том числе НДС: 220,00_р."_qs,
                          u"В том числе НДС: Двести двадцать руб. 00 коп."_qs});
    QTest::newRow("vat-invoice-2026-general-22")
        << u"J"_qs << u"schet-fact"_qs
        << nb(QStringList{u"1"_qs, u"Ремонт двигателя"_qs, QString(), u"1"_qs, u"1_220,00"_qs, QString(),
                          u"1_000,00"_qs, u"без акциза"_qs, u"22%"_qs, u"220,00"_qs, u"1_220,00"_qs})
        << QStringList{};
    // Order C is dated before the first added row, so it shows that new rates leave older orders
    // as they were: 1500 × 20 / 120 = 250.
    QTest::newRow("invoice-2025-general-20")
        << u"C"_qs << u"schet"_qs << nb(QStringList{u"20%"_qs, u"250,00_р."_qs})
        << nb(QStringList{u"В том числе НДС: 250,00_р."_qs});
    // The words "Без НДС" take the place of both the rate and the amount, in the line and in the
    // total. A zero there would be a different statement.
    QTest::newRow("invoice-simplified-without-vat")
        << u"M"_qs << u"schet"_qs << invoiceLine(u"Без НДС"_qs, u"Без НДС"_qs)
        << nb(QStringList{u"В том числе НДС: Без НДС"_qs, u"Всего к оплате: 1_220,00_р."_qs});
    QTest::newRow("work-order-simplified-without-vat")
        << u"M"_qs << u"zakaz-nar"_qs << nb(QStringList{u"Итого по заказ-наряду: 1_220,00_р."_qs})
        << QStringList{u"В том числе НДС: Без НДС"_qs};
    // 1220 × 5 / 105 = 58.095, printed as 58,10.
    QTest::newRow("invoice-simplified-5") << u"L"_qs << u"schet"_qs << invoiceLine(u"5%"_qs, u"58,10_р."_qs)
                                          << nb(QStringList{u"В том числе НДС: 58,10_р."_qs});
}

// The rate of each line and the VAT of the order, as the order's date and the shop's regime
// then gave them: "Без НДС" in their places under the simplified system without VAT.
void TestOrderDocuments::vatByDateAndRegime()
{
    QFETCH(QString, order);
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    QFETCH(QStringList, present);
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(order), kind);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    // The rows have already been through nb(), unlike those of the earlier tests, so the run is
    // compared as it comes.
    QVERIFY2(containsRun(lines, run), qPrintable(lines.join(u" | ")));
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + u"\n"_qs + lines.join(u" | ")));
}

void TestOrderDocuments::vatInvoiceOfferedWithVatOnly_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("offered");
    QTest::newRow("general-22") << u"J"_qs << true;
    QTest::newRow("simplified-5") << u"L"_qs << true;
    // The same regime as L but without a rate: it is the missing VAT, not the simplified system,
    // that takes the invoice away.
    QTest::newRow("simplified-without-vat") << u"M"_qs << false;
}

// The print choice of an order without VAT has no VAT invoice and says why; nor is one made
// for it when asked for directly.
void TestOrderDocuments::vatInvoiceOfferedWithVatOnly()
{
    QFETCH(QString, order);
    QFETCH(bool, offered);
    RecordedMessages messages;
    Desktop desktop;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    quill::Dataset *orders = list->frmOrders->dataset();
    // The parameters are cleared further down and stay so; the guard therefore only has to remove
    // the window and open the dataset again.
    const auto close = qScopeGuard([&] {
        delete list;
        orders->open();
    });
    // The list over every period, as a user who cleared its dates has it.
    for (const QString &p : orders->paramNames())
        orders->setParam(p, QVariant());
    orders->open();
    QVERIFY(orders->locate(u"ID", m_shop->orders.value(order)));
    bool boxShown = false;
    QString why;
    WhenModal choose([&](QWidget *w) {
        auto *choice = qobject_cast<TSelectPrintDocFM *>(w);
        QVERIFY(choice);
        boxShown = choice->cbSchetFact->isVisible();
        why = choice->lblNoVatInvoice->isVisible() ? choice->lblNoVatInvoice->text() : QString();
        // Unticked so that the run consists of the invoice and, where offered, the VAT invoice.
        // With a third document, the order without VAT would end in a message instead of an opened
        // file.
        tick(choice->cbZakaz, false);
        tick(choice->cbSchet, true);
        // A hidden box is left alone; the rest of the choice has to work without it.
        if (boxShown)
            tick(choice->cbSchetFact, true);
        tick(choice->rbRtf, true);
        QTest::mouseClick(choice->AdvGlowButton1, Qt::LeftButton);
    });
    // Two documents are told in one message; one alone is opened.
    QString told;
    WhenModal read(
        [&](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            told = box->informativeText();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        },
        10000, isMessageBox);
    list->actPrint->trigger();
    QVERIFY(choose.ran());
    QCOMPARE(boxShown, offered);
    // The text is compared with the function that MakeZakaz's refusal is checked against below, so
    // the dialog and the message cannot drift apart.
    QCOMPARE(why, offered ? QString() : quill::ui::vatInvoiceRefusal());
    QVERIFY(why.isEmpty() || why.startsWith(u"Счет-фактура не выставляется: заказ без НДС"_qs));
    const QString num = m_shop->numbers.value(order);
    if (offered) {
        QVERIFY2(told.contains(u"schet"_qs + num + u".rtf"_qs), qPrintable(told));
        QVERIFY2(told.contains(u"schet-fact"_qs + num + u".rtf"_qs), qPrintable(told));
        QCOMPARE(desktop.opened, QStringList());
    } else {
        // One document is left, so it is opened directly and the watcher for the message has
        // nothing to read.
        QCOMPARE(told, QString());
        QCOMPARE(desktop.opened, QStringList{DataDM->UserDocFolder + u"schet"_qs + num + u".rtf"_qs});
    }
    QCOMPARE(messages.texts(), QStringList());

    // The recorder is emptied because the direct call below is judged by what it opens itself.
    desktop.opened.clear();
    MakeZakaz(m_shop->orders.value(order), u"schet-fact"_qs);
    QCOMPARE(messages.texts(), offered ? QStringList() : QStringList{quill::ui::vatInvoiceRefusal()});
    QCOMPARE(desktop.opened.size(), offered ? 1 : 0);
}

void TestOrderDocuments::unfilledRequisitesAskBeforePrinting_data()
{
    QTest::addColumn<QString>("unfilled"); // the requisites put back to their placeholders
    QTest::addColumn<bool>("printAnyway");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::newRow("filled-in") << QString() << false << QString();
    // The placeholders are plain words in the fields, so a field can hold text and still count as
    // unfilled. The question names the fields in its own order and wording.
    QTest::newRow("tax-number-and-account-print-anyway")
        << u"INN = 'ИНН', PAY_ACC = 'Счет'"_qs << true
        << u"Реквизиты организации не заполнены: ИНН, расчётный счёт. Печатать всё равно?"_qs;
    // A null counts as unfilled just as a placeholder does.
    QTest::newRow("address-empty-cancelled")
        << u"ADDRESS = null, BIK = 'БИК'"_qs << false
        << u"Реквизиты организации не заполнены: адрес, БИК. Печатать всё равно?"_qs;
}

// Documents printed from the order list while the shop's requisites still hold the new
// database's placeholders: asked first; "Отмена" prints nothing.
void TestOrderDocuments::unfilledRequisitesAskBeforePrinting()
{
    QFETCH(QString, unfilled);
    QFETCH(bool, printAnyway);
    QFETCH(QString, question);
    // The four columns any row may change, in the order in which the update in the guard takes
    // them back. The two lists have to be kept alike.
    const QVariantList kept =
        m_shop->db.dm()
            .pFIBDatabaseMain.query(u"select INN, PAY_ACC, ADDRESS, BIK from CUST where ID = 1"_qs)
            .value(0);
    const auto restore = qScopeGuard([&] {
        m_shop->db.dm().pFIBDatabaseMain.execute(
            u"update CUST set INN = ?, PAY_ACC = ?, ADDRESS = ?, BIK = ? where ID = 1"_qs, kept);
    });
    // The row's text goes into the statement as it is, so one row can set several columns and use
    // null.
    if (!unfilled.isEmpty())
        m_shop->db.exec(u"update CUST set %1 where ID = 1"_qs.arg(unfilled));
    RecordedMessages messages;
    Desktop desktop;
    ScriptedAsker asker;
    // The answer is queued beforehand because the question comes up inside trigger(). In the row
    // with everything filled in, it is never used.
    asker.queue(printAnyway);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    // Declared after the guard that restores the requisites, so the window is gone before they are
    // put back.
    const auto close = qScopeGuard([&] { delete list; });
    QVERIFY(list->frmOrders->dataset()->locate(u"ID", m_shop->orders.value(u"H"_qs)));
    // Accepts the choice as it opens. The test counts on one kind being ticked and on RTF as the
    // remembered output, since it expects exactly one opened document.
    WhenModal choose([](QWidget *w) { qobject_cast<TSelectPrintDocFM *>(w)->ClickOK(); });
    list->actPrint->trigger();
    // Required in the cancelled row as well: the choice is made first, and the question then
    // stands between it and the first document.
    QVERIFY(choose.ran());
    QCOMPARE(asker.asked(), question.isEmpty() ? QStringList() : QStringList{question});
    const bool printed = question.isEmpty() || printAnyway;
    QCOMPARE(desktop.opened.size(), printed ? 1 : 0);
    // A cancelled run ends silently, without a message that nothing was printed.
    QCOMPARE(messages.texts(), QStringList());
}

QUILL_TEST_MAIN(TestOrderDocuments)
#include "tst_orderdocuments.moc"
