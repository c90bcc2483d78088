/*
 * Counts and times the settings and rights calls made during a benchmark. Each wrapper passes its
 * call to the real function through counted, which adds to one of two shared totals. The benchmark
 * reads these through settings() and rights(), and reset() starts them anew.
 */
#include "CallCounts.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVariant>

// The real functions and their wrappers under the names the linker gives them with --wrap.
namespace quill::ui::settings {
// These labels are mangled names, parameter types included, so a changed signature of a wrapped
// function must be carried into both of its labels.
QHash<QString, QString>
realReadSection(const QString &section) asm("__real__ZN5quill2ui8settings11readSectionERK7QString");
QHash<QString, QString>
wrapReadSection(const QString &section) asm("__wrap__ZN5quill2ui8settings11readSectionERK7QString");
} // namespace quill::ui::settings
namespace quill::ui::rights {
QVariant
realRegisterPlace(const QString &key,
                  const QString &name) asm("__real__ZN5quill2ui6rights13registerPlaceERK7QStringS4_");
QVariant
wrapRegisterPlace(const QString &key,
                  const QString &name) asm("__wrap__ZN5quill2ui6rights13registerPlaceERK7QStringS4_");
int realRoleRight(const QVariant &action) asm("__real__ZN5quill2ui6rights9roleRightERK8QVariant");
int wrapRoleRight(const QVariant &action) asm("__wrap__ZN5quill2ui6rights9roleRightERK8QVariant");
} // namespace quill::ui::rights

namespace quill::bench::calls {

namespace {

Count g_settings, g_rights;

// The clock is read before the result is returned, so the time covers little but the call itself;
// f must return a value. A counted call running inside another adds its time to both.
template <typename F> auto counted(Count &c, F &&f)
{
    QElapsedTimer t;
    t.start();
    auto out = f();
    ++c.calls;
    c.ns += t.nsecsElapsed();
    return out;
}

} // namespace

Count &settings()
{
    return g_settings;
}

Count &rights()
{
    return g_rights;
}

void reset()
{
    g_settings = {};
    g_rights = {};
}

} // namespace quill::bench::calls

using quill::bench::calls::counted;

QHash<QString, QString> quill::ui::settings::wrapReadSection(const QString &section)
{
    return counted(bench::calls::settings(), [&] { return realReadSection(section); });
}

QVariant quill::ui::rights::wrapRegisterPlace(const QString &key, const QString &name)
{
    return counted(bench::calls::rights(), [&] { return realRegisterPlace(key, name); });
}

int quill::ui::rights::wrapRoleRight(const QVariant &action)
{
    return counted(bench::calls::rights(), [&] { return realRoleRight(action); });
}
