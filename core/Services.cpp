/*
 * Runs actions of the Firebird services manager and reads what they write. The streaming run
 * attaches, starts the action and then queries in a loop: a reply may carry output for the sink, a
 * request for input that the next query answers, or a sign that more is to come, and the loop ends
 * at a reply with none of these. The second run gathers that output into lines, and recordVersions
 * builds a statistics request, sends it through the second run and parses the report. Nothing is
 * shared between calls: each has its own attachment and buffers.
 */
#include "Services.h"

#include "DbError.h"
#include "FbApi.h"

#include <ibase.h>

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quill::services {

using namespace Firebird;

namespace {

// A server is addressed by host and port and gets the login: host "db1" with port 3050 gives
// "db1/3050:service_mgr". With no host the plain "service_mgr" name reaches the engine inside this
// process.
fb::Ref<IService> attachManager(const Manager &manager, fb::Status &st)
{
    fb::Ref<IXpbBuilder> spb(fb::util()->getXpbBuilder(st.get(), IXpbBuilder::SPB_ATTACH, nullptr, 0));
    QByteArray name = "service_mgr";
    if (manager.isServer()) {
        spb->insertString(st.get(), isc_spb_user_name, manager.user.toUtf8().constData());
        spb->insertString(st.get(), isc_spb_password, manager.password.toUtf8().constData());
        // As the attachments: the client refuses a server that would talk in the clear.
        spb->insertString(st.get(), isc_spb_config, "WireCrypt = Required");
        name = QStringLiteral("%1/%2:service_mgr").arg(manager.host).arg(manager.port).toUtf8();
    } else {
        // The embedded engine checks no password, so a user name is enough.
        spb->insertString(st.get(), isc_spb_user_name, "SYSDBA");
    }
    // Declares the strings of the block to be UTF-8, which is what toUtf8() produced above.
    spb->insertTag(st.get(), isc_spb_utf8_filename);
    return fb::Ref<IService>(fb::provider()->attachServiceManager(
        st.get(), name.constData(), spb->getBufferLength(st.get()), spb->getBuffer(st.get())));
}

} // namespace

// The engine reports a failed action through the status of the query that reads the output's end.
void run(const Manager &manager, const QByteArray &startBlock, const Sink &output, const QString &context,
         const Input &input)
{
    fb::Status st(context);
    fb::Ref<IService> svc = attachManager(manager, st);
    svc->start(st.get(), unsigned(startBlock.size()),
               reinterpret_cast<const unsigned char *>(startBlock.constData()));

    // What the service asks for: its output, and (for an action reading "stdin") how many bytes
    // of input it wants next.
    static const unsigned char kItems[] = {isc_info_svc_stdin, isc_info_svc_to_eof};
    // Without an input callback the stdin item is left out of the request, so wanted stays 0 and
    // the empty std::function is not called.
    const unsigned char *items = input ? kItems : kItems + 1;
    const unsigned itemCount = input ? 2 : 1;
    // The engine takes the reply's length as 16 bits; a sent line is at most as long.
    std::vector<unsigned char> buffer(32 * 1024);
    // One line item for the service: a tag byte, the length in two bytes (low byte first), then
    // the data. It stays empty when the last reply asked for nothing.
    std::vector<unsigned char> send;
    qsizetype wanted = 0;
    // Once input has returned 0 it is not called again; further requests get empty lines.
    bool inputEnded = false;
    for (bool more = true; more;) {
        send.clear();
        if (wanted > 0) {
            // The next part of the input, or an empty line once it has ended.
            send.resize(3 + size_t(std::min<qsizetype>(wanted, 32 * 1024)));
            const qsizetype got =
                inputEnded ? 0 : input(reinterpret_cast<char *>(send.data() + 3), qsizetype(send.size() - 3));
            if (got < 0)
                throw DbError(DbError::Kind::Usage, QStringLiteral("Не удалось прочитать файл копии"),
                              context);
            inputEnded = inputEnded || got == 0;
            send[0] = isc_info_svc_line;
            // 300 bytes are sent as 44, 1 (300 = 1 * 256 + 44). The largest line, 32768 bytes,
            // still fits the two bytes.
            send[1] = static_cast<unsigned char>(got & 0xff);
            send[2] = static_cast<unsigned char>((got >> 8) & 0xff);
            // Cuts the buffer to the bytes really read, so that no filler is sent after a short
            // read.
            send.resize(3 + size_t(got));
            wanted = 0;
        }
        svc->query(st.get(), unsigned(send.size()), send.empty() ? nullptr : send.data(), itemCount, items,
                   unsigned(buffer.size()), buffer.data());
        // Set again below only by a reason to go on. An output item of length 0 is no such reason:
        // it is how the end of the output shows.
        more = false;
        const unsigned char *p = buffer.data();
        const unsigned char *const end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            if (item == isc_info_svc_to_eof || item == isc_info_svc_line) {
                const int length = isc_portable_integer(p, 2);
                p += 2;
                if (length > 0)
                    output(reinterpret_cast<const char *>(p), length);
                p += length;
                if (length > 0)
                    more = true;
            } else if (item == isc_info_svc_stdin) {
                wanted = isc_portable_integer(p, 4);
                p += 4;
                if (wanted > 0)
                    more = true;
            } else if (item == isc_info_truncated || item == isc_info_data_not_ready ||
                       item == isc_info_svc_timeout) {
                // None of these means the end: the output did not fit, is not there yet or did not
                // come in time, so the service is asked again.
                more = true;
            } else {
                // The length of an unknown item is not known either, so the rest of the reply
                // cannot be parsed. What was read before it still decides whether to go on.
                break;
            }
        }
    }
    fb::finish(
        svc, st, [](IService *s, fb::CheckedStatus *status) { s->detach(status); }, context);
}

// Collects the bytes first and decodes them once, because a chunk may end in the middle of a
// multi-byte UTF-8 character. Empty lines are dropped.
QStringList run(const QByteArray &startBlock, const QString &context, const Manager &manager)
{
    QByteArray text;
    run(
        manager, startBlock, [&](const char *data, qsizetype size) { text.append(data, size); }, context);
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

RecordVersions recordVersions(const QString &database, const QString &table)
{
    const QString context = QStringLiteral("statistics of %1 in %2").arg(table, database);
    fb::Status st(context);
    fb::Ref<IXpbBuilder> b(fb::util()->getXpbBuilder(st.get(), IXpbBuilder::SPB_START, nullptr, 0));
    b->insertTag(st.get(), isc_action_svc_db_stats);
    b->insertString(st.get(), isc_spb_dbname, database.toUtf8().constData());
    b->insertInt(st.get(), isc_spb_options, isc_spb_sts_record_versions);
    b->insertString(st.get(), isc_spb_sts_table, table.toUtf8().constData());
    const QStringList lines = run(fb::bufferOf(b.get(), st), context);

    // "NAME (id)" opens the table's part; its lines give "total records: N", "total versions: N"
    // and "max versions: N".
    static const QRegularExpression number(
        QStringLiteral("(total records|total versions|max versions): (\\d+)"));
    // The name is escaped because "$" in a name such as RDB$PAGES is special in a pattern. The
    // anchor and the "(id)" part keep ORDERS from matching "ORDERS_OLD (130)". Case counts, so
    // table must be spelled as the report spells it.
    const QRegularExpression heading(QStringLiteral("^%1 \\(\\d+\\)").arg(QRegularExpression::escape(table)));
    RecordVersions result;
    bool inTable = false, found = false;
    for (const QString &line : lines) {
        // An unindented line ends the part of the table before it, so the figures of a following
        // table are not taken. found stays true once the heading was seen.
        if (!line.startsWith(u' ') && !line.startsWith(u'\t')) {
            inTable = heading.match(line).hasMatch();
            found = found || inTable;
            continue;
        }
        if (!inTable)
            continue;
        // A line may hold several figures. "total records: 120, max versions: 3" matches twice and
        // sets records to 120 and maxVersions to 3.
        for (auto it = number.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const qint64 value = m.captured(2).toLongLong();
            if (m.captured(1) == u"total records")
                result.records = value;
            else if (m.captured(1) == u"total versions")
                result.versions = value;
            else
                result.maxVersions = value;
        }
    }
    // Tells a table missing from the report from one whose counts are all 0.
    if (!found)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Нет статистики таблицы %1").arg(table), context);
    return result;
}

} // namespace quill::services
