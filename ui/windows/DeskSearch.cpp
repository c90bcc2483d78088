/*
 * Turns typed text into a grouped list of records and a chosen row into a signal. Each edit
 * restarts a timer whose end runs search, which reads the rights if they are stale, queries the
 * database and hands the rows to showRows. The list never takes the focus, so eventFilter on the
 * box handles the keys and passes them to moveCurrent and choose. Headers and notes in the list
 * carry no item flags, which is how selectable tells them from records.
 */
#include "DeskSearch.h"

#include "Money.h"
#include "Rights.h"
#include "ValueText.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

namespace {

// The code reads these columns by position, from KIND at 0 to NUM at 10, so a change of their
// order must be followed in rowText and showRows. The sort must keep each kind's rows together, or
// its header would be repeated.
const QString kSql =
    QStringLiteral("select KIND, ID, TEXT, DETAILS, ODATE, SUMM, STATE, IDCUST, IDAUTO, REG, NUM "
                   "from spDeskSearch(?) order by SORTKEY");

// The list each kind comes from: its frame's rights key and the group's title.
struct KindInfo
{
    const char16_t *rightsKey;
    const char16_t *title;
};
// Indexed by DeskSearch::Kind, which starts at 1; the empty first entry fills index 0.
const KindInfo kKinds[] = {
    {u"", u""},
    {u"CustFM.frmCust", u"Клиенты"},
    {u"AutoFM.frmAuto", u"Автомобили"},
    {u"OrderFM.frmOrders", u"Заказы"},
};

QString joined(std::initializer_list<QString> parts, const QString &separator)
{
    // Blank parts are dropped together with their separator, so a row without details does not end
    // in a dash.
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    return kept.join(separator);
}

// The row's line: its name, number or plate, then what tells it from its neighbours.
QString rowText(const QVariantList &row)
{
    const QString text = row.value(2).toString();
    const QString details = row.value(3).toString();
    if (row.value(0).toInt() != DeskSearch::Order)
        return joined({text, details}, QStringLiteral(" — "));
    // An order "152" with a date, the state "Готов" and a sum of 950 gives "152 от 05.03.2025 —
    // Готов, 950,00 р.", then its details. An invalid date or a null sum drops out with the words
    // around it.
    const QLocale &ru = quill::russianLocale();
    const QDateTime date = row.value(4).toDateTime();
    const QString sum =
        row.value(5).isNull()
            ? QString()
            : ru.toString(quill::roundMoney(row.value(5).toDouble()), 'f', 2) + QStringLiteral(" р.");
    return joined({text + (date.isValid() ? QStringLiteral(" от ") + ru.toString(date.date(), u"dd.MM.yyyy")
                                          : QString()),
                   joined({row.value(6).toString(), sum}, QStringLiteral(", ")), details},
                  QStringLiteral(" — "));
}

bool selectable(const QListWidgetItem *item)
{
    return item && (item->flags() & Qt::ItemIsSelectable);
}

} // namespace

DeskSearch::DeskSearch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeskSearch"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edDeskSearch"));
    m_edit->setPlaceholderText(QStringLiteral("Поиск: госномер, VIN, телефон, имя, № заказа"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMaxLength(64);
    // The placeholder in sight, and no wider: the toolbar's room right of it stays empty.
    const int width = m_edit->fontMetrics().horizontalAdvance(m_edit->placeholderText()) + 48;
    m_edit->setMinimumWidth(width);
    setMaximumWidth(width + 8);
    m_edit->setToolTip(QStringLiteral("Ctrl+F. Enter открывает найденное, Ctrl+Enter на автомобиле — новый "
                                      "заказ, Esc закрывает список"));
    layout->addWidget(m_edit);
    m_edit->installEventFilter(this);

    // A list beside the box, never taking the cursor from it.
    m_popup = new QListWidget(this);
    m_popup->setObjectName(QStringLiteral("lvDeskSearch"));
    m_popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popup->setFocusPolicy(Qt::NoFocus);
    m_popup->setUniformItemSizes(true);
    m_popup->setSelectionMode(QAbstractItemView::SingleSelection);
    m_popup->hide();
    connect(m_popup, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(item, false); });

    // start() on a running timer begins the interval anew, so steady typing puts the search off
    // until a pause of kDelayMs.
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(kDelayMs);
    connect(m_delay, &QTimer::timeout, this, &DeskSearch::search);
    connect(m_edit, &QLineEdit::textChanged, this, &DeskSearch::textEdited);
    // Another user may have other rights, so the rows found for the former one are hidden and the
    // rights are read again at the next search.
    connect(&quill::ui::rights::announcer(), &quill::ui::rights::Announcer::userChanged, this, [this] {
        m_rightsRead = false;
        hidePopup();
        m_edit->clear();
    });
}

DeskSearch::~DeskSearch() = default;

void DeskSearch::focusBox()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void DeskSearch::textEdited()
{
    // Blanks at the ends do not count: "  ab " has two characters. Stopping the timer keeps a
    // search already due from running on the shortened text.
    if (m_edit->text().trimmed().size() < 3) {
        m_delay->stop();
        hidePopup();
        return;
    }
    m_delay->start();
}

void DeskSearch::readRights()
{
    if (m_rightsRead)
        return;
    // The flag is set last, so a throw midway leaves it false and the next search reads the rights
    // again.
    quill::errors::guard([this] {
        for (int kind = Customer; kind <= Order; ++kind) {
            const QVariant place = quill::ui::rights::placeID(QString::fromUtf16(kKinds[kind].rightsKey));
            m_allowed[kind] = quill::ui::rights::roleRight(place) >= quill::ui::rights::View;
        }
        m_rightsRead = true;
    });
}

void DeskSearch::search()
{
    // Enter and the arrow keys call this directly; without the stop, a pending timer would run the
    // same search a second time.
    m_delay->stop();
    const QString text = m_edit->text().trimmed();
    if (text.size() < 3 || !DataDM) {
        hidePopup();
        return;
    }
    readRights();
    QList<QVariantList> rows;
    if (!quill::errors::guard([&] { rows = DataDM->pFIBDatabaseMain.query(kSql, {text}); },
                              QStringLiteral("Поиск не удался")))
        return;
    showRows(rows);
}

void DeskSearch::showRows(const QList<QVariantList> &rows)
{
    m_popup->clear();
    int shownKind = 0;
    int ofKind = 0;
    // A kind that filled its share has more: the text is to be typed further.
    const auto endKind = [&] {
        // Compares with the limit, so a kind with exactly kKindLimit rows gets the note too. With
        // 20 customers and 3 vehicles, the first vehicle's call adds it below the customers, and
        // the last call, with ofKind at 3, adds nothing. The very first call sees 0 and returns.
        if (ofKind < kKindLimit)
            return;
        auto *more = new QListWidgetItem(QStringLiteral("    … и другие: уточните поиск"), m_popup);
        more->setFlags(Qt::NoItemFlags);
        QFont italic = more->font();
        italic.setItalic(true);
        more->setFont(italic);
    };
    for (const QVariantList &row : rows) {
        const int kind = row.value(0).toInt();
        // The range is tested first because kind then indexes m_allowed and kKinds.
        if (kind < Customer || kind > Order || !m_allowed[kind])
            continue;
        if (kind != shownKind) {
            endKind();
            ofKind = 0;
            auto *header = new QListWidgetItem(QString::fromUtf16(kKinds[kind].title), m_popup);
            header->setFlags(Qt::NoItemFlags);
            QFont bold = header->font();
            bold.setBold(true);
            header->setFont(bold);
            header->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            shownKind = kind;
        }
        auto *item = new QListWidgetItem(QStringLiteral("    ") + rowText(row), m_popup);
        item->setData(KindRole, kind);
        item->setData(IdRole, row.value(1));
        item->setData(CustomerRole, row.value(7));
        item->setData(VehicleRole, row.value(8));
        item->setData(KeyTextRole, row.value(kind == Order ? 10 : 9));
        if (kind == Vehicle)
            item->setToolTip(QStringLiteral("Enter — карточка автомобиля, Ctrl+Enter — новый заказ"));
        ++ofKind;
    }
    endKind();
    // Also reached when rows were found but the role may view none of their kinds.
    if (m_popup->count() == 0) {
        auto *none = new QListWidgetItem(QStringLiteral("Ничего не найдено"), m_popup);
        none->setFlags(Qt::NoItemFlags);
    }
    // Row 0 is a header or a note, so the first record below becomes current and Enter can open it
    // at once.
    for (int i = 0; i < m_popup->count(); ++i)
        if (selectable(m_popup->item(i))) {
            m_popup->setCurrentRow(i);
            break;
        }
    placePopup();
}

void DeskSearch::placePopup()
{
    // Room for at most 24 lines, headers included; a longer list scrolls.
    int height = 2 * m_popup->frameWidth();
    for (int i = 0; i < std::min(m_popup->count(), 24); ++i)
        height += m_popup->sizeHintForRow(i);
    const QPoint below = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    int width = std::max(m_edit->width(), m_popup->sizeHintForColumn(0) + 24);
    if (const QScreen *screen = m_edit->screen()) {
        const QRect area = screen->availableGeometry();
        // Cuts the list at the screen's right edge: with the edge at 1919 and the box at 1500, a
        // wanted width of 600 becomes 419.
        width = std::min(width, area.right() - below.x());
    }
    m_popup->setGeometry(below.x(), below.y(), width, height);
    m_popup->show();
    m_popup->raise();
}

void DeskSearch::hidePopup()
{
    m_popup->hide(); // its rows stay until the next search: a click's item outlives its signal
}

void DeskSearch::moveCurrent(int step)
{
    const int count = m_popup->count();
    // Steps over headers and stops at the ends without wrapping: with records at 1, 2 and 4 and a
    // header at 3, Down from 2 lands on 4. If no record lies further on, the current row stays.
    for (int i = m_popup->currentRow() + step; i >= 0 && i < count; i += step)
        if (selectable(m_popup->item(i))) {
            m_popup->setCurrentRow(i);
            return;
        }
}

void DeskSearch::choose(QListWidgetItem *item, bool newOrder)
{
    if (!selectable(item))
        return;
    const int kind = item->data(KindRole).toInt();
    const int id = item->data(IdRole).toInt();
    if (newOrder && kind != Vehicle)
        return;
    // Everything needed is read from the item before the signal goes out, since a receiver that
    // starts a new search would clear the list and delete the item.
    const QString key = item->data(KeyTextRole).toString();
    hidePopup();
    switch (kind) {
    case Customer:
        emit customerChosen(id);
        break;
    case Vehicle:
        if (newOrder)
            emit newOrderChosen(id, key);
        else
            emit vehicleChosen(id);
        break;
    case Order:
        emit orderChosen(id, key);
        break;
    default:
        break;
    }
}

bool DeskSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            m_rightsRead = false; // a role's rights may have been edited meanwhile
        // Opening the box's own context menu also takes the focus, with the popup reason, and
        // leaves the list open.
        if (event->type() == QEvent::FocusOut && m_popup->isVisible() &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            hidePopup();
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            switch (key->key()) {
            case Qt::Key_Down:
            case Qt::Key_Up:
                // With the list closed, the arrow only opens it, on the first record; moving
                // starts with the next press.
                if (!m_popup->isVisible()) {
                    if (m_edit->text().trimmed().size() >= 3)
                        search();
                    return true;
                }
                moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (m_delay->isActive() || (!m_popup->isVisible() && m_edit->text().trimmed().size() >= 3))
                    search(); // Enter before the pause: the search now, its first row taken
                if (m_popup->isVisible())
                    choose(m_popup->currentItem(), key->modifiers() & Qt::ControlModifier);
                return true;
            case Qt::Key_Escape:
                // With the list already hidden, Esc is not consumed and goes on to the box.
                if (m_popup->isVisible()) {
                    hidePopup();
                    return true;
                }
                break;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
