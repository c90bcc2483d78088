#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The one reader of the logged-in role's rights and the one announcement that they changed.
//
// A guarded place is an action of the rights list (ACTIONS), keyed "window.place": every grid
// frame is one, and the utility dialogs and windows have theirs. Its right for CurrentRoleID
// comes from spGetRights; a place or a role the database does not know has right 0.
//
// The right a place was given holds only while the same user is logged in: a change of user
// announces itself here (userChanged), before the new user can act, and every guarded place
// alive (list windows left open, their frames, the console) applies the new role's rights
// at once, giving back what the old role was refused as well as taking away what the new one
// may not do.
namespace quill::ui::rights {

// The levels of the seeded rights list, ordered.
enum Level
{
    Forbidden = 1, // "Запрещено"
    View = 2,      // "Просмотр"
    Change = 3,    // "Изменение"
    Full = 4,      // "Полный доступ"
};

// The role's right on the action with this ID (0 for a null ID or no data module).
int roleRight(const QVariant &actionId);
// The ID of the place's entry in the rights list (the data module's spActionsOpen, read again
// once when the key is not in it); null when there is none.
QVariant placeID(const QString &key);
// Makes the place known under its key and display name (spActionsEdit) and returns its ID.
// Nothing is written when the entry is there under that name already, nor, without a name,
// when it is there at all (its name is kept): a list's commands and refreshes write nothing.
QVariant registerPlace(const QString &key, const QString &name);
// The role's right on a place of a dialog or window of its own, registered as above.
int placeRight(const QString &key, const QString &name);

class Announcer : public QObject
{
    Q_OBJECT
signals:
    // A new user has logged in: CurrentUserID and CurrentRoleID hold the new values.
    void userChanged();
};
Announcer &announcer();
// Called by the change of user once the login has set the new values.
void announceUserChange();

} // namespace quill::ui::rights
