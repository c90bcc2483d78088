// Access control: the login list, passwords, permissions with their default rights,
// spGetRights, and the guards on permissions and actions.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// The seeded actions are numbered from 1 to this value without gaps, as permissionsOfSeededRoles
// checks. The tests use this value plus one as an identifier that does not exist yet.
constexpr int kSeededActions = 33;
const QString kAdminRights = u"Права администратора менять запрещено"_s;

} // namespace

// These cases change users, roles and permissions, so each gets a database of its own. Most follow
// one pattern: prepare rows directly or through a procedure, call the procedure under test, then
// read the tables or the matching select again. Refusals are also checked against a snapshot taken
// beforehand, to show that nothing was written.
class TestAccess : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again for every data row, so no case sees
    // the changes of another and fixed identifiers such as role 4 stay predictable.
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }

    void loginListSkipsBlockedUsersButUserOne();
    void usersListNeverCarriesPassword();
    void usersEditPassword_data();
    void usersEditPassword();
    void newUserIsActiveAndStamped();
    void permissionsOfSeededRoles();
    void defaultRightsOfNewRoles();
    void getRights_data();
    void getRights();
    void getRightsExecutedGivesFirstValue();
    void rolesActionsEditInsertsThenUpdates();
    void rolesActionsEditRefusedForAdministrator();
    void rolesActionsEditWithoutValueChangesNothing_data();
    void rolesActionsEditWithoutValueChangesNothing();
    void permissionsAreNeverAddedOrDeletedByHand();
    void actionsEditFindsActionByKey();
    void actionsDelAlwaysRefused_data();
    void actionsDelAlwaysRefused();
    void rolesDelRemovesPermissions();

private:
    // Snapshot for before and after comparisons. The fixed order makes two snapshots equal
    // whenever the rows are equal.
    QList<QVariantList> permissions() { return m_db->select(u"select * from ROLES_ACTIONS order by ID"_s); }
    std::unique_ptr<ProcDb> m_db;
};

void TestAccess::loginListSkipsBlockedUsersButUserOne()
{
    // Puts users 1 and 2 in the same state, so the only reason for one to be listed and the other
    // not is the identifier.
    m_db->exec(u"update USERS set STATE = 2, PASSWORD = 'd41d8' where ID in (1, 2)"_s);
    const auto rows =
        m_db->select(u"select ID, USERNAME, PASSWORD, ID_ROLE, STATE from spUsersActiveSelect order by ID"_s);
    // User 2 has dropped out, leaving 1 and 3.
    QCOMPARE(rows.size(), 2);
    // User 1 is listed although the state still reads 2, and the stored password is returned for
    // the login check.
    QCOMPARE(rows[0], (QVariantList{1, u"Администратор"_s, u"d41d8"_s, 1, 2}));
    QCOMPARE(rows[1][0].toInt(), 3);
    QCOMPARE(rows[1][1].toString(), u"Только просмотр"_s);
    // Only user 2 is set back; user 1 stays in state 2 and must still appear among the three.
    m_db->exec(u"update USERS set STATE = 1 where ID = 2"_s);
    QCOMPARE(m_db->ids(u"select ID from spUsersActiveSelect"_s), (QList<int>{1, 2, 3}));
}

void TestAccess::usersListNeverCarriesPassword()
{
    // Gives all users a password first, since a null in the list would prove nothing if none were
    // stored.
    m_db->exec(u"update USERS set PASSWORD = '0c9669ec677a29edba9daea8a68227df'"_s);
    const auto rows =
        m_db->select(u"select ID, PASSWORD, ID_ROLE_LKP_ROLES_F_ROLENAME, STATE_LKP_STATES_F_STATENAME"
                     " from spUsersOpen order by ID"_s);
    QCOMPARE(rows.size(), 3);
    for (const auto &r : rows) {
        QVERIFY(r[1].isNull());
        QCOMPARE(r[2].toInt(), r[0].toInt()); // seeded users have the role of their number
        QCOMPARE(r[3].toInt(), 1);
    }
    // The stored value is still there and the login select returns it, so the nulls above come
    // from the list procedure and not from lost data.
    QCOMPARE(m_db->scalar(u"select PASSWORD from spUsersActiveSelect where ID = 2"_s).toString(),
             u"0c9669ec677a29edba9daea8a68227df"_s);
}

void TestAccess::usersEditPassword_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("expected");
    // Two different values, so that a kept password can be told from a replaced one.
    const QVariant hash(u"0c9669ec677a29edba9daea8a68227df"_s);
    const QVariant other(u"92eb5ffee6ae2fec3ad71c777531578f"_s);
    QTest::newRow("empty-keeps") << hash << QVariant(QString(u""_s)) << hash;
    QTest::newRow("null-keeps") << hash << null() << hash;
    QTest::newRow("new-replaces") << hash << other << other;
    QTest::newRow("set-first") << null() << other << other;
    QTest::newRow("none-stays-none") << null() << QVariant(QString(u""_s)) << null();
}

// Saves user 2 with a changed value in every field, to show that the special treatment of the
// password does not disturb its neighbours.
void TestAccess::usersEditPassword()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, given);
    QFETCH(QVariant, expected);
    // Written straight to the table, bypassing the procedure whose password rule is being tested.
    m_db->exec(u"update USERS set PASSWORD = ? where ID = 2"_s, {stored});
    const QDateTime created(QDate(2024, 3, 1), QTime(9, 30));
    // The order is identifier, name, password, role, full name, creation date, state. Saving an
    // existing user returns the same identifier.
    QCOMPARE(m_db->callId(u"spUsersEdit"_s, {2, u"Оператор смены"_s, given, 3, u"Петров П."_s, created, 2}),
             2);
    const auto row =
        m_db->select(u"select USERNAME, PASSWORD, ID_ROLE, USER_FULL_NAME, SYS_CREATE_DATE, STATE"
                     " from USERS where ID = 2"_s)
            .value(0);
    // Nullness is compared separately because toString() turns null into an empty string, which
    // would hide the difference between the two.
    QCOMPARE(row.value(1).isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(row.value(1).toString(), expected.toString());
    // The other values arrive by position.
    QCOMPARE(row.value(0).toString(), u"Оператор смены"_s);
    // The role moves from the seeded 2 to 3, so the check cannot pass on the old value.
    QCOMPARE(row.value(2).toInt(), 3);
    QCOMPARE(row.value(3).toString(), u"Петров П."_s);
    QCOMPARE(row.value(4).toDateTime(), created);
    QCOMPARE(row.value(5).toInt(), 2);
}

void TestAccess::newUserIsActiveAndStamped()
{
    // Passes a date in 2000 and state 2 on purpose; the checks below show that a new user gets
    // neither.
    const int id = m_db->callId(u"spUsersEdit"_s, {null(), u"Кассир"_s, u""_s, 2, null(),
                                                   QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 2});
    // The seeded users occupy 1 to 3.
    QVERIFY(id > 3);
    const auto row =
        m_db->select(u"select PASSWORD, STATE, SYS_CREATE_DATE from USERS where ID = ?"_s, {id}).value(0);
    QVERIFY(row.value(0).isNull());
    QCOMPARE(row.value(1).toInt(), 1);
    // Tests only that the year is later than the one passed in, which keeps the case independent
    // of the exact time of the run.
    QVERIFY(row.value(2).toDateTime().date().year() > 2000);
}

void TestAccess::permissionsOfSeededRoles()
{
    const auto rows = m_db->select(u"select * from spRolesActionsOpen(NULL)"_s);
    // Null as the role means all roles: 3 times 33 gives 99 rows.
    QCOMPARE(rows.size(), 3 * kSeededActions);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QVERIFY(!rows[i][0].isNull()); // every seeded pair has its own row
        // The rows come grouped by role and, within a role, ordered by action. Row 40, counted
        // from 0, belongs to role 40 / 33 + 1 = 2 and action 40 % 33 + 1 = 8.
        QCOMPARE(rows[i][1].toInt(), int(i / kSeededActions) + 1);
        QCOMPARE(rows[i][2].toInt(), int(i % kSeededActions) + 1);
    }
    const auto role2 = m_db->select(u"select * from spRolesActionsOpen(2)"_s);
    // One role's rows must equal its slice of the full list, here the 33 rows from index 33 on.
    QCOMPARE(role2, rows.mid(kSeededActions, kSeededActions));
    // An unknown role yields no rows at all, not a set of default ones.
    QCOMPARE(m_db->count(u"select count(*) from spRolesActionsOpen(99)"_s), 0);
}

void TestAccess::defaultRightsOfNewRoles()
{
    // On a new database the first blank role is role 4 (default right 1, "Запрещено"),
    // the next one role 5 (no default right at all); neither may do anything.
    QCOMPARE(m_db->callId(u"spRolesEmpty"_s), 4);
    // The new role already contributes 33 rows, although nothing has been stored for it.
    QCOMPARE(m_db->count(u"select count(*) from spRolesActionsOpen"_s), 4 * kSeededActions);
    QCOMPARE(m_db->callId(u"spRolesEmpty"_s), 5);
    const auto all = m_db->select(u"select * from spRolesActionsOpen(NULL)"_s);
    QCOMPARE(all.size(), 5 * kSeededActions);

    struct Expect
    {
        // One expected outcome: the role, the right shown in the list, where null means none, and
        // the number spGetRights returns.
        int role;
        QVariant right;
        int getRights;
    };
    // Role 4 shows right 1 and gets 1 from spGetRights; role 5 shows no right and gets 0.
    for (const Expect &e : {Expect{4, QVariant(1), 1}, Expect{5, QVariant(), 0}}) {
        const auto rows = m_db->select(u"select * from spRolesActionsOpen(?)"_s, {e.role});
        QCOMPARE(rows.size(), kSeededActions);
        // For role 4 the slice starts at index 3 * 33 = 99, for role 5 at 132.
        QCOMPARE(rows, all.mid((e.role - 1) * kSeededActions, kSeededActions));
        for (const auto &r : rows) {
            // A null identifier marks a row that is worked out on the fly and has no counterpart
            // in ROLES_ACTIONS.
            QVERIFY(r[0].isNull());
            QCOMPARE(r[1].toInt(), e.role);
            // Null has to be compared as such, since toInt() would turn it into 0.
            QCOMPARE(r[3].isNull(), e.right.isNull());
            if (!e.right.isNull())
                QCOMPARE(r[3].toInt(), e.right.toInt());
            const auto got = m_db->select(u"select ID_RIGHTS from spGetRights(?, ?)"_s, {e.role, r[2]});
            // An existing role without any right still gives one row, holding 0. A role that does
            // not exist gives no row, as getRights_data expects.
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0][0].toInt(), e.getRights);
        }
    }
}

void TestAccess::getRights_data()
{
    QTest::addColumn<QVariant>("role");
    QTest::addColumn<QVariant>("action");
    QTest::addColumn<QList<int>>("rights"); // the rows of the select

    QTest::newRow("admin") << QVariant(1) << QVariant(1) << QList<int>{4};
    QTest::newRow("operator-customers") << QVariant(2) << QVariant(11) << QList<int>{3};
    QTest::newRow("operator-user-admin") << QVariant(2) << QVariant(1) << QList<int>{2};
    QTest::newRow("read-only") << QVariant(3) << QVariant(30) << QList<int>{2};
    // Role 4 does not exist here because every data row starts on a fresh database.
    QTest::newRow("missing-role") << QVariant(4) << QVariant(1) << QList<int>{};
    // Restoring a copy (the last seeded action) is the administrator's alone.
    QTest::newRow("restore-admin") << QVariant(1) << QVariant(31) << QList<int>{4};
    QTest::newRow("restore-operator") << QVariant(2) << QVariant(31) << QList<int>{1};
    QTest::newRow("restore-read-only") << QVariant(3) << QVariant(31) << QList<int>{1};
    QTest::newRow("reopen-admin") << QVariant(1) << QVariant(32) << QList<int>{4};
    QTest::newRow("reopen-operator") << QVariant(2) << QVariant(32) << QList<int>{1};
    QTest::newRow("reopen-read-only") << QVariant(3) << QVariant(32) << QList<int>{1};
    // Action 34 is the first number after the seeded ones.
    QTest::newRow("missing-action") << QVariant(1) << QVariant(kSeededActions + 1) << QList<int>{};
    QTest::newRow("null-role") << null() << QVariant(1) << QList<int>{};
    QTest::newRow("null-action") << QVariant(1) << null() << QList<int>{};
}

// Collects the rows into a list, so "no row" and "one row with 0" remain different results.
void TestAccess::getRights()
{
    QFETCH(QVariant, role);
    QFETCH(QVariant, action);
    QFETCH(QList<int>, rights);
    QList<int> got;
    for (const auto &r : m_db->select(u"select ID_RIGHTS from spGetRights(?, ?)"_s, {role, action}))
        got.append(r[0].toInt());
    QCOMPARE(got, rights);
}

void TestAccess::getRightsExecutedGivesFirstValue()
{
    // The grid frame executes it and reads the first output value.
    QCOMPARE(m_db->call(u"spGetRights"_s, {1, 1}).value(0).toInt(), 4);
    // Stores a new right for role 3 and action 12, so the next call must read the stored
    // permission and not a fixed answer.
    m_db->call(u"spRolesActionsEdit"_s, {null(), 3, 12, 4});
    QCOMPARE(m_db->call(u"spGetRights"_s, {3, 12}).value(0).toInt(), 4);
    // Where the select has no row, executing the procedure leaves the value null, so the caller
    // must test for null before using it as a number.
    QVERIFY(m_db->call(u"spGetRights"_s, {9, 1}).value(0).isNull());
}

void TestAccess::rolesActionsEditInsertsThenUpdates()
{
    // The first blank role would have a default right; the second, role 5, has none, so any right
    // found for it below must come from the stored row.
    m_db->callId(u"spRolesEmpty"_s);
    QCOMPARE(m_db->callId(u"spRolesEmpty"_s), 5);
    const int before = m_db->count(u"select count(*) from ROLES_ACTIONS"_s);
    // The arguments are identifier, role, action and right. With no identifier and no stored row
    // for the pair, a row is inserted.
    const int id = m_db->callId(u"spRolesActionsEdit"_s, {null(), 5, 3, 4});
    QVERIFY(id > 0);
    QCOMPARE(m_db->count(u"select count(*) from ROLES_ACTIONS"_s), before + 1);
    const QString pair = u"select ID, ID_RIGHT_LKP_RIGHTS_F_RIGHTNAME from spRolesActionsOpen(5)"
                         " where ID_ACTION_LKP_ACTIONS_F_ACTNAME = 3"_s;
    // The list now shows the new row's identifier where a computed row would have null.
    QCOMPARE(m_db->select(pair), (QList<QVariantList>{{id, 4}}));
    QCOMPARE(m_db->select(u"select ID_RIGHTS from spGetRights(5, 3)"_s).value(0).value(0).toInt(), 4);

    // Again without an identifier, and by identifier: the same row each time.
    QCOMPARE(m_db->callId(u"spRolesActionsEdit"_s, {null(), 5, 3, 2}), id);
    QCOMPARE(m_db->select(pair), (QList<QVariantList>{{id, 2}}));
    QCOMPARE(m_db->callId(u"spRolesActionsEdit"_s, {id, 5, 3, 3}), id);
    QCOMPARE(m_db->select(pair), (QList<QVariantList>{{id, 3}}));
    // Three saves of one pair have added exactly one row.
    QCOMPARE(m_db->count(u"select count(*) from ROLES_ACTIONS"_s), before + 1);

    // A seeded pair of role 2 is updated in place.
    const int seeded =
        m_db->scalar(u"select ID from ROLES_ACTIONS where ID_ROLE = 2 and ID_ACTION = 11"_s).toInt();
    // The row is found by role and action alone, so the seeded identifier comes back although null
    // was passed.
    QCOMPARE(m_db->callId(u"spRolesActionsEdit"_s, {null(), 2, 11, 1}), seeded);
    QCOMPARE(m_db->select(u"select ID_RIGHTS from spGetRights(2, 11)"_s).value(0).value(0).toInt(), 1);
}

void TestAccess::rolesActionsEditRefusedForAdministrator()
{
    const auto before = permissions();
    // Goes through every action, each time once without an identifier and once with that of the
    // stored row, so neither way of addressing the row gets past the guard.
    for (int action = 1; action <= kSeededActions; ++action) {
        QVERIFY_REFUSED(m_db->call(u"spRolesActionsEdit"_s, {null(), 1, action, 3}), u"ADMIN_RIGHTS_NO_CH"_s,
                        kAdminRights);
        const int id =
            m_db->scalar(u"select ID from ROLES_ACTIONS where ID_ROLE = 1 and ID_ACTION = ?"_s, {action})
                .toInt();
        // Right 4 is refused too, although getRights_data shows the administrator already holding
        // it for action 1: the guard does not depend on whether the value would change.
        QVERIFY_REFUSED(m_db->call(u"spRolesActionsEdit"_s, {id, 1, action, 4}), u"ADMIN_RIGHTS_NO_CH"_s,
                        kAdminRights);
    }
    QCOMPARE(permissions(), before);
}

void TestAccess::rolesActionsEditWithoutValueChangesNothing_data()
{
    // Same argument order as the procedure: identifier, role, action, right.
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("right-0") << QVariantList{null(), 2, 11, 0};
    QTest::newRow("right-null") << QVariantList{null(), 2, 11, null()};
    QTest::newRow("role-0") << QVariantList{null(), 0, 11, 3};
    QTest::newRow("action-null") << QVariantList{null(), 2, null(), 3};
    QTest::newRow("with-id-right-0") << QVariantList{41, 2, 11, 0};
    // For the administrator a missing right gives an empty result and not the refusal seen in the
    // previous test, so the check for missing values takes effect before the guard.
    QTest::newRow("admin-right-0") << QVariantList{1, 1, 1, 0};
}

void TestAccess::rolesActionsEditWithoutValueChangesNothing()
{
    QFETCH(QVariantList, args);
    const auto before = permissions();
    const QVariantList out = m_db->call(u"spRolesActionsEdit"_s, args);
    // The size is checked first so that out[0] exists. A null result tells the caller that nothing
    // was saved.
    QCOMPARE(out.size(), 1);
    QVERIFY(out[0].isNull());
    QCOMPARE(permissions(), before);
}

void TestAccess::permissionsAreNeverAddedOrDeletedByHand()
{
    const auto before = permissions();
    // Refused without any arguments or preparation, so a blank permission row can never be
    // obtained this way.
    QVERIFY_REFUSED(m_db->call(u"spRolesActionsEmpty"_s), u"ROLES_ACTIONS_NOT_ADDITION"_s,
                    u"Добавление новых разрешений не предусмотрено."_s);
    // Row 45 exists among the 99 seeded ones. The refusal needs an existing row, as the call with
    // 9999 shows by passing quietly.
    QVERIFY_REFUSED(m_db->call(u"spRolesActionsDel"_s, {45}), u"ROLES_ACTIONS_HAS_RIGHTS"_s,
                    u"Имеются пользовательские действия с данными правами. Удаление запрещено"_s);
    m_db->call(u"spRolesActionsDel"_s, {9999}); // no such row: nothing happens
    QCOMPARE(permissions(), before);
}

void TestAccess::actionsEditFindsActionByKey()
{
    const QString all = u"select * from spActionsOpen order by ID"_s;
    // No identifier is passed, yet the existing action 19 is returned, because its key already
    // belongs to that action.
    QCOMPARE(m_db->callId(u"spActionsEdit"_s, {null(), u"Платежи"_s, u"PaymentFM.frmPayments"_s}), 19);
    QCOMPARE(m_db->select(all).size(), kSeededActions);
    // A known key renames its action.
    QCOMPARE(m_db->callId(u"spActionsEdit"_s, {0, u"Кассовые платежи"_s, u"PaymentFM.frmPayments"_s}), 19);
    // The name has changed while the identifier and the key are the same; the last value is the
    // row version.
    QCOMPARE(m_db->select(u"select * from spActionsOpen where ID = 19"_s),
             (QList<QVariantList>{{19, u"Кассовые платежи"_s, u"PaymentFM.frmPayments"_s, 1}}));
    // The key is matched exactly.
    const int added = m_db->callId(u"spActionsEdit"_s, {null(), u"Платежи"_s, u"paymentfm.frmpayments"_s});
    // The key in lower case counts as a different one, so a new action with number 34 is created.
    QCOMPARE(added, kSeededActions + 1);
    QCOMPARE(m_db->select(all).size(), kSeededActions + 1);
    // A new action has no permission rows: every role gets its default right.
    const auto rows = m_db->select(u"select ID, ID_RIGHT_LKP_RIGHTS_F_RIGHTNAME from spRolesActionsOpen(NULL)"
                                   " where ID_ACTION_LKP_ACTIONS_F_ACTNAME = ?"_s,
                                   {added});
    // One row for each seeded role.
    QCOMPARE(rows.size(), 3);
    for (int role = 1; role <= 3; ++role) {
        QVERIFY(rows[role - 1][0].isNull());
        // The defaults fall as the role number rises: role 1 gets 4, role 2 gets 3 and role 3 gets
        // 2.
        QCOMPARE(rows[role - 1][1].toInt(), 5 - role);
    }
}

void TestAccess::actionsDelAlwaysRefused_data()
{
    QTest::addColumn<int>("id"); // 0: an action added by a frame
    QTest::newRow("first") << 1;
    QTest::newRow("payments") << 19;
    QTest::newRow("last-seeded") << kSeededActions;
    QTest::newRow("added-at-run-time") << 0;
}

void TestAccess::actionsDelAlwaysRefused()
{
    QFETCH(int, id);
    // Changes the local copy of the fetched value. The action has to be created here because the
    // data function runs before this row's database exists.
    if (id == 0)
        id = m_db->callId(u"spActionsEdit"_s, {null(), u"Отчёт"_s, u"ReportFM.frmReport"_s});
    // Taken after the possible insert, so the added action is part of what must survive.
    const auto before = m_db->select(u"select * from ACTIONS order by ID"_s);
    QVERIFY_REFUSED(m_db->call(u"spActionsDel"_s, {id}), u"ACTION_NO_DEL"_s,
                    u"Пользовательские действия удалять запрещено"_s);
    QCOMPARE(m_db->select(u"select * from ACTIONS order by ID"_s), before);
}

void TestAccess::rolesDelRemovesPermissions()
{
    const int role = m_db->callId(u"spRolesEmpty"_s);
    // Two stored permissions are needed: a blank role has only computed ones, and its deletion
    // would leave nothing to check.
    m_db->call(u"spRolesActionsEdit"_s, {null(), role, 1, 2});
    m_db->call(u"spRolesActionsEdit"_s, {null(), role, 2, 3});
    QCOMPARE(m_db->count(u"select count(*) from ROLES_ACTIONS where ID_ROLE = ?"_s, {role}), 2);
    // The count without this role's two rows. Matching it afterwards shows that the rows were
    // removed and that no other role lost any.
    const int others = m_db->count(u"select count(*) from ROLES_ACTIONS"_s) - 2;
    m_db->call(u"spRolesDel"_s, {role});
    QCOMPARE(m_db->count(u"select count(*) from ROLES where ID = ?"_s, {role}), 0);
    QCOMPARE(m_db->count(u"select count(*) from ROLES_ACTIONS"_s), others);
    // The computed rows of the role are gone as well, which brings the list back to the 99 seeded
    // rows.
    QCOMPARE(m_db->count(u"select count(*) from spRolesActionsOpen"_s), 3 * kSeededActions);
}

QUILL_TEST_GUILESS_MAIN(TestAccess)
#include "tst_procedures_access.moc"
