#pragma once

#include "uBaseForm.h"

class QSplitter;
class TGridFrame;

// "Пользователи и роли": the whole access-control model in six lists, in two bands parted by a
// splitter, each list a third of the window's width. Top: users, actions, permissions (every action for every
// role); bottom: roles, user states, right levels. Users, roles and states are edited in cards of their own,
// actions and permissions in list-style cards; permissions are never added or deleted here, states and rights
// only added. The permission matrix takes its rights in place, each change stored at once (saveRoleRight),
// while the frame's edit right allows it.
class TUsersFM : public TfmBase
{
    Q_OBJECT
public:
    explicit TUsersFM(TChildHost *AMainFormHandle = nullptr);

    QSplitter *Splitter = nullptr;
    TGridFrame *frmUser = nullptr;
    TGridFrame *frmActions = nullptr;
    TGridFrame *frmRolesActions = nullptr;
    TGridFrame *frmRoles = nullptr;
    TGridFrame *frmStates = nullptr;
    TGridFrame *frmRights = nullptr;

    void frmRolesActionsGridViewEditValueChanged();

protected:
    void FormCreate() override;
    // Users, roles, states, actions, permissions, rights, in this order.
    void FormShow() override;
};
