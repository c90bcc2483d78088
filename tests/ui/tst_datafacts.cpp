#include "Dataset.h"
#include "ListWindow.h"
#include "SharedData.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uCatalogueParts.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uPaymentFM.h"
#include "uStoreFM.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using quill::test::RecordedMessages;
using quill::test::UiDatabase;

namespace {

// What a name of the code stands for, by where it is written.
enum Kind
{
    DatasetName,    // given to dataset(), lookupList(), a list's ".dataset =", or a select's "…Open" name
    DataSourceName, // "ds…", or given to lookupSource() / dataSource()
    AnyName,        // another "sp…" literal: a dataset, a procedure, or a procedure family's stem
};

struct NameUse
{
    Kind kind = AnyName;
    QString where; // file:line of its first use of the strictest kind
};

QString sourceFolder()
{
    return QStringLiteral(QUILL_SOURCE_DIR);
}

// Every dataset, data-source and procedure name the windows write, read from their sources:
// a quoted "sp…", "ds…" or "tConfig", classified by what comes before it on its line.
std::map<QString, NameUse> namesInTheWindows()
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:sp|ds)[A-Z]\w*|tConfig)")re"));
    static const QRegularExpression asDataset(QStringLiteral(
        R"re((?:[dD]ataset|lookupList)\(\s*(?:u|QStringLiteral\(|QString::fromLatin1\()?$|\.dataset\s*=\s*QStringLiteral\($)re"));
    static const QRegularExpression asDataSource(QStringLiteral(
        R"re((?:lookupSource|[dD]ataSource)\(\s*(?:u|QStringLiteral\(|QString::fromLatin1\()?$)re"));
    static const QRegularExpression selectName(QStringLiteral(R"re(Open\d*$)re"));
    std::map<QString, NameUse> out;
    const QString root = sourceFolder();
    QDirIterator it(root + QStringLiteral("/ui"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(path));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const QString &line = lines[n];
            for (auto match = literal.globalMatch(line); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                const QString name = m.captured(1);
                const QString before = line.left(m.capturedStart(0));
                Kind kind = AnyName;
                if (name.startsWith(u"ds") || asDataSource.match(before).hasMatch())
                    kind = DataSourceName;
                else if (asDataset.match(before).hasMatch() || selectName.match(name).hasMatch())
                    kind = DatasetName;
                const QString where = QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(n + 1);
                auto [entry, added] = out.try_emplace(name, NameUse{kind, where});
                if (!added && kind < entry->second.kind)
                    entry->second = {kind, where};
            }
        }
    }
    return out;
}

// The procedure's text in the carried script, as "create or alter", with parameter's VARCHAR
// length set to chars.
QString procedureWithParameter(const QString &procedure, const QString &parameter, int chars)
{
    QFile file(sourceFolder() + QStringLiteral("/db/procedures.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the carried procedures");
    const QString script = QString::fromUtf8(file.readAll());
    const QString head = QStringLiteral("CREATE PROCEDURE %1 (").arg(procedure);
    const qsizetype start = script.indexOf(head);
    const qsizetype end = script.indexOf(QStringLiteral("\nEND^"), start);
    if (start < 0 || end < 0)
        qFatal("no procedure %s in the carried script", qPrintable(procedure));
    QString text = script.mid(start, end - start) + QStringLiteral("\nEND");
    text.replace(0, qsizetype(sizeof("CREATE PROCEDURE") - 1), QStringLiteral("CREATE OR ALTER PROCEDURE"));
    const QRegularExpression declared(QStringLiteral(R"re(\b%1\s+VARCHAR\(\d+\))re").arg(parameter));
    if (!declared.match(text).hasMatch())
        qFatal("no text parameter %s in %s", qPrintable(parameter), qPrintable(procedure));
    return text.replace(declared, QStringLiteral("%1 VARCHAR(%2)").arg(parameter).arg(chars));
}

TfmBase *openWindow(const QString &window)
{
    if (window == u"payments")
        return TfmBase::Create<TPaymentFM>(nullptr);
    if (window == u"store")
        return TfmBase::Create<TStoreFM>(nullptr);
    if (window == u"customers")
        return TfmBase::Create<TCustFM>(nullptr);
    qFatal("no window %s", qPrintable(window));
}

} // namespace

class TestDataFacts : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void cleanupTestCase() { m_names.reset(); }
    void filterFollowsItsParameter_data();
    void filterFollowsItsParameter();
    void missingDatasetFailsAtCreation_data();
    void missingDatasetFailsAtCreation();
    void everyNameOfTheWindowsResolves_data();
    void everyNameOfTheWindowsResolves();

private:
    std::unique_ptr<UiDatabase> m_names; // one database for every row of the names
    QSet<QString> m_procedures;          // its procedures, upper case
};

void TestDataFacts::filterFollowsItsParameter_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("holds"); // the editor's characters for a parameter of 12
    QTest::newRow("contains, a journal")
        << QStringLiteral("payments") << QStringLiteral("edPayNum") << QStringLiteral("Номер платежа")
        << QStringLiteral("spPayOpen") << QStringLiteral("F_PAYNUM") << 10;
    QTest::newRow("starts-with") << QStringLiteral("store") << QStringLiteral("edArticul")
                                 << QStringLiteral("Артикул") << QStringLiteral("spStoreOpen")
                                 << QStringLiteral("F_ARTICUL") << 11;
    QTest::newRow("contains, a reference list")
        << QStringLiteral("customers") << QStringLiteral("edClientName") << QStringLiteral("Клиент")
        << QStringLiteral("spCustOpen") << QStringLiteral("F_CUSTNAME") << 10;
}

// A text filter holds what its parameter carries, whatever that is: the procedure's
// parameter is made shorter than the carried one, the window is left as it is, and typing
// stops where the parameter, less the "%" the filter adds, is full; the refresh runs.
void TestDataFacts::filterFollowsItsParameter()
{
    QFETCH(QString, window);
    QFETCH(QString, editor);
    QFETCH(QString, title);
    QFETCH(QString, procedure);
    QFETCH(QString, parameter);
    QFETCH(int, holds);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(procedureWithParameter(procedure, parameter, 12));
    RecordedMessages messages;
    QPointer<TfmBase> form = openWindow(window);
    auto *line = form->findChild<QLineEdit *>(editor);
    QVERIFY(line);
    auto *frame = form->findChild<TGridFrame *>();
    QVERIFY(frame && frame->dataset());
    QSignalSpy refreshed(frame->dataset(), &quill::Dataset::opened);
    line->setFocus();
    quill::test::typeText(line, QString(holds + 4, u'Ж'));
    QCOMPARE(line->text(), QString(holds, u'Ж'));
    QTRY_VERIFY(!refreshed.isEmpty());
    QVERIFY(frame->dataset()->isOpen());
    const QStringList said = messages.texts();
    QCOMPARE(QSet<QString>(said.begin(), said.end()),
             QSet<QString>{QStringLiteral("Фильтр «%1»: не более %2 символов").arg(title).arg(holds)});
    delete form;
}

void TestDataFacts::missingDatasetFailsAtCreation_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("said");
    QTest::newRow("list window") << QStringLiteral("window")
                                 << QStringLiteral("Нет набора данных «spNoSuchOpen»");
    QTest::newRow("frame") << QStringLiteral("frame") << QStringLiteral("Нет набора данных «spNoSuchOpen»");
    QTest::newRow("lookup filter") << QStringLiteral("lookup filter")
                                   << QStringLiteral("Нет источника данных «dsNoSuchOpen»");
    QTest::newRow("lookup list") << QStringLiteral("lookup list")
                                 << QStringLiteral("Нет набора данных «spNoSuchOpen»");
}

// A list or lookup bound to a name the data module does not know is not made: the error
// display names the missing dataset, and no window is left half made.
void TestDataFacts::missingDatasetFailsAtCreation()
{
    QFETCH(QString, made);
    QFETCH(QString, said);
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    const quill::ui::ListWindowSpec spec{.formName = QStringLiteral("NoSuchFM"),
                                         .frameName = QStringLiteral("frmNoSuch"),
                                         .dataset = QStringLiteral("spNoSuchOpen"),
                                         .procName = QStringLiteral("spNoSuch")};
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    const bool ok = quill::errors::guard([&] {
        if (made == u"window")
            TfmBase::Create<quill::ui::ListWindow>(nullptr, spec);
        else if (made == u"frame")
            quill::ui::createFrame(&host, spec);
        else if (made == u"lookup filter")
            quill::ui::addLookupFilter(&host, row, QStringLiteral("Нет"), QStringLiteral("lcbNoSuch"),
                                       QStringLiteral("dsNoSuchOpen"), QStringLiteral("NAME"));
        else
            quill::ui::lookupList(u"spNoSuchOpen");
    });
    QVERIFY(!ok);
    QCOMPARE(messages.texts(), QStringList{said});
    QVERIFY(!host.findChild<TGridFrame *>());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(w->objectName() != spec.formName, "a window was left half made");
}

void TestDataFacts::everyNameOfTheWindowsResolves_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("where");
    const std::map<QString, NameUse> names = namesInTheWindows();
    // The reading of the sources finds what the windows are known to use.
    for (const char *known : {"spPayOpen", "dsPayTypeOpen", "spRequisitsOpen", "spPay"})
        QVERIFY2(names.count(QString::fromLatin1(known)), known);
    QCOMPARE(names.at(QStringLiteral("spPayOpen")).kind, DatasetName);
    for (const auto &[name, use] : names)
        QTest::newRow(qPrintable(name)) << int(use.kind) << use.where;
}

// Each dataset and data-source name the windows and utility windows use is in the data
// module's catalogue and opens on the carried scripts with its parameters NULL; each other
// "sp…" name is a procedure of the database or a procedure family's stem (its Del procedure
// exists). A mistyped name in any window fails here, naming its place.
void TestDataFacts::everyNameOfTheWindowsResolves()
{
    QFETCH(int, kind);
    QFETCH(QString, where);
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    if (!m_names) {
        m_names = std::make_unique<UiDatabase>(UiDatabase::Scripts::Carried);
        const QList<QVariantList> rows = m_names->dm().pFIBDatabaseMain.query(
            QStringLiteral("select rdb$procedure_name from rdb$procedures"));
        for (const QVariantList &r : rows)
            m_procedures.insert(r.value(0).toString().trimmed().toUpper());
    }
    TDataDM &dm = m_names->dm();
    quill::Dataset *ds = kind == DataSourceName ? dm.dataSource(name) : dm.dataset(name);
    if (!ds) {
        QVERIFY2(kind == AnyName,
                 qPrintable(QStringLiteral("%1: the data module has no %2 «%3»")
                                .arg(where, kind == DataSourceName ? u"data source" : u"dataset", name)));
        const bool procedure = m_procedures.contains(name.toUpper());
        const bool stem = m_procedures.contains(name.toUpper() + QStringLiteral("DEL"));
        QVERIFY2(
            procedure || stem,
            qPrintable(
                QStringLiteral("%1: «%2» names no dataset, procedure or procedure family").arg(where, name)));
        return;
    }
    ds->close();
    for (const QString &p : ds->paramNames())
        ds->setParam(p, QVariant());
    try {
        ds->open();
    } catch (const quill::DbError &e) {
        QFAIL(qPrintable(QStringLiteral("%1: «%2» does not open: %3").arg(where, name, e.message())));
    }
    ds->close();
}

QUILL_TEST_MAIN(TestDataFacts)
#include "tst_datafacts.moc"
