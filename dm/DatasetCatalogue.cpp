/*
 * Builds and owns the named queries that the program shares and hands them out by dataset name or
 * data source name, in any letter case. The constructor turns the table of entries and the three
 * report queries into Dataset objects; m_datasets owns them, while the two maps only point at
 * them. A lookup list of a dataset with filter parameters comes from a second, unfiltered Dataset,
 * made at first use and reopened once the shared one has been opened again, so that a window's
 * filter does not shorten the list. A report's select text is rebuilt from the chosen filters
 * before it is opened.
 */
#include "DatasetCatalogue.h"

#include <algorithm>

namespace quill {

namespace {

// One entry of the catalogue of shared datasets.
struct DatasetEntry
{
    // The key in the name map. It must differ from the other names by more than letter case, since
    // a later entry of the same name would take the earlier one's place in the map.
    const char16_t *name;
    // Several entries may carry the same text, as spRolesActionsOpen and spRolesActionsEdit do:
    // each still gets a Dataset of its own. A parameter name that begins with F_ has a meaning to
    // this class: it marks the dataset as filtered, and its lookups then use a twin (see twinOf).
    const char16_t *sql;
    // When empty, the dataset is left out of the data source map and can be reached by its name
    // alone.
    const char16_t *dataSource; // may be empty
};

// The shared datasets the windows, cards and lookups bind to by name. Datasets whose
// procedures a database does not have simply fail to open, with the engine's message.
const DatasetEntry kCatalogue[] = {
    {u"spUsersOpen", u"select * from spUsersOpen", u""},
    {u"spUsersActiveSelect", u"select * from spUsersActiveSelect", u""},
    {u"spRolesOpen", u"select * from spRolesOpen", u"dsRolesOpen"},
    {u"spStatesOpen", u"select * from spStatesOpen", u"dsStatesOpen"},
    {u"spActionsOpen", u"select * from spActionsOpen", u"dsActionsOpen"},
    {u"spRightsOpen", u"select * from spRightsOpen", u"dsRightsOpen"},
    {u"spRolesActionsOpen", u"select * from spRolesActionsOpen(:ID_ROLE)", u""},
    {u"spRolesActionsEdit", u"select * from spRolesActionsOpen(:ID_ROLE)", u""},
    {u"spRolesActionsOpen2", u"select * from spRolesActionsOpen(:ID_ROLE)", u""},
    {u"tConfig", u"select * from spConfigOpen", u"dsConfig"},
    {u"spDiscountsOpen", u"select * from spDiscountsOpen", u"dsDiscountsOpen"},
    {u"spCustOpen",
     u"select * from spCustOpen(:F_CUSTNAME, :F_PHONE, :F_ADDRESS, :F_REG, :F_MODNAME, :F_MARK)",
     u"dsCustOpen"},
    {u"spCustOpen2", u"select * from spCustOpen2(:ID_CUST)", u""},
    {u"spCustDialog", u"select * from spCustDialog(:F_CUSTNAME, :F_PHONE, :F_ADDRESS)", u"dsCustDialog"},
    {u"spCustOrderOpen", u"select * from spCustOrderOpen(:IDCUST)", u"dsCustOrderOpen"},
    {u"spCustPayOpen", u"select * from spCustPayOpen(:IDCUST)", u"dsCustPayOpen"},
    {u"spCustAutoOpen", u"select * from spCustAutoOpen(:IDCUST)", u"dsCustAutoOpen"},
    {u"spRequisitsOpen", u"select * from spRequisitsOpen", u"dsRequisitsOpen"},
    {u"spTaxRatesOpen", u"select * from spTaxRatesOpen", u""},
    {u"spOrderTaxOpen", u"select * from spOrderTaxOpen(:IDORDER)", u""},
    {u"spMatOpen", u"select * from spMatOpen(:F_MATNAME, :F_CATEGORY, :F_ARTICUL, :F_SCODE)", u"dsMatOpen"},
    {u"spMatDialog", u"select * from spMatDialog(:F_MATNAME, :F_CATEGORY, :F_ARTICUL, :F_SCODE)",
     u"dsMatDialog"},
    {u"spCntryOpen", u"select * from spCntryOpen", u"dsCntryOpen"},
    {u"spProdOpen", u"select * from spProdOpen", u"dsProdOpen"},
    {u"spCmatOpen", u"select * from spCmatOpen", u"dsCmatOpen"},
    {u"spCServOpen", u"select * from spCServOpen", u"dsCServOpen"},
    {u"spServOpen", u"select * from spServOpen(:F_SERVNAME, :F_CATEGORY, :F_SERVART, :F_SERVCODE)",
     u"dsServOpen"},
    {u"spPosOpen", u"select * from spPosOpen", u"dsPosOpen"},
    {u"spEstatOpen", u"select * from spEstatOpen", u"dsEstatOpen"},
    {u"spEmplOpen", u"select * from spEmplOpen(:F_EMPLNAME, :F_POS, :F_ESTAT, :F_ADDRESS, :F_PHONES)",
     u"dsEmplOpen"},
    {u"spOTypeOpen", u"select * from spOTypeOpen", u"dsOTypeOpen"},
    {u"spStoreOpen",
     u"select * from spStoreOpen(:F_DATE_UP, :F_DATE_TO, :F_OTYPE, :F_ARTICUL, :F_CODE, :F_NAME, :F_IDCUST, "
     u":F_DEL)",
     u"dsStoreOpen"},
    {u"spStoreMatOpen", u"select * from spStoreMatOpen(:IDSTORE)", u"dsStoreMatOpen"},
    {u"spATypeOpen", u"select * from spATypeOpen", u"dsATypeOpen"},
    {u"spModelOpen", u"select * from spModOpen", u"dsModelOpen"},
    {u"spMarkOpen", u"select * from spMarkOpen", u"dsMarkOpen"},
    {u"spAYearOpen", u"select * from spYearOpen", u"dsAYearOpen"},
    {u"spAutoOpen",
     u"select * from spAutoOpen(:F_TYPE, :F_MODNAME, :F_MARK, :F_REG, :F_YEAR, :F_VIN, :F_DRIVE, :F_COLNAME, "
     u":F_DEL)",
     u"dsAutoOpen"},
    {u"spOrdersOpen",
     u"select * from spOrderOpen(:F_IDORDER, :F_DATE_UP, :F_DATE_TO, :F_IDOSTATE, :F_NUM, :F_IDCUST, :F_REG, "
     u":F_IDMARK, :F_IDMODEL, :F_DEL)",
     u"dsOrdersOpen"},
    {u"spOStateOpen", u"select * from spOStateOpen", u"dsOStateOpen"},
    {u"spOStateMain", u"select * from spOStateMain", u"dsOStateMain"},
    {u"spOrdPartsOpen", u"select * from spOrdPartsOpen(:IDORDER)", u"dsOrdPartsOpen"},
    {u"spPartsOpen", u"select * from spPartsOpen", u"dsPartsOpen"},
    {u"spOrdServOpen", u"select * from spOrdServOpen(:IDORDER)", u"dsOrdServOpen"},
    {u"spOrdMatOpen", u"select * from spOrdMatOpen(:IDORDER)", u"dsOrdMatOpen"},
    {u"spOrdMatServOpen", u"select * from spOrdMatServOpen(:IDORDER)", u""},
    {u"spAutoHistory", u"select * from spAutoHistory(:IDAUTO)", u""},
    {u"spAutoHistoryLines", u"select * from spOrdMatServOpen(:IDORDER)", u""},
    {u"spPayTypeOpen", u"select * from spPTypeOpen", u"dsPayTypeOpen"},
    {u"spPurposeOpen", u"select * from spPurposeOpen(:IDPAYTYPE)", u"dsPurposeOpen"},
    {u"spPurposesOpen", u"select * from spPurposeOpen(:IDPAYTYPE)", u"dsPurposesOpen"},
    {u"spPayOpen",
     u"select * from spPayOpen(:F_DATE_UP, :F_DATE_TO, :F_PAYNUM, :F_PTYPE, :F_PURPOSE, :F_CUST, :F_OBJ, "
     u":F_SUMM, "
     u":F_NAL, :F_DEL)",
     u"dsPayOpen"},
    {u"spPayStateOpen", u"select * from spPayStateOpen", u"dsPayStateOpen"},
    {u"spPayStatusOpen", u"select * from spPayStatusOpen", u"dsPayStatusOpen"},
    {u"spObjectOpen", u"select * from spObjectOpen(:IDPAYTYPE, :IDCUST, :IDOBJ)", u"dsObjectOpen"},
    {u"spClientsOpen", u"select * from spClientsOpen(:IDPAYTYPE, :IDCUST, :IDOBJ)", u"dsClientsOpen"},
    {u"spNalOpen", u"select * from spNalOpen", u"dsNalOpen"},
    {u"spSalaryOpen", u"select * from spSalaryOpen(:F_DATE_UP, :F_DATE_TO, :F_EMPLNANE)", u"dsSalaryOpen"},
    {u"spSalaryMain", u"select * from spSalaryMain(:F_DATE_UP, :F_DATE_TO)", u"dsSalaryMain"},
    {u"spCashBalance", u"select * from spCashBalance(:F_DATE_UP, :F_DATE_TO)", u""},
};

// The report queries: head lines, the filter lines the refresh adds, the tail.
const char16_t *const kVipZakazHead[] = {u"SELECT *",
                                         u"FROM ORDERS O",
                                         u"LEFT JOIN CUST C ON O.IDCUST = C.ID",
                                         u"LEFT JOIN AUTO A ON O.IDAUTO = A.ID",
                                         u"LEFT JOIN MODEL M ON A.MODNAME = M.ID",
                                         u"LEFT JOIN PAYSTATE N ON O.PAYSTATE = N.ID",
                                         u"LEFT JOIN OSTATE D ON O.idstatus = D.ID"};
// The two rankings read the period's orders by their date index and then each order's lines:
// the order's key is hidden from the join (O.ID + 0), so that the engine never walks the whole
// line table and looks each line's order up. The period's condition keeps only lines of an
// order, as the outer join of the lines did.
const char16_t *const kUslugHead[] = {u"SELECT A.servname,count(A.ID) as cnt,sum(D.summ) as sumprice",
                                      u"FROM ORDSERV D", u"JOIN ORDERS O ON O.ID + 0 = D.idorder",
                                      u"LEFT JOIN SERV A ON A.id=D.idserv"};
// Here cnt sums the quantities of the lines, where the services' query counts the lines: two lines
// of one material with OCNT 2 and 3 give 5, two lines of one service give 2.
const char16_t *const kMaterialHead[] = {u"SELECT A.matname,sum(D.OCNT) as cnt,sum(D.summ) as sumprice",
                                         u"FROM ORDMAT D", u"JOIN ORDERS O ON O.ID + 0 = D.idorder",
                                         u"LEFT JOIN MAT A ON A.id=D.idmat"};

// The stock line dataset writes a posted row back through this procedure, with these
// fields in this order.
const char16_t kStoreMatWriter[] = u"spStoreMatEdit";
const char16_t *const kStoreMatFields[] = {u"ID",       u"NUM",       u"STATUS_LKP_PAYSTATUS_F_STATUS",
                                           u"MATNAME",  u"SYS_IDMAT", u"ARTICUL",
                                           u"SCODE",    u"QUANTITY",  u"UNIT",
                                           u"PRICEBUY", u"PRICESELL", u"SUMMBUY",
                                           u"SUMMSELL"};

} // namespace

// The order matters: the entries and the reports are added first, because the calculated field and
// the write-back below look their datasets up by name and use the result without a null check.
// Renaming spStoreMatOpen in the table therefore means renaming it here as well.
DatasetCatalogue::DatasetCatalogue(Database &db, std::function<int()> pickedMaterial, QObject *parent)
    : QObject(parent), m_db(db)
{
    for (const DatasetEntry &entry : kCatalogue) {
        Dataset *ds = add(QString::fromUtf16(entry.name), QString::fromUtf16(entry.sql),
                          QString::fromUtf16(entry.dataSource));
        // The settings dataset is also kept in a member, beside its entry in the name map.
        if (ds->name() == u"tConfig")
            m_config = ds;
    }

    // The reports start with the text that has neither state filter; openReport replaces it when
    // the user's choice needs another one.
    add(QStringLiteral("dbOtchetVipZakaz"), reportSql(Report::VipZakaz, false, false),
        QStringLiteral("dsOtchetVipZakaz"));
    add(QStringLiteral("dbOtchetUslug"), reportSql(Report::Uslug, false, false),
        QStringLiteral("dsOtchetUslug"));
    add(QStringLiteral("dbOtchetMaterial"), reportSql(Report::Material, false, false),
        QStringLiteral("dsOtchetMaterial"));
    // What is still to be paid for an order: its sum less what was paid (nothing paid: 0).
    reportDataset(Report::VipZakaz)
        .addCalculatedField(QStringLiteral("sumOplata"), QMetaType::fromType<double>(),
                            [](const Dataset &ds) {
                                // The column positions are looked up here, outside the function
                                // that works on a row, so that the row function only indexes into
                                // its values.
                                const int order = ds.fieldIndex(u"SUMORDER");
                                const int paid = ds.fieldIndex(u"SUMPAY");
                                return [order, paid](const QVariant *row) -> QVariant {
                                    // Without an order sum there is nothing to subtract from, so
                                    // the result is a null that still has the type double, as the
                                    // field was declared.
                                    if (order < 0 || row[order].isNull())
                                        return QVariant(QMetaType::fromType<double>());
                                    return row[order].toDouble() - (paid < 0 ? 0.0 : row[paid].toDouble());
                                };
                            });

    QStringList fields;
    for (const char16_t *f : kStoreMatFields)
        fields.append(QString::fromUtf16(f));
    // The fields are passed in the order of kStoreMatFields, which has to match the parameters of
    // the writing procedure.
    dataset(u"spStoreMatOpen")
        ->setWriteBack(QString::fromUtf16(kStoreMatWriter), fields,
                       [picked = std::move(pickedMaterial)](Dataset &ds) {
                           // A material already in the row is kept; the picked one fills only a
                           // null, and only if the caller supplied a function for it. That
                           // function is asked when the hook runs, not when the catalogue is
                           // built, so it gives the choice of that moment.
                           if (ds.value(u"SYS_IDMAT").isNull() && picked)
                               ds.setValue(u"SYS_IDMAT", picked());
                       });
}

// Puts the text together line by line: the head, the conditions, then the grouping. The conditions
// name the order table by the alias O, so each head has to define it. The parameters in the text
// depend on the flags, and the caller must set the matching ones.
QString DatasetCatalogue::reportSql(Report report, bool byState, bool byPayState, bool withDeleted)
{
    QStringList lines;
    // Takes the head as a reference to its array, so that the loop knows the length; the heads
    // have seven or four lines.
    auto add = [&](const auto &head) {
        for (const char16_t *line : head)
            lines.append(QString::fromUtf16(line));
    };
    switch (report) {
    case Report::VipZakaz:
        add(kVipZakazHead);
        break;
    case Report::Uslug:
        add(kUslugHead);
        break;
    case Report::Material:
        add(kMaterialHead);
        break;
    }
    // Each optional condition ends in "and", and the period, which is always there, comes last, so
    // no combination leaves an empty "where" or a loose "and". With byState alone the lines are:
    // where, the DEL condition, idstatus=:idstatus and, the period.
    lines.append(QStringLiteral("where"));
    // A null DEL counts as not deleted; a plain O.DEL = 0 would drop those orders.
    if (!withDeleted)
        lines.append(QStringLiteral("coalesce(O.DEL, 0) = 0 and"));
    if (byState)
        lines.append(QStringLiteral("idstatus=:idstatus and"));
    if (byPayState)
        lines.append(QStringLiteral("paystate=:paystate and"));
    lines.append(QStringLiteral("(create_date>=:dtstart and create_date<=:dtend)"));
    // Grouping by the ID besides the name keeps two services or materials of the same name in
    // separate rows. The order report lists single orders and has no grouping.
    if (report == Report::Uslug)
        lines.append(QStringLiteral("GROUP BY A.servname,A.ID"));
    else if (report == Report::Material)
        lines.append(QStringLiteral("GROUP BY A.matname,A.ID"));
    return lines.join(u'\n');
}

// Returns a reference without a check, which holds because the constructor adds all three reports
// before it first calls this. Material is handled after the switch, so that every path returns a
// dataset.
Dataset &DatasetCatalogue::reportDataset(Report report) const
{
    switch (report) {
    case Report::VipZakaz:
        return *dataset(u"dbOtchetVipZakaz");
    case Report::Uslug:
        return *dataset(u"dbOtchetUslug");
    case Report::Material:
        break;
    }
    return *dataset(u"dbOtchetMaterial");
}

// A stateId or payStateId of 0 means no filter on it: the condition is left out of the text and
// its parameter is not set. The text has to be in place before the parameters, as it decides which
// of them exist.
void DatasetCatalogue::openReport(Report report, int stateId, int payStateId, const QDate &start,
                                  const QDate &end, int firstRows, bool withDeleted)
{
    Dataset &ds = reportDataset(report);
    const QString sql = reportSql(report, stateId != 0, payStateId != 0, withDeleted);
    // The text changes only with the set of filters, not with their values, so another period or
    // another state id keeps the present text and just sets new parameters.
    if (ds.selectSql() != sql)
        ds.setSelectSql(sql);
    if (stateId != 0)
        ds.setParam(QStringLiteral("idstatus"), stateId);
    if (payStateId != 0)
        ds.setParam(QStringLiteral("paystate"), payStateId);
    ds.setParam(QStringLiteral("dtstart"), start.startOfDay());
    // The last day counts in full: for an end of 31 March the bound is 1 April 00:00, so an order
    // made on 31 March at 18:00 is included.
    ds.setParam(QStringLiteral("dtend"), end.addDays(1).startOfDay());
    ds.open(firstRows);
}

// Creates a dataset, hands its ownership to m_datasets and registers it under upper-case keys. The
// returned pointer stays valid as long as the catalogue keeps the dataset.
Dataset *DatasetCatalogue::add(const QString &name, const QString &sql, const QString &dataSource)
{
    auto ds = std::make_unique<Dataset>(m_db, name, sql);
    ds->setObjectName(name);
    // Taken before the move below, which leaves ds empty.
    Dataset *raw = ds.get();
    m_datasets.push_back(std::move(ds));
    m_byName.insert(name.toUpper(), raw);
    if (!dataSource.isEmpty())
        m_byDataSource.insert(dataSource.toUpper(), raw);
    return raw;
}

// Gives null for an unknown name. The key is upper-cased just as in add; the two must stay alike,
// or nothing would be found.
Dataset *DatasetCatalogue::dataset(QStringView name) const
{
    return m_byName.value(name.toString().toUpper());
}

Dataset *DatasetCatalogue::dataSource(QStringView name) const
{
    return m_byDataSource.value(name.toString().toUpper());
}

QStringList DatasetCatalogue::datasetNames() const
{
    QStringList out;
    // A twin bears the name of its shared dataset but is not in the map, so the map's pointer for
    // that name differs from it and the twin is skipped.
    for (const auto &ds : m_datasets)
        if (m_byName.value(ds->name().toUpper()) == ds.get()) // not a lookup twin
            out.append(ds->name());
    return out;
}

Dataset *DatasetCatalogue::lookupList(QStringView datasetName)
{
    Dataset *shared = dataset(datasetName);
    return shared ? lookupOf(shared) : nullptr;
}

Dataset *DatasetCatalogue::lookupSource(QStringView dataSourceName)
{
    Dataset *shared = dataSource(dataSourceName);
    return shared ? lookupOf(shared) : nullptr;
}

// Unlike lookupSource, this neither opens nor refreshes the list: the twin comes back with the
// rows it last read, and one made by this very call is still closed.
Dataset *DatasetCatalogue::lookupSourceAsRead(QStringView dataSourceName)
{
    Dataset *shared = dataSource(dataSourceName);
    if (!shared)
        return nullptr;
    const LookupTwin *twin = twinOf(shared);
    return twin ? twin->list : shared;
}

// Returns null for a dataset without filter parameters, which can serve as its own lookup list:
// spMatOpen with :F_MATNAME gets a twin, spOrdPartsOpen with :IDORDER does not. The result points
// into m_lookupTwins, so callers use it at once and do not store it.
DatasetCatalogue::LookupTwin *DatasetCatalogue::twinOf(Dataset *shared)
{
    const QStringList &params = shared->paramNames();
    const bool filtered = std::any_of(params.begin(), params.end(), [](const QString &p) {
        return p.startsWith(u"F_", Qt::CaseInsensitive);
    });
    if (!filtered)
        return nullptr;
    auto it = m_lookupTwins.find(shared);
    if (it == m_lookupTwins.end()) {
        // Not made through add, which would put the twin in the shared dataset's place in the name
        // map. It takes over the select text as it is at this first use.
        auto twin = std::make_unique<Dataset>(m_db, shared->name(), shared->selectSql());
        twin->setObjectName(shared->name() + QStringLiteral("Lookup"));
        // A new twin starts as stale, so the first lookupOf opens it.
        it = m_lookupTwins.insert(shared, {twin.get(), true});
        m_datasets.push_back(std::move(twin));
        // Opening the shared dataset again is the sign that its data may have changed. The twin is
        // only marked here and read again when a lookup next asks for it. The entry is found anew
        // by its key, as a pointer to it might not outlast later insertions.
        connect(shared, &Dataset::opened, this, [this, shared] { m_lookupTwins[shared].stale = true; });
    }
    return &*it;
}

Dataset *DatasetCatalogue::lookupOf(Dataset *shared)
{
    LookupTwin *twin = twinOf(shared);
    if (!twin)
        return shared;
    if (twin->stale || !twin->list->isOpen()) {
        twin->list->close();
        twin->list->open(); // its parameters are never set: every filter NULL
        // Cleared only after the open: if that throws, the twin stays stale and the next lookup
        // tries again.
        twin->stale = false;
    }
    return twin->list;
}

DatasetCatalogue::~DatasetCatalogue() = default;

// Goes through m_datasets and not the name map, so the twins are closed too. A closed twin is
// reopened by lookupOf even when it is not marked stale.
void DatasetCatalogue::closeAll()
{
    for (auto &ds : m_datasets)
        ds->close();
}

// Covers the twins as well, for they hold statements of their own on the same connection.
void DatasetCatalogue::unprepareAll()
{
    for (auto &ds : m_datasets)
        ds->unprepare();
}

} // namespace quill
