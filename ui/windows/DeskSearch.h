#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;

// The desk search of the main window's toolbar: one box that finds a customer, a vehicle or
// an order by whatever the reception has at hand (a plate or a part of it in any layout, a
// VIN or a part of it, a phone in any form or its last four digits, a part of a name, an
// order's number). What is typed is looked up (spDeskSearch) once the typing has paused
// (kDelayMs); three characters and more, blanks aside, are needed. The rows found are listed
// under the box, grouped "Клиенты", "Автомобили", "Заказы"; a kind whose list the role may not
// view (its frame's view right, read when the box takes the cursor) is left out.
//
// The cursor stays in the box: Up and Down move through the rows, Enter (or a click) opens
// the row's record (the signals below, the main window opens the cards), Ctrl+Enter on a
// vehicle asks for a new order of it, Esc closes the list. The box costs nothing until typed
// into: its statement is prepared at the first search.
class DeskSearch : public QWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        Customer = 1,
        Vehicle = 2,
        Order = 3,
    };
    static constexpr int kDelayMs = 150;
    static constexpr int kKindLimit = 20; // the rows of each kind spDeskSearch gives at most
    // The data roles of a row of the list (group headers carry none).
    enum Role
    {
        KindRole = Qt::UserRole + 1,
        IdRole,
        CustomerRole, // the vehicle's owner, the order's customer
        VehicleRole,
        KeyTextRole, // the vehicle's plate, the order's number
    };

    explicit DeskSearch(QWidget *parent = nullptr);
    ~DeskSearch() override;

    QLineEdit *edit() const { return m_edit; }
    QListWidget *popup() const { return m_popup; }
    // Puts the cursor in the box, its text selected.
    void focusBox();
    // Runs the search for the box's text now (the delay's end).
    void search();

signals:
    void customerChosen(int id);
    void vehicleChosen(int id);
    void orderChosen(int id, const QString &number);
    // A new order of the vehicle: its ID and plate.
    void newOrderChosen(int vehicleId, const QString &plate);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textEdited();
    void showRows(const QList<QVariantList> &rows);
    void placePopup();
    void hidePopup();
    void moveCurrent(int step);
    void choose(QListWidgetItem *item, bool newOrder);
    // The kinds the role may see, read when the box takes the cursor.
    void readRights();

    QLineEdit *m_edit = nullptr;
    QListWidget *m_popup = nullptr;
    QTimer *m_delay = nullptr;
    bool m_rightsRead = false;
    bool m_allowed[4] = {false, false, false, false};
};
