#pragma once

#include <QString>

#include <functional>

class QWidget;
class TGridFrame;

namespace quill::ui {

// The text of a card's editors for fields, in order, blank ones left out, joined by ", " (a
// lookup's shown name, a line editor's text): the record as the card holds it, for a question
// that shows it beside a stored one.
QString cardText(const QWidget *card, std::initializer_list<const char *> fields);

// Once the operation of the frame's card has ended (the card that asked is closed and freed),
// the record id is made current in the frame's list and its card opened for editing. When the
// list does not show it, clearFilter runs and the list is read again; a record still not
// listed is said to be so.
void openRecordLater(TGridFrame *frame, int id, std::function<void()> clearFilter);

} // namespace quill::ui
