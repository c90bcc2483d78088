/*
 * Table-driven tests that pin down how a column's name and its floating-point flag decide its look
 * in the grid and its editors on the cards, how a lookup name splits into parts, and how money and
 * quantities turn into text and text back into money. Qt Test runs a slot once per row of the
 * table its "_data" partner fills, so a new rule is a new row and the slot stays as it is.
 * Expected values are nearly all written out by hand. The rows share no state, and none needs a
 * window or a database.
 */
#include "ColumnProtocol.h"
#include "TestMain.h"

#include <QLocale>
#include <QTest>

using quill::ui::ColumnKind;
using quill::ui::ColumnSpec;
using quill::ui::EditorKind;

// The test table keeps its cells by metatype, and these two enums are cells of it. The macro has
// to stand at global scope, outside any namespace, which is why the using-declarations come before
// it.
Q_DECLARE_METATYPE(ColumnKind)
Q_DECLARE_METATYPE(EditorKind)

class TestColumnProtocol : public QObject
{
    Q_OBJECT
private slots:
    void protocol_data();
    void protocol();
    void lookupParsing_data();
    void lookupParsing();
    void currency_data();
    void currency();
    void quantity_data();
    void quantity();
    void parsing_data();
    void parsing();
};

// One row per rule of the protocol: what the grid makes of a name, and what each card builds.
void TestColumnProtocol::protocol_data()
{
    // The cells of a row are matched to these columns by position and type, so a column added here
    // needs a value at the same place in every row below. Plain string literals are accepted for
    // the QString columns.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFloat");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<ColumnKind>("kind");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("cardVisible");
    QTest::addColumn<EditorKind>("listCard");
    QTest::addColumn<EditorKind>("designedCard");

    // A null string compares equal to an empty one, so these rows do not tell a null format from
    // an empty one.
    const QString none;
    const QString dateTime = QStringLiteral("dd.MM.yyyy HH:mm");
    const QString money = QStringLiteral("###,##0.00");
    using K = ColumnKind;
    using E = EditorKind;
    // clang-format off
    // name, float, valid, kind, visible, caption, width, format, tag, system, card visible, list card, designed card
    QTest::newRow("id") << "ID" << false << true << K::Plain << false << "ID" << 150 << none << 0 << true << true << E::Text << E::Text;
    // Hidden like ID, yet without the system mark: the two results are independent, and the cards
    // still show the column.
    QTest::newRow("password") << "PASSWORD" << false << true << K::Plain << false << "PASSWORD" << 150 << none << 0 << false << true << E::Text << E::Text;
    QTest::newRow("sys") << "SYS_IDCUST" << false << true << K::Plain << false << "SYS_IDCUST" << 150 << none << 0 << true << true << E::Text << E::Text;
    // The SYS_ prefix takes away visibility and sets the system mark, while the _DATE suffix still
    // decides the kind, the format and the editors.
    QTest::newRow("sys-date") << "SYS_CREATE_DATE" << false << true << K::DateTime << false << "SYS_CREATE_DATE" << 150 << dateTime << 0 << true << true << E::Date << E::DateTime;
    // The caption is the key alone, the part before _LKP_. The two cards differ here: the designed
    // card gets the lookup editor that also takes new text.
    QTest::newRow("lookup") << "IDMARK_LKP_MARK_F_MARKNAME" << false << true << K::Lookup << true << "IDMARK" << 150 << none << 0 << false << true << E::Lookup << E::LookupNewText;
    QTest::newRow("lookup-key-with-underscores") << "ID_ROLE_LKP_ROLES_F_ROLENAME" << false << true << K::Lookup << true << "ID_ROLE" << 150 << none << 0 << false << true << E::Lookup << E::LookupNewText;
    // _LKP_ is decided before the DLG_ prefix, so the tag stays 0 and the caption keeps its
    // prefix, "DLG_X".
    QTest::newRow("lookup-before-dlg") << "DLG_X_LKP_CUST_F_NAME" << false << true << K::Lookup << true << "DLG_X" << 150 << none << 0 << false << true << E::Lookup << E::LookupNewText;
    // A broken lookup name, in this row and the next two, remains a lookup with its caption and
    // editors; the valid flag alone reports that the token or the field is absent.
    QTest::newRow("lookup-without-field") << "IDMARK_LKP_MARK_F_" << false << false << K::Lookup << true << "IDMARK" << 150 << none << 0 << false << true << E::Lookup << E::LookupNewText;
    QTest::newRow("lookup-without-token") << "IDMARK_LKP__F_MARKNAME" << false << false << K::Lookup << true << "IDMARK" << 150 << none << 0 << false << true << E::Lookup << E::LookupNewText;
    QTest::newRow("lookup-without-f") << "IDMARK_LKP_MARK" << false << false << K::Lookup << true << "IDMARK" << 150 << none << 0 << false << true << E::Lookup << E::LookupNewText;
    // The prefix is cut from the caption and the tag becomes 1. The picker's button exists on the
    // designed card; the list card falls back to plain text.
    QTest::newRow("dlg") << "DLG_IDCUST" << false << true << K::Picker << true << "IDCUST" << 150 << none << 1 << false << true << E::Text << E::Button;
    // The prefix wins over the suffix: FULL_DATE in the caption still ends in _DATE, but the
    // column gets no date format.
    QTest::newRow("dlg-before-date") << "DLG_FULL_DATE" << false << true << K::Picker << true << "FULL_DATE" << 150 << none << 1 << false << true << E::Text << E::Button;
    QTest::newRow("date") << "STATUS_DATE" << false << true << K::DateTime << true << "STATUS_DATE" << 150 << dateTime << 0 << false << true << E::Date << E::DateTime;
    // The suffix outranks the floating-point flag, otherwise this column would be money with a
    // width of 250.
    QTest::newRow("date-before-float") << "PAY_DATE" << true << true << K::DateTime << true << "PAY_DATE" << 150 << dateTime << 0 << false << true << E::Date << E::DateTime;
    // _DATE counts as a suffix; a name that merely begins with DATE stays plain.
    QTest::newRow("date-in-the-middle") << "DATE_FROM" << false << true << K::Plain << true << "DATE_FROM" << 150 << none << 0 << false << true << E::Text << E::Text;
    QTest::newRow("bit") << "FLAG_BIT" << false << true << K::Check << true << "FLAG_BIT" << 80 << none << 0 << false << true << E::Text << E::Text;
    QTest::newRow("bit-before-float") << "RATE_BIT" << true << true << K::Check << true << "RATE_BIT" << 80 << none << 0 << false << true << E::Text << E::Text;
    QTest::newRow("float") << "SUMM" << true << true << K::Currency << true << "SUMM" << 250 << money << 0 << false << true << E::Currency << E::Currency;
    // These names turn a floating-point column into a quantity instead of money: narrower, 120
    // against 250, and with no display format, since formatValue shapes the text. CNT further down
    // has no floating-point flag and stays plain.
    QTest::newRow("quantity") << "QUANTITY" << true << true << K::Quantity << true << "QUANTITY" << 120 << none << 0 << false << true << E::Quantity << E::Quantity;
    QTest::newRow("order-line-quantity") << "OCNT" << true << true << K::Quantity << true << "OCNT" << 120 << none << 0 << false << true << E::Quantity << E::Quantity;
    QTest::newRow("whole-quantity") << "CNT" << false << true << K::Plain << true << "CNT" << 150 << none << 0 << false << true << E::Text << E::Text;
    QTest::newRow("unit") << "UNIT" << false << true << K::Plain << true << "UNIT" << 80 << none << 0 << false << true << E::Choice << E::Choice;
    // VIS_ removes a column from the cards, not from the grid, and unlike DLG_ it stays in the
    // caption. The next row shows that it leaves the money kind alone.
    QTest::newRow("vis") << "VIS_NOTE" << false << true << K::Plain << true << "VIS_NOTE" << 150 << none << 0 << false << false << E::Text << E::Text;
    QTest::newRow("vis-float") << "VIS_SUMM" << true << true << K::Currency << true << "VIS_SUMM" << 250 << money << 0 << false << false << E::Currency << E::Currency;
    QTest::newRow("comment") << "COMMENT" << false << true << K::Plain << true << "COMMENT" << 150 << none << 0 << false << true << E::Text << E::Memo;
    QTest::newRow("plain") << "MARKNAME" << false << true << K::Plain << true << "MARKNAME" << 150 << none << 0 << false << true << E::Text << E::Text;
    // Names are matched without regard to case, and the caption comes out in upper case.
    QTest::newRow("lower-case-name") << "idmark_lkp_mark_f_markname" << false << true << K::Lookup << true << "IDMARK" << 150 << none << 0 << false << true << E::Lookup << E::LookupNewText;
    // clang-format on
}

// Feeds the name and the flag to describeColumn and holds the result against the row. QTEST leaves
// the slot at the first mismatch, so a failing row reports one property and the later ones stay
// unchecked.
void TestColumnProtocol::protocol()
{
    QFETCH(QString, name);
    QFETCH(bool, isFloat);
    const ColumnSpec s = quill::ui::describeColumn(name, isFloat);
    QTEST(s.valid, "valid");
    QTEST(s.kind, "kind");
    QTEST(s.visible, "visible");
    QTEST(s.caption, "caption");
    QTEST(s.width, "width");
    QTEST(s.displayFormat, "format");
    QTEST(s.tag, "tag");
    QTEST(s.system, "system");
    QTEST(s.cardVisible, "cardVisible");
    QTEST(s.listCardEditor, "listCard");
    QTEST(s.designedCardEditor, "designedCard");
    // Upper-casing is the one change made to the name: it keeps the prefix and lookup parts that
    // the caption may drop.
    QCOMPARE(s.name, name.toUpper());
}

void TestColumnProtocol::lookupParsing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("dataSource");
    QTest::newRow("plain") << "IDMARK_LKP_MARK_F_MARKNAME"
                           << "IDMARK"
                           << "MARK"
                           << "MARKNAME"
                           << "spMARKOpen"
                           << "dsMARKOpen";
    // The first _LKP_ ends the key, so a second one belongs to the token: A, then B_LKP_C up to
    // _F_, then D.
    QTest::newRow("first-lkp") << "A_LKP_B_LKP_C_F_D"
                               << "A"
                               << "B_LKP_C"
                               << "D"
                               << "spB_LKP_COpen"
                               << "dsB_LKP_COpen";
    // Likewise the first _F_ after the key ends the token, and the rest, C_F_D, is the field.
    QTest::newRow("first-f") << "A_LKP_B_F_C_F_D"
                             << "A"
                             << "B"
                             << "C_F_D"
                             << "spBOpen"
                             << "dsBOpen";
    // An empty key is accepted and does not spoil the token or the field.
    QTest::newRow("empty-key") << "_LKP_CMAT_F_CMATNAME"
                               << ""
                               << "CMAT"
                               << "CMATNAME"
                               << "spCMATOpen"
                               << "dsCMATOpen";
    // Without a field the token is dropped too, although "B" could be read from the name. The key
    // survives, and the derived names shrink to their fixed parts, "sp" or "ds" followed by
    // "Open".
    QTest::newRow("no-field") << "A_LKP_B_F_"
                              << "A"
                              << ""
                              << ""
                              << "spOpen"
                              << "dsOpen";
}

void TestColumnProtocol::lookupParsing()
{
    QFETCH(QString, name);
    const quill::ui::LookupRef ref = quill::ui::parseLookup(name);
    QTEST(ref.key, "key");
    QTEST(ref.token, "token");
    QTEST(ref.field, "field");
    QTEST(ref.datasetName(), "dataset");
    QTEST(ref.dataSourceName(), "dataSource");
}

// Money shows two decimals and thousands grouping in the Russian form (no-break spaces, a
// decimal comma), whatever the system's locale.
void TestColumnProtocol::currency_data()
{
    // A QVariant column lets the same table hold numbers and a null of type double.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("millions") << QVariant(1234567.5) << QStringLiteral("1\u00A0234\u00A0567,50");
    QTest::newRow("thousands") << QVariant(3000.0) << QStringLiteral("3\u00A0000,00");
    QTest::newRow("small") << QVariant(3.0) << QStringLiteral("3,00");
    QTest::newRow("negative") << QVariant(-1000.25) << QStringLiteral("-1\u00A0000,25");
    // The double nearest to 0.005 lies slightly above it, so this row shows rounding to the
    // nearest cent, not how an exact half is treated.
    QTest::newRow("rounded") << QVariant(0.005) << QStringLiteral("0,01");
    // A null amount shows as nothing, which keeps it apart from a zero, shown as "0,00".
    QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << QString();
}

void TestColumnProtocol::currency()
{
    QFETCH(QVariant, value);
    QTEST(quill::ui::formatValue(ColumnKind::Currency, value), "text");
}

void TestColumnProtocol::quantity_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("litre-and-a-half") << QVariant(1.5) << QStringLiteral("1,5");
    QTest::newRow("a-thousandth") << QVariant(0.001) << QStringLiteral("0,001");
    QTest::newRow("whole") << QVariant(2.0) << QStringLiteral("2");
    // The sum is 0.30000000000000004 in binary, and that tail must not reach the screen.
    QTest::newRow("binary-sum-of-tenths") << QVariant(0.1 + 0.2) << QStringLiteral("0,3");
    QTest::newRow("thousands") << QVariant(1234.25) << QStringLiteral("1\u00A0234,25");
    // Rounding gives a negative zero here, and its sign has to go: "0", not "-0".
    QTest::newRow("hair-below-zero") << QVariant(-1e-12) << QStringLiteral("0");
    QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << QString();
}

void TestColumnProtocol::quantity()
{
    QFETCH(QVariant, value);
    QTEST(quill::ui::formatValue(ColumnKind::Quantity, value), "text");
}

void TestColumnProtocol::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    // A round trip: the formatter's own output, with its no-break space, must be readable again,
    // because that is the text an editor starts from.
    QTest::newRow("shown-form") << quill::ui::formatCurrency(1234.5) << QVariant(1234.5);
    QTest::newRow("decimal-comma") << "12,5" << QVariant(12.5);
    QTest::newRow("decimal-point") << "12.5" << QVariant(12.5);
    QTest::newRow("spaces-grouping") << "1 234 567,25" << QVariant(1234567.25);
    // Blank text means "no value", a valid but null double. Text that is no number gives an
    // invalid variant in the next row, so a caller can tell clearing a field from mistyping it.
    QTest::newRow("empty-is-null") << "  " << QVariant(QMetaType::fromType<double>());
    QTest::newRow("not-a-number") << "abc" << QVariant();
}

void TestColumnProtocol::parsing()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const QVariant got = quill::ui::parseCurrency(text);
    // An invalid variant also counts as null, so isNull alone could not separate the last two
    // rows.
    QCOMPARE(got.isValid(), value.isValid());
    QCOMPARE(got.isNull(), value.isNull());
    if (value.isValid() && !value.isNull())
        QCOMPARE(got.toDouble(), value.toDouble());
}

QUILL_TEST_GUILESS_MAIN(TestColumnProtocol)
#include "tst_columnprotocol.moc"
