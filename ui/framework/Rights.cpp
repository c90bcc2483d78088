/*
 * Finds a guarded place's right in two steps: its key is turned into an ID through the
 * spActionsOpen dataset, and that ID goes with CurrentRoleID to spGetRights. placeRight chains
 * both, registering the place on the way. The dataset stays open between calls as a cache; it is
 * closed when a key is not found or an entry has been written, so the next search reads it anew.
 * Without a connected data module the ID is null and the right is 0.
 */
#include "Rights.h"

#include "uDataDM.h"

#include <optional>
#include <utility>

namespace quill::ui::rights {

int roleRight(const QVariant &actionId)
{
    if (actionId.isNull() || !DataDM || !DataDM->isConnected())
        return 0;
    return DataDM->ExecProc(QStringLiteral("spGetRights"), {CurrentRoleID, actionId}).value(0).toInt();
}

namespace {

// The row of the place in the rights list: its ID and name, or nothing.
std::optional<std::pair<QVariant, QString>> findPlace(const QString &key)
{
    quill::Dataset *actions = DataDM ? DataDM->dataset(u"spActionsOpen") : nullptr;
    if (!actions || !DataDM->isConnected())
        return std::nullopt;
    auto find = [&]() -> std::optional<std::pair<QVariant, QString>> {
        if (!actions->isOpen())
            actions->open();
        const int keyField = actions->fieldIndex(u"SYS_TACTION");
        const int idField = actions->fieldIndex(u"ID");
        const int nameField = actions->fieldIndex(u"ACTNAME");
        if (keyField < 0 || idField < 0 || nameField < 0)
            return std::nullopt;
        for (int row = 0; row < actions->recordCount(); ++row)
            if (actions->value(row, keyField).toString() == key)
                return std::pair{actions->value(row, idField), actions->value(row, nameField).toString()};
        return std::nullopt;
    };
    if (auto found = find())
        return found;
    actions->close(); // another run (or another workstation) may have registered it since
    return find();
}

} // namespace

QVariant placeID(const QString &key)
{
    const auto found = findPlace(key);
    return found ? found->first : QVariant();
}

QVariant registerPlace(const QString &key, const QString &name)
{
    if (!DataDM || !DataDM->isConnected())
        return {};
    const auto found = findPlace(key);
    // Without a name a found key is enough; with one, a stored "A" against a given "B" goes on to
    // the write.
    if (found && (name.isEmpty() || found->second == name))
        return found->first;
    // The ID argument is a null int both for a new key and for a changed name. A new place without
    // a name gets its key as the name.
    const QVariant id = DataDM
                            ->ExecProc(QStringLiteral("spActionsEdit"), {QVariant(QMetaType::fromType<int>()),
                                                                         name.isEmpty() ? key : name, key})
                            .value(0);
    if (quill::Dataset *actions = DataDM->dataset(u"spActionsOpen"))
        actions->close(); // read again at its next use, with the entry as written
    return id;
}

int placeRight(const QString &key, const QString &name)
{
    return roleRight(registerPlace(key, name));
}

Announcer &announcer()
{
    static Announcer instance;
    return instance;
}

void announceUserChange()
{
    emit announcer().userChanged();
}

} // namespace quill::ui::rights
