// The order card maximised on a laptop's 1280×800 screen and on a 1920×1080 one: the card's
// fields, its totals and its line lists in sight at once, above the buttons, without scrolling.
// The program runs offscreen on two screens of those sizes (screens.json).
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uGridFrame.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <utility>

using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// The six names go into quoted SQL and serve again as the key of the subselect that finds each
// service, so they must be distinct and hold no apostrophe. The test waits for exactly six service
// rows on the card, so a name added here changes that number too.
const char *const kServices[] = {
    "Замена ремня ГРМ с роликами",   "Диагностика ходовой части", "Замена масла в двигателе",
    "Развал-схождение передней оси", "Замена тормозных колодок",  "Промывка инжектора",
};
// The material list has to show both rows whole, and its name column has to hold the longer name
// uncut.
const char *const kMaterials[] = {"Масло моторное синтетическое 5W-40, 4 л", "Фильтр масляный"};

// An order of a customer's vehicle with six service lines and two materials.
void addOrder(UiDatabase &db)
{
    db.exec(QStringLiteral(
        "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS) values ('Константинопольский "
        "Александр Вячеславович', '+7 (912) 345-67-89', 'г. Тверь, ул. Советская, д. 12, кв. 34')"));
    // The test measures this plate and this VIN against the room in their editors, so the strings
    // here and there must stay the same. The order below finds the vehicle by the plate and the
    // customer by the phone number.
    db.exec(QStringLiteral("insert into AUTO (MARK, REG, VIN) values ((select ID from MARK where MARKNAME = "
                           "'Skoda'), 'А123ВС777', 'XTA21099012345678')"));
    db.exec(QStringLiteral("insert into ORDERS (NUM, CREATE_DATE, IDSTATUS, IDCUST, IDAUTO) values ('W-1', "
                           "current_timestamp, 2, (select ID from CUST where MOBI_PHONE = '+7 (912) "
                           "345-67-89'), (select ID from AUTO where REG = 'А123ВС777'))"));
    for (const char *name : kServices) {
        db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('%1', 1.5, 1800)")
                    .arg(QString::fromUtf8(name)));
        db.exec(QStringLiteral("insert into ORDSERV (IDORDER, IDSERV, OHOURS) values ((select ID from ORDERS "
                               "where NUM = 'W-1'), "
                               "(select ID from SERV where SERVNAME = '%1'), 1.5)")
                    .arg(QString::fromUtf8(name)));
    }
    for (const char *name : kMaterials) {
        db.exec(QStringLiteral("insert into MAT (MATNAME, QUANTITY, COST) values ('%1', 10, 3450)")
                    .arg(QString::fromUtf8(name)));
        db.exec(QStringLiteral("insert into ORDMAT (IDORDER, IDMAT, OCNT) values ((select ID from ORDERS "
                               "where NUM = 'W-1'), "
                               "(select ID from MAT where MATNAME = '%1'), 1)")
                    .arg(QString::fromUtf8(name)));
    }
}

QRect rectIn(const QWidget *w, const QWidget *top)
{
    // mapTo needs top to be an ancestor of w. QRect::bottom() is top + height - 1: a widget at 10
    // that is 20 high ends at 29, so comparing bottom() with a height by "<" still allows the last
    // pixel row.
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

// The room a line edit has for its text: its contents less its text margins and the two
// pixels a side the line edit keeps free.
int textRoom(const QLineEdit *edit)
{
    // The option is filled by hand because QLineEdit keeps its own initStyleOption protected. An
    // edit without a frame gets line width 0, so no frame is taken off its contents.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // Contents 120 pixels wide without text margins leave 120 - 4 = 116 for the text.
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

// Rows of the view shown whole.
int wholeRows(const QTableView *view)
{
    // With a viewport 100 pixels high and rows of 24, four rows count: the fourth ends at 96, the
    // fifth would end at 120. A row scrolled partly off the top has a negative position and is
    // left out.
    int rows = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const int top = view->rowViewportPosition(r);
        if (top >= 0 && top + view->rowHeight(r) <= view->viewport()->height())
            ++rows;
    }
    return rows;
}

} // namespace

class TestOrderCardLayout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void maximisedCardShowsEverything_data();
    void maximisedCardShowsEverything();
};

void TestOrderCardLayout::maximisedCardShowsEverything_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("laptop 1280x800") << QStringLiteral("laptop");
    QTest::newRow("desktop 1920x1080") << QStringLiteral("desktop");
}

void TestOrderCardLayout::maximisedCardShowsEverything()
{
    QFETCH(QString, screen);
    QScreen *target = nullptr;
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == screen)
            target = s;
    // A screen name that matches nothing ends the test here, before target is used.
    QVERIFY2(target, "the offscreen screens of screens.json");
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrder(db);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    QTRY_VERIFY(list->frmOrders->dataset()->isOpen());
    QVERIFY(list->frmOrders->dataset()->locate(u"NUM", QStringLiteral("W-1")));
    // Set up before the edit action is triggered, because the card is examined while that action
    // is still running. A failed check inside the lambda leaves only the lambda, so the scope
    // guard cancels the card on that path as well; otherwise the dialog would stay open.
    WhenModal look([&](QWidget *w) {
        auto *card = qobject_cast<TOrdersCardFM *>(w);
        QVERIFY(card);
        const auto close = qScopeGuard([card] {
            if (card->isVisible() && card->ModalResult() == TfmDialog::mrNone)
                card->ClickCancel();
        });
        // The card is moved to the target screen first and maximised second, so that it takes that
        // screen's area.
        card->windowHandle()->setScreen(target);
        card->showMaximized();
        const QRect area = target->availableGeometry();
        // Nine tenths leaves room for window borders: if all 1280 pixels are available, the card
        // must be wider than 1152.
        QTRY_VERIFY(card->isMaximized() && card->width() > area.width() * 9 / 10 &&
                    card->height() > area.height() * 9 / 10);
        QTRY_COMPARE(card->frmOrdServ->GridView->model()->rowCount(), 6);
        QApplication::processEvents(); // the layouts settle
        QTest::qWait(0);
        card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/order-card-%1.png").arg(screen));

        // Nothing scrolls (a card once too tall for its screen keeps a scroll area, which must
        // then show all of it), and the card's least size fits the screen with room for a title
        // bar and a desktop's panel.
        if (const auto *scroll = card->findChild<QScrollArea *>()) {
            QVERIFY(!scroll->verticalScrollBar()->isVisible());
            QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        }
        // The least height is what the main panel needs plus the button panel as it stands. If all
        // 800 pixels of the laptop are available, the sum may be at most 740.
        const int least = card->pnlMain->minimumSizeHint().height() + card->Panel1->height();
        QVERIFY2(least <= area.height() - 60, qPrintable(QString::number(least)));
        QVERIFY(card->pnlMain->minimumSizeHint().width() <= area.width());

        const int buttonsTop = rectIn(card->AdvGlowButton1, card).top();
        QVERIFY(card->AdvGlowButton1->isVisible() &&
                rectIn(card->AdvGlowButton1, card).bottom() < card->height());
        QStringList names{QStringLiteral("TCXIDSTATUS_LKP_OSTATE_F_STATENAME"),
                          QStringLiteral("TCXGUARANTEE"),
                          QStringLiteral("lblBrutto"),
                          QStringLiteral("TCX_SUMM_BRUTTO"),
                          QStringLiteral("lblNetto"),
                          QStringLiteral("TCX_SUMM_NETTO"),
                          QStringLiteral("frmOrdServ"),
                          QStringLiteral("frmOrdMat"),
                          QStringLiteral("frmOrdParts"),
                          QStringLiteral("lcbMaster"),
                          QStringLiteral("cbPartsReturn")};
        // And every field's editor.
        for (const auto *box : card->pnlMain->findChildren<QGroupBox *>())
            if (auto *editor = box->findChild<QWidget *>(QStringLiteral("TCX") + box->objectName()))
                names.append(editor->objectName());
        // A group box may yield an editor that the fixed list already names; each widget is
        // checked once.
        names.removeDuplicates();
        for (const QString &name : names) {
            auto *w = card->findChild<QWidget *>(name);
            // isVisible() is also false when a parent is hidden, so a field on a page not shown
            // fails here.
            QVERIFY2(w && w->isVisible(), qPrintable(name));
            const QRect r = rectIn(w, card);
            QVERIFY2(card->rect().contains(r), qPrintable(name));
            QVERIFY2(r.bottom() < buttonsTop, qPrintable(name));
            QVERIFY2(w->width() > 0 && w->height() > 0, qPrintable(name));
        }

        // One of the six service rows may be cut off or out of view; of the two materials neither
        // may.
        QVERIFY2(wholeRows(card->frmOrdServ->GridView) >= 5,
                 qPrintable(QString::number(wholeRows(card->frmOrdServ->GridView))));
        QCOMPARE(wholeRows(card->frmOrdMat->GridView), 2);

        // A full plate and a VIN fit their editors.
        for (const auto &[field, text] :
             {std::pair{"TCXREG", u"А123ВС777"_qs}, std::pair{"TCXVIN", u"XTA21099012345678"_qs}}) {
            auto *edit = card->findChild<QLineEdit *>(QString::fromLatin1(field));
            QVERIFY2(edit, field);
            QVERIFY2(textRoom(edit) >= edit->fontMetrics().horizontalAdvance(text),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(QString::fromLatin1(field))
                                    .arg(textRoom(edit))
                                    .arg(edit->fontMetrics().horizontalAdvance(text))));
        }

        // The lines' names whole: the name column at least as wide as its longest name and the
        // cell's margins.
        for (const auto &[frame, field] : {std::pair{card->frmOrdServ, u"IDSERV_LKP_SERV_F_SERVNAME"_qs},
                                           std::pair{card->frmOrdMat, u"IDMAT_LKP_MAT_F_MATNAME"_qs}}) {
            quill::ui::GridView *view = frame->GridView;
            const int c = view->gridModel()->columnOfField(field);
            QVERIFY2(c >= 0 && !view->isColumnHidden(c), qPrintable(field));
            // Qt's styles keep the focus frame margin plus one pixel free on each side of a cell's
            // text. A margin of 2 makes 2 * (2 + 1) = 6 pixels on top of the name's width.
            const int margin =
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                const QString name = view->model()->index(r, c).data().toString();
                QVERIFY2(view->columnWidth(c) >= view->fontMetrics().horizontalAdvance(name) + margin,
                         qPrintable(QStringLiteral("%1: %2 in %3")
                                        .arg(name)
                                        .arg(view->fontMetrics().horizontalAdvance(name) + margin)
                                        .arg(view->columnWidth(c))));
            }
        }
    });
    list->frmOrders->actEdit->trigger();
    QVERIFY(look.ran());
}

namespace {

// Two offscreen screens, a laptop's and a desktop's, unless the tests run on another platform.
void useTwoScreens()
{
    // An unset variable counts as offscreen. A platform chosen by hand, such as xcb, is left
    // alone, and the test then needs screens named laptop and desktop there. QUILL_UI_SCREENS must
    // be a string literal, since it is joined to the text before it at compile time.
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) == u"offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUILL_UI_SCREENS);
}

} // namespace

// useTwoScreens() comes first in the set-up code because Qt reads the platform variable when the
// application object is created.
QTEST_MAIN_WRAPPER(TestOrderCardLayout, useTwoScreens(); QUILL_TEST_MAIN_SETUP(QTEST_MAIN_SETUP()))

#include "tst_ordercardlayout.moc"
