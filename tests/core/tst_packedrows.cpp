// The packed rows of a dataset give back each cell as the value it was stored from: its type,
// its value, a null of its type, an empty text that is not a null one.

#include "PackedRows.h"
#include "Statement.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPackedRows : public QObject
{
    Q_OBJECT
private slots:
    void cellsComeBackAsStored_data();
    void cellsComeBackAsStored();
    void aRowReplacedAndRowsOfBlocks();
};

void TestPackedRows::cellsComeBackAsStored_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << QVariant(-42);
    QTest::newRow("bigint") << QVariant(qlonglong(9007199254740993LL));
    QTest::newRow("double") << QVariant(1234.56);
    QTest::newRow("float") << QVariant(12.5f);
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("text") << QVariant(u"Иванов Иван, «Шиномонтажка»"_s);
    QTest::newRow("empty-text") << QVariant(QStringLiteral(""));
    QTest::newRow("null-text") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("null-int") << QVariant(QMetaType::fromType<int>());
    QTest::newRow("null-double") << QVariant(QMetaType::fromType<double>());
    QTest::newRow("no-value") << QVariant();
    QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3));
    QTest::newRow("timestamp") << QVariant::fromValue(quill::RawTimestamp{60000, 123456789});
    QTest::newRow("date-aside") << QVariant(QDate(2027, 1, 3));
    // Longer than a record's table can place: kept aside, as it is.
    QTest::newRow("long-text") << QVariant(QString(40000, u'Ж'));
    // Each fits, both do not: the second of the row's two goes aside.
    QTest::newRow("text-filling-half-a-record") << QVariant(QString(20000, u'Ж'));
}

void TestPackedRows::cellsComeBackAsStored()
{
    QFETCH(QVariant, value);
    // The cell between others, so that its neighbours' places are checked too.
    const QVariant row[] = {QVariant(1), value, QVariant(u"после"_s), value};
    quill::PackedRows rows(4);
    rows.append(row);
    for (int c = 0; c < 4; ++c) {
        const QVariant back = rows.value(0, c);
        QCOMPARE(back.metaType(), row[c].metaType());
        QCOMPARE(back.isNull(), row[c].isNull());
        QCOMPARE(back, row[c]);
    }
}

void TestPackedRows::aRowReplacedAndRowsOfBlocks()
{
    quill::PackedRows rows(2);
    for (int i = 0; i < 1500; ++i) {
        const QVariant row[] = {QVariant(i), QVariant(u"Заказ %1"_s.arg(i))};
        rows.append(row);
    }
    const QVariant edited[] = {QVariant(700), QVariant(u"Заказ изменен"_s)};
    rows.replace(700, edited);
    QCOMPARE(rows.count(), 1500);
    QCOMPARE(rows.value(700, 1), QVariant(u"Заказ изменен"_s));
    QCOMPARE(rows.value(699, 1), QVariant(u"Заказ 699"_s));
    QCOMPARE(rows.value(1499, 0), QVariant(1499));
    // A row of an int and a short text takes tens of bytes, not two QVariants and a text.
    QVERIFY2(rows.bytes() / 1500 < 64, qPrintable(QString::number(rows.bytes() / 1500)));
    rows.clear();
    QCOMPARE(rows.count(), 0);
}

QUILL_TEST_MAIN(TestPackedRows)
#include "tst_packedrows.moc"
