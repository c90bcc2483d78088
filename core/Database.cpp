#include "Database.h"

#include "Cp1251.h"
#include "SqlParams.h"

#include <algorithm>
#include <vector>

namespace quill {

using namespace Firebird;

namespace {

const char kUser[] = "SYSDBA";
const char kCharset[] = "WIN1251";

fb::Ref<IXpbBuilder> baseDpb(fb::Status &st)
{
    fb::Ref<IXpbBuilder> dpb(fb::util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0));
    // Without a user name a non-root login becomes the upper-cased OS user and is refused
    // every select; embedded access needs no password.
    dpb->insertString(st.get(), isc_dpb_user_name, kUser);
    dpb->insertString(st.get(), isc_dpb_lc_ctype, kCharset);
    dpb->insertTag(st.get(), isc_dpb_utf8_filename);
    return dpb;
}

// File names go to the engine as UTF-8, flagged as such in the parameter block, so a
// folder with Cyrillic letters in its name works whatever the attachment's character set.
QByteArray nativePath(const QString &path)
{
    return path.toUtf8();
}

} // namespace

Database::Database()
{
    m_status.setObserver([this](DbError &error) { noteError(error); });
}

Database::~Database()
{
    abandon();
}

void Database::abandon() noexcept
{
    releaseHandles();
    m_lost = false;
    m_path.clear();
}

void Database::releaseHandles() noexcept
{
    m_cache.clear();
    // A lost attachment's handles are only let go of: the server that held them is gone.
    for (auto *tra : {&m_write, &m_read}) {
        if (*tra && !m_lost) {
            (*tra)->rollback(m_status.unchecked());
            if (m_status.failed())
                m_status.clear();
            else
                (void)tra->release();
        }
        tra->reset();
    }
    m_writeCursors = 0;
    m_endPending = false;
    if (m_att && !m_lost) {
        m_att->detach(m_status.unchecked());
        if (m_status.failed())
            m_status.clear();
        else
            (void)m_att.release();
    }
    m_att.reset();
}

void Database::noteError(DbError &error) noexcept
{
    if (!error.namesLostConnection() || !m_remote || !m_att)
        return;
    // The engine's own words stay below, for whoever looks after the server.
    error.setConnectionLost(DbError::connectionLostText() + QStringLiteral("\nПодробности: ") +
                            error.message());
    if (m_lost)
        return;
    m_lost = true;
    if (m_onLost)
        m_onLost();
}

void Database::createFile(const QString &path, const CreateOptions &options)
{
    const QString context = QStringLiteral("create database %1").arg(path);
    const QByteArray file = nativePath(path);
    fb::Status st(context);
    auto dpb = baseDpb(st);
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, int(kDialect));
    dpb->insertInt(st.get(), isc_dpb_page_size, int(options.pageSize));
    dpb->insertInt(st.get(), isc_dpb_force_write, options.forcedWrites ? 1 : 0);
    fb::Ref<IAttachment> att(fb::provider()->createDatabase(
        st.get(), file.constData(), dpb->getBufferLength(st.get()), dpb->getBuffer(st.get())));
    fb::finish(
        att, st, [](IAttachment *a, fb::CheckedStatus *s) { a->detach(s); }, context);
}

void Database::setForcedWrites(const QString &path, bool on)
{
    const QString context = QStringLiteral("forced writes %1").arg(path);
    const QByteArray file = nativePath(path);
    fb::Status st(context);
    auto dpb = baseDpb(st);
    dpb->insertInt(st.get(), isc_dpb_force_write, on ? 1 : 0);
    fb::Ref<IAttachment> att(fb::provider()->attachDatabase(
        st.get(), file.constData(), dpb->getBufferLength(st.get()), dpb->getBuffer(st.get())));
    fb::finish(
        att, st, [](IAttachment *a, fb::CheckedStatus *s) { a->detach(s); }, context);
}

void Database::attach(const QString &path)
{
    auto dpb = baseDpb(m_status);
    m_lockTimeout = -1;
    attachWith(path, nativePath(path), dpb, false);
}

QString Database::Server::address() const
{
    // Host db1, port 3050 and database main give db1/3050:main.
    return QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(database);
}

void Database::attach(const Server &server)
{
    fb::Ref<IXpbBuilder> dpb(fb::util()->getXpbBuilder(m_status.get(), IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(m_status.get(), isc_dpb_user_name, server.user.toUtf8().constData());
    dpb->insertString(m_status.get(), isc_dpb_password, server.password.toUtf8().constData());
    dpb->insertString(m_status.get(), isc_dpb_lc_ctype, kCharset);
    dpb->insertTag(m_status.get(), isc_dpb_utf8_filename);
    dpb->insertInt(m_status.get(), isc_dpb_connect_timeout, server.connectTimeout);
    // The client refuses a server that would talk in the clear.
    dpb->insertString(m_status.get(), isc_dpb_config, "WireCrypt = Required");
    m_lockTimeout = std::max(0, server.lockTimeout);
    const QString address = server.address();
    attachWith(address, address.toUtf8(), dpb, true);
}

void Database::attachWith(const QString &name, const QByteArray &file, fb::Ref<IXpbBuilder> &dpb, bool remote)
{
    if (m_att && !m_lost)
        throw DbError(DbError::Kind::Usage, QStringLiteral("База данных уже подключена"), name);
    const bool wasLost = m_lost;
    if (wasLost)
        releaseHandles();
    fb::Ref<IAttachment> att;
    {
        const fb::Status::During during(m_status, QStringLiteral("attach %1").arg(name));
        att.reset(fb::provider()->attachDatabase(m_status.get(), file.constData(),
                                                 dpb->getBufferLength(m_status.get()),
                                                 dpb->getBuffer(m_status.get())));
    }
    m_att = std::move(att);
    m_path = name;
    m_remote = remote;
    m_lost = false;
    try {
        m_read = startTransaction(false);
    } catch (...) {
        m_att.reset();
        m_lost = wasLost;
        if (!wasLost)
            m_path.clear();
        throw;
    }
    ++m_generation;
}

fb::Ref<ITransaction> Database::startTransaction(bool write)
{
    const fb::Status::During during(m_status, QStringLiteral("start transaction"));
    fb::Ref<IXpbBuilder> tpb(fb::util()->getXpbBuilder(m_status.get(), IXpbBuilder::TPB, nullptr, 0));
    // A reader never waits. A writer waits a bounded time for a row another attachment holds
    // (server mode); the embedded file has no other attachment to wait for.
    const bool waits = write && m_lockTimeout >= 0;
    for (const int tag : {write ? isc_tpb_write : isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                          waits ? isc_tpb_wait : isc_tpb_nowait})
        tpb->insertTag(m_status.get(), tag);
    if (waits)
        tpb->insertInt(m_status.get(), isc_tpb_lock_timeout, m_lockTimeout);
    fb::Ref<ITransaction> tra(m_att->startTransaction(m_status.get(), tpb->getBufferLength(m_status.get()),
                                                      tpb->getBuffer(m_status.get())));
    return tra;
}

void Database::detach()
{
    if (m_lost) {
        // Nothing of a lost attachment is left to commit: the server undid it.
        abandon();
        return;
    }
    if (!m_att)
        return;
    m_cache.clear();
    m_writeCursors = 0;
    m_endPending = false;
    for (auto *tra : {&m_write, &m_read})
        fb::finish(
            *tra, m_status, [](ITransaction *t, fb::CheckedStatus *s) { t->commit(s); },
            QStringLiteral("commit"));
    fb::finish(
        m_att, m_status, [](IAttachment *a, fb::CheckedStatus *s) { a->detach(s); },
        QStringLiteral("detach"));
    m_path.clear();
}

QHash<int, qint64> Database::info(std::initializer_list<unsigned char> items)
{
    requireAttached();
    std::vector<unsigned char> request(items);
    request.push_back(isc_info_end);
    unsigned char buffer[128] = {};
    {
        const fb::Status::During during(m_status, QStringLiteral("database info"));
        m_att->getInfo(m_status.get(), unsigned(request.size()), request.data(), sizeof buffer, buffer);
    }
    // Reply: item, 2-byte length, value; up to isc_info_end.
    QHash<int, qint64> values;
    for (const unsigned char *p = buffer; p < buffer + sizeof buffer - 3 && *p != isc_info_end;) {
        const int length = isc_portable_integer(p + 1, 2);
        values.insert(*p, isc_portable_integer(p + 3, short(length)));
        p += 3 + length;
    }
    for (const unsigned char item : items)
        if (!values.contains(item))
            throw DbError(DbError::Kind::Usage, QStringLiteral("Нет сведений о базе данных (%1)").arg(item));
    return values;
}

bool Database::forcedWrites()
{
    return info({isc_info_forced_writes}).value(isc_info_forced_writes) != 0;
}

void Database::requireAttached() const
{
    if (m_lost) {
        if (m_onLost)
            m_onLost();
        throw DbError(DbError::Kind::Disconnected, DbError::disconnectedText());
    }
    if (!m_att || !m_read)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Нет подключения к базе данных"));
}

IAttachment *Database::attachment() const
{
    requireAttached();
    return m_att.get();
}

ITransaction *Database::transaction()
{
    requireAttached();
    if (!m_write)
        m_write = startTransaction(true);
    return m_write.get();
}

ITransaction *Database::readTransaction() const
{
    requireAttached();
    return m_write ? m_write.get() : m_read.get();
}

bool Database::cursorOpened(ITransaction *tra)
{
    if (!tra || tra != m_write.get())
        return false;
    ++m_writeCursors;
    return true;
}

void Database::cursorClosed(ITransaction *tra) noexcept
{
    if (!tra || tra != m_write.get() || m_writeCursors == 0)
        return;
    if (--m_writeCursors > 0 || !m_endPending)
        return;
    // The writer was committed under this cursor: nothing is left in it to lose. Should the
    // engine refuse to end it now, it ends at the next commit.
    m_write->commit(m_status.unchecked());
    if (m_status.failed()) {
        m_status.clear();
        return;
    }
    (void)m_write.release();
    m_endPending = false;
}

void Database::endWriter(bool commit)
{
    requireAttached();
    if (!m_write)
        return;
    try {
        if (m_writeCursors > 0) {
            // Cursors of the writer stay usable; the writer ends when the last of them closes.
            const fb::Status::During during(m_status, commit ? QStringLiteral("commit retaining")
                                                             : QStringLiteral("rollback retaining"));
            if (commit)
                m_write->commitRetaining(m_status.get());
            else
                m_write->rollbackRetaining(m_status.get());
            m_endPending = true;
            return;
        }
        if (commit)
            fb::finish(
                m_write, m_status, [](ITransaction *t, fb::CheckedStatus *s) { t->commit(s); },
                QStringLiteral("commit"));
        else
            fb::finish(
                m_write, m_status, [](ITransaction *t, fb::CheckedStatus *s) { t->rollback(s); },
                QStringLiteral("rollback"));
    } catch (DbError &e) {
        // The commit went out; whether the server did it before the connection went is not known.
        if (commit && e.isConnectionLost())
            e.setConnectionLost(DbError::commitInDoubtText());
        throw;
    }
    m_endPending = false;
}

void Database::commit()
{
    endWriter(true);
}

void Database::rollback()
{
    endWriter(false);
}

Database::TransactionCounters Database::transactionCounters()
{
    const QHash<int, qint64> v = info({isc_info_oldest_transaction, isc_info_oldest_active,
                                       isc_info_oldest_snapshot, isc_info_next_transaction});
    return TransactionCounters{v.value(isc_info_oldest_transaction), v.value(isc_info_oldest_active),
                               v.value(isc_info_oldest_snapshot), v.value(isc_info_next_transaction)};
}

// The key is the exact text, so a different space or letter case prepares a second statement. The
// reference holds until the cache is cleared, by clearStatementCache, detach or abandon. Callers
// with the same text share one object and therefore one cursor.
Statement &Database::statement(const QString &sql)
{
    requireAttached();
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd())
        return **it;
    // If preparing throws, nothing has been put into the cache and the next call tries again.
    auto stmt = std::make_shared<Statement>(*this, sql);
    return **m_cache.insert(sql, std::move(stmt));
}

void Database::clearStatementCache()
{
    m_cache.clear();
}

void Database::undoFailedCall(bool startedWriter) noexcept
{
    if (!startedWriter || !m_write)
        return;
    // Nothing of the call is left to keep: the engine undid the statement. Should the rollback
    // fail too, the first error is the one to report; the writer then ends at the next commit.
    try {
        rollback();
    } catch (const DbError &) {
    }
}

void Database::commitCall()
{
    try {
        commit();
    } catch (...) {
        // The commit failed (the disk full when the changed pages were written): the change is
        // undone, so it is neither lost silently nor stored later with some other change.
        undoFailedCall(true);
        throw;
    }
}

QVariantList Database::run(Statement &stmt, const QVariantList &params)
{
    const bool started = !m_write;
    QVariantList out;
    try {
        out = stmt.execute(params);
    } catch (...) {
        undoFailedCall(started);
        throw;
    }
    if (stmt.changesData())
        commitCall();
    return out;
}

QVariantList Database::execute(const QString &sql, const QVariantList &params)
{
    return run(statement(sql), params);
}

// Binds by name: one value is appended per entry of parsed.positions, so a name listed twice is
// bound twice. The given names are upper-cased first, ones the SQL does not use are ignored, and a
// missing one throws before anything runs.
QVariantList Database::execute(const QString &sql, const QVariantHash &named)
{
    const NamedSql parsed = parseNamedParameters(sql);
    QHash<QString, QVariant> upper;
    for (auto it = named.begin(); it != named.end(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    QVariantList params;
    params.reserve(parsed.positions.size());
    for (const QString &name : parsed.positions) {
        auto it = upper.constFind(name);
        if (it == upper.constEnd())
            throw DbError(DbError::Kind::Usage, QStringLiteral("Не задан параметр %1").arg(name), sql);
        params.append(*it);
    }
    return run(statement(parsed.sql), params);
}

QList<QVariantList> Database::query(const QString &sql, const QVariantList &params)
{
    Statement &stmt = statement(sql);
    const bool started = !m_write;
    QList<QVariantList> rows;
    try {
        stmt.open(params);
        const qsizetype n = stmt.columns().size();
        for (;;) {
            QVariantList row(n);
            if (!stmt.fetch(row.data()))
                break;
            rows.append(std::move(row));
        }
    } catch (...) {
        stmt.close();
        undoFailedCall(started);
        throw;
    }
    // A select for update starts the writer as a change would.
    if (stmt.changesData() || (started && m_write))
        commitCall();
    return rows;
}

// Only the values are bound; the name goes into the text as it stands. Name P with two values
// gives "execute procedure P(?, ?)", and without values the parentheses are left out.
QVariantList Database::executeProcedure(const QString &name, const QVariantList &values)
{
    QString sql = QStringLiteral("execute procedure ") + name;
    if (!values.isEmpty()) {
        sql += u'(';
        for (qsizetype i = 0; i < values.size(); ++i)
            sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
        sql += u')';
    }
    return execute(sql, values);
}

DbError Database::encodingError(const QString &text, qsizetype position, const QString &context)
{
    const bool valid = position >= 0 && position < text.size();
    // A character beyond U+FFFF takes two UTF-16 units, so both are taken together: D83D DE00 is
    // reported as U+1F600 and not as two halves.
    const bool pair = valid && position + 1 < text.size() && text[position].isHighSurrogate() &&
                      text[position + 1].isLowSurrogate();
    const QString ch = valid ? text.mid(position, pair ? 2 : 1) : QString();
    const char32_t code = pair ? QChar::surrogateToUcs4(text[position], text[position + 1])
                               : (valid ? char32_t(text[position].unicode()) : 0);
    // Padded to at least four digits: E9 becomes 00E9, while 1F600 stays whole. A position outside
    // the text gives code 0000 with no character.
    const QString hex = QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
    // A lone surrogate has no glyph: it would show as a replacement mark, so only its code is given.
    const QString shown = valid && ch.front().isSurrogate() && !pair
                              ? QStringLiteral("с кодом U+%1").arg(hex)
                              : QStringLiteral("«%1» (U+%2)").arg(ch, hex);
    const QString message = QStringLiteral("Текст содержит символ %1, который нельзя сохранить в базе данных "
                                           "(кодировка WIN1251). Замените или удалите этот символ.")
                                .arg(shown);
    return DbError(DbError::Kind::Encoding, message, context);
}

} // namespace quill
