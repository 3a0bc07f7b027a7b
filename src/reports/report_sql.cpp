#include "reports/report_sql.h"

#include "reports/param_sql.h"
#include "reports/report_style.h"
#include "shell/grid_selection.h"
#include "shell/numbering.h"

#include <QRegularExpression>

#include <exception>

namespace kv::reports {

namespace {

bool hasValue(const QVariant &v) { return v.isValid() && !v.isNull() && !v.toString().isEmpty(); }

bool among(const QString &t, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (t == QLatin1String(name))
            return true;
    }
    return false;
}

bool family(const QString &t, const char *prefix, int last)
{
    const QString p = QLatin1String(prefix);
    if (!t.startsWith(p))
        return false;
    bool ok = false;
    const int n = t.mid(p.size()).toInt(&ok);
    return ok && n >= 1 && n <= last;
}

// A statement put together from its parts: the select list (and the values bound in it), the
// first table and its joins, the conditions after "WHERE 1 = 1", the order, and what tells apart
// the rows one row of the first table gives through a join that adds rows.
struct Statement {
    QStringList columns;
    db::Params columnValues;
    QString table;
    QString joins;
    QList<grid::Condition> conditions;
    QList<grid::SteppedTerm> order;
    QString subIdentity;
    QStringList fixed;

    void add(const grid::Condition &c)
    {
        if (c.isEmpty())
            return;
        conditions.append(c);
        // "expression = ?" holds the expression to one value.
        static const QRegularExpression oneValue(QStringLiteral("^\\(?\\s*([\\w.]+)\\s*=\\s*\\?\\s*\\)?$"));
        const QRegularExpressionMatch m = oneValue.match(c.sql.trimmed());
        if (m.hasMatch())
            fixed << m.captured(1);
    }
    void add(const QString &sql, const db::Params &values = {}) { add(grid::Condition{sql, values}); }
    // A list's conditions, each apart, and what they hold to one value.
    void where(const grid::ListQuery &q)
    {
        for (const grid::Condition &c : q.conditions)
            add(c);
        fixed += q.fixed;
    }
    // The columns and tables of "SELECT columns FROM table joins".
    void select(const QString &sql)
    {
        // The top level's commas and " FROM ", outside brackets and quoted texts.
        int depth = 0;
        bool quoted = false;
        qsizetype start = QStringLiteral("SELECT ").size();
        columns.clear();
        for (qsizetype i = start; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (c == u'\'')
                quoted = !quoted;
            if (quoted)
                continue;
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (depth == 0 && c == u',') {
                columns << sql.mid(start, i - start).trimmed();
                start = i + 1;
            } else if (depth == 0 && sql.mid(i, 6) == u" FROM ") {
                columns << sql.mid(start, i - start).trimmed();
                const QString tables = sql.mid(i + 6).trimmed();
                const qsizetype space = tables.indexOf(u' ');
                table = space < 0 ? tables : tables.left(space);
                joins = space < 0 ? QString() : tables.mid(space + 1);
                return;
            }
        }
        columns << sql.mid(start).trimmed();
    }
    // The tables of a list's query.
    void from(const grid::ListQuery &q)
    {
        table = q.from;
        joins = q.joins.join(u' ');
    }

    void into(ReportQuery &q) const
    {
        q.rows = grid::SteppedStatement{columns, columnValues, table, joins, grid::allOf(conditions), order, subIdentity, fixed, {}, {}};
        q.values.clear();
        q.sql = q.rows.sql(q.values);
    }
};

// A list's order, as its query keeps it.
QList<grid::SteppedTerm> listOrder(const grid::ListQuery &query)
{
    QList<grid::SteppedTerm> terms;
    for (const grid::OrderTerm &t : query.orderTerms())
        terms.append({t.expression, t.descending, {}, t.notNull});
    return terms;
}

// The columns of a list's query.
QStringList listColumns(const grid::ListQuery &query)
{
    QStringList columns;
    for (const grid::ListColumn &c : query.columns)
        columns << c.expression;
    return columns;
}

// A condition no row meets: "Z" with nothing to name prints no rows.
const grid::Condition kNoRow{QStringLiteral("0 = 1"), {}};

// An order that starts with a grouped report's key: a layout heads and totals a group each time
// its key changes, so the rows of one group must follow each other whatever the chosen order.
QList<grid::SteppedTerm> groupedFirst(const QStringList &key, const QList<grid::SteppedTerm> &order)
{
    QList<grid::SteppedTerm> terms;
    for (const QString &k : key)
        terms.append({k, false, {}});
    return terms + order;
}

// The key a list template's layout groups its rows by; empty for a layout without groups.
QStringList listGroupKey(const QString &t)
{
    if (among(t, {"rapSWKON3", "rapSWKON4"}))
        return {QStringLiteral("swgko.Nazwa")};
    if (t == u"rapSWPKO2")
        return {QStringLiteral("swgpk.Nazwa")};
    return {};
}

// The number of "?" of an SQL text outside its quoted texts.
qsizetype placeholders(const QString &sql)
{
    qsizetype count = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == u'\'')
            quoted = !quoted;
        else if (c == u'?' && !quoted)
            ++count;
    }
    return count;
}

// The order of an own statement: code 2 (the number) sorts by year, month and the number's value
// (and its text, which tells apart two numbers of one value); any other code by the columns at
// those positions (several separated by ","), the direction given for the last.
QList<grid::SteppedTerm> ownOrder(const QString &paramOrder, const Statement &s)
{
    const QString by = QStringLiteral("ORDER BY ");
    QString codes = paramOrder.startsWith(by) ? paramOrder.mid(by.size()).trimmed() : QString();
    bool descending = false;
    if (codes.endsWith(QStringLiteral(" DESC"))) {
        descending = true;
        codes.chop(5);
    } else if (codes.endsWith(QStringLiteral(" ASC"))) {
        codes.chop(4);
    }
    if (codes.isEmpty() || codes == u"2") {
        QList<grid::SteppedTerm> terms;
        // Required columns, and the value of one.
        for (const char *column : {"Rok", "Miesiac", "NumerVal", "Numer"})
            terms.append({s.table + u'.' + QString::fromLatin1(column), descending, {}, true});
        return terms;
    }
    const QStringList positions = codes.split(u',');
    QList<grid::SteppedTerm> terms;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const int at = positions.at(i).trimmed().toInt() - 1;
        if (at < 0 || at >= s.columns.size())
            continue;
        // The values of the column's own "?".
        qsizetype before = 0;
        for (int c = 0; c < at; ++c)
            before += placeholders(s.columns.at(c));
        const db::Params values = s.columnValues.mid(before, placeholders(s.columns.at(at)));
        terms.append({grid::columnExpression(s.columns.at(at)), i == positions.size() - 1 && descending, values});
    }
    return terms;
}

std::optional<QString> documentKey(db::Database &database, const ReportParam &p)
{
    const shell::RegisterKind kind = p.DocTable == u"zadok" ? shell::RegisterKind::Purchase : shell::RegisterKind::Correspondence;
    QString key;
    if (!shell::KluczDokumentu(database, kind, qint32(p.Register.toLongLong()), p.Value.toString(), key))
        return std::nullopt;
    return key;
}

QString text(const QVariant &v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

// "Zakres drukowania" (position 1) is "Z": the pointed row or rows.
bool pointedRows(const ReportInput &in) { return in.params->count() >= 1 && text(in.params->value(1)) == u"Z"; }

QVariant parRap(const ReportInput &in, int number) { return in.parRap ? in.parRap(number) : QVariant(); }

// The rows the correspondence list's user marked (ParRap7).
shell::MarkedRows markedEntries(const ReportInput &in) { return parRap(in, 7).value<shell::MarkedRows>(); }

// The documents of a register's list as a printout of rows the user pointed at finds them.
struct PointedDocuments {
    const char16_t *numberColumn;
    const char16_t *identityColumn;
    const char16_t *window;  // the list that tells what became of a row not found
};
constexpr PointedDocuments kPointedEntries{u"kvkor.Numer", u"kvkor.Ident", u"karKVKOR"};
constexpr PointedDocuments kPointedOtherDocuments{u"kvupo.Numer", u"kvupo.Ident", u"karKVUPO"};

// The marked rows as a condition on the list's statement: none where every row is marked; the
// marked ones by their numbers and the identities the list read (a document stored under a marked
// number since is not taken for it), each of which the printout then checks it printed.
grid::Condition markedCondition(const shell::MarkedRows &marked, const PointedDocuments &documents, ReportQuery &q)
{
    if (marked.all)
        return {};
    const QString identityColumn = QString::fromUtf16(documents.identityColumn);
    MarkedCheck check{identityColumn, {}, QString::fromUtf16(documents.window)};
    for (const shell::MarkedRow &row : marked.rows) {
        if (row.identity)
            check.rows << row;
    }
    if (!check.rows.isEmpty())
        q.marked = check;
    return shell::GridSelectedShown(marked.rows, QString::fromUtf16(documents.numberColumn), identityColumn);
}

// The list's current row alone, under its number, checked as a marked row is: a document stored
// under its number since the list read it is not printed for it, the user is told.
grid::Condition currentCondition(const ReportInput &in, const QString &number, const PointedDocuments &documents,
                                 ReportQuery &q)
{
    shell::MarkedRows current;
    current.rows << shell::MarkedRow{number, in.currentIdentity};
    return markedCondition(current, documents, q);
}

// The rows of the correspondence list that "Z" names: the marked rows (ParRap7), else the current
// row (ParRap2), else none.
grid::Condition pointedEntries(const ReportInput &in, ReportQuery &q)
{
    const shell::MarkedRows marked = markedEntries(in);
    if (!marked.isEmpty())
        return markedCondition(marked, kPointedEntries, q);
    const QString current = text(parRap(in, 2));
    if (current.isEmpty())
        return kNoRow;
    return currentCondition(in, current, kPointedEntries, q);
}

// A row id from an opener's parameter: "Z" with no current row names none.
grid::Condition pointedId(const ReportInput &in, const QString &column)
{
    bool ok = false;
    const qlonglong id = text(parRap(in, 1)).toLongLong(&ok);
    if (!ok || id <= 0)
        return kNoRow;
    return {column + QStringLiteral(" = ?"), {id}};
}

// A list's filter text after the parameters' description.
QString listFilter(const QString &paramText, const ListSource &list) { return paramText + u' ' + list.filterDescription; }

// ---- the list families ----

const QString kSwkomJoin = QStringLiteral("INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom");

// The department join that also lists an entry under each department of its copies list (ids
// each followed by ";"): ";" + Kopie holds ";id;" exactly when id is a whole item.
const QString kCopiesOn =
    QStringLiteral("(kvkor.Indkom = swkom.Indkom OR ';' || IFNULL(kvkor.Kopie, '') LIKE '%;' || swkom.Indkom || ';%')");
const QString kOrgikop =
    QStringLiteral("CASE WHEN kvkor.Indkom = swkom.Indkom THEN 'Oryginał' ELSE 'Kopia' END AS Orgikop");

void correspondenceList(ReportInput &in, const QString &t, const ParamSql &ps, const ListSource &list, const QString &rodzaj,
                        ReportQuery &q)
{
    grid::ListQuery query = list.query;
    Statement s;
    s.columns = listColumns(query);
    if (rodzaj == u"O") {
        s.columns << kOrgikop;
        if (among(t, {"rapKVKOR1", "rapKVKOR2", "rapKVKOR5", "rapKVKOR6", "rapKVKOR11", "rapKVKOR14"})) {
            for (QString &join : query.joins) {
                if (join == kSwkomJoin) {
                    join = QStringLiteral("INNER JOIN swkom ON ") + kCopiesOn;
                    s.subIdentity = QStringLiteral("swkom.Indkom");
                }
            }
        }
    } else {
        s.columns << QStringLiteral("'' AS Orgikop");
    }
    s.from(query);
    s.where(query);
    if (pointedRows(in))
        s.add(pointedEntries(in, q));
    else
        s.add(ps.conditions, ps.values);
    s.order = listOrder(query);
    s.into(q);
    q.filterText = listFilter(ps.description, list);
}

void plainList(const QString &t, const QString &paramText, const ParamSql &ps, const ListSource &list, ReportQuery &q)
{
    Statement s;
    s.columns = listColumns(list.query);
    s.from(list.query);
    s.where(list.query);
    s.add(ps.conditions, ps.values);
    s.order = groupedFirst(listGroupKey(t), listOrder(list.query));
    s.into(q);
    q.filterText = listFilter(paramText, list);
}

// ---- the address families ----

// The contractor's address columns 1 to 17 of the envelope and card layouts.
QStringList contractorAddress(const QString &groupName)
{
    return {QStringLiteral("swkon.indkon"), QStringLiteral("swkon.Aktywny"), groupName, QStringLiteral("swkon.SymIde"),
            QStringLiteral("swkon.NumIde"), QStringLiteral("swkon.Symbol"), QStringLiteral("swkon.Nazwa"),
            QStringLiteral("swkon.Kod"), QStringLiteral("swkon.Miejscowosc"), QStringLiteral("swkon.Ulica"),
            QStringLiteral("swkon.NrDomu"), QStringLiteral("swkon.Telefon"), QStringLiteral("swkon.Faks"),
            QStringLiteral("swkon.Email"), QStringLiteral("swkon.Www"), QStringLiteral("swkon.Bank"),
            QStringLiteral("TRIM(IFNULL(swkon.RachLk, '') || ' ' || IFNULL(swkon.RachBank, '') || ' ' || "
                           "IFNULL(swkon.Rachunek, ''))")};
}

const QStringList kRepresentative{QStringLiteral("swpko.Stanowisko"), QStringLiteral("swpko.Imie"),
                                  QStringLiteral("swpko.Nazwisko"), QStringLiteral("swpko.Telefon"),
                                  QStringLiteral("swpko.Email")};
const QStringList kNoRepresentative{QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"),
                                    QStringLiteral("NULL"), QStringLiteral("NULL")};

// A contractor with each of its representatives (once, without one, when it has none); a
// contractor without a group is not listed.
void contractorTables(Statement &s)
{
    s.table = QStringLiteral("swkon");
    s.joins = QStringLiteral("INNER JOIN swgko ON swgko.Indgko = swkon.Indgko LEFT JOIN swpko ON swpko.Indkon = swkon.Indkon");
    s.subIdentity = QStringLiteral("swpko.rowid");
}

void contractorCards(ReportInput &in, const ListSource &list, ReportQuery &q)
{
    Statement s;
    s.columns = contractorAddress(QStringLiteral("swgko.Nazwa")) << QStringLiteral("swkon.Uwagi") << kRepresentative;
    contractorTables(s);
    s.where(list.query);
    if (pointedRows(in))
        s.add(pointedId(in, QStringLiteral("swkon.indkon")));
    s.order = listOrder(list.query);
    s.into(q);
    q.filterText = list.filterDescription;
}

void contractorEnvelope(ReportInput &in, const ListSource &list, ReportQuery &q)
{
    Statement s;
    s.columns = contractorAddress(QStringLiteral("swgko.Nazwa")) << kNoRepresentative;
    s.from(list.query);
    s.where(list.query);
    if (pointedRows(in))
        s.add(pointedId(in, QStringLiteral("swkon.indkon")));
    s.order = listOrder(list.query);
    s.into(q);
}

void representativeEnvelope(ReportInput &in, const ListSource &list, ReportQuery &q)
{
    Statement s;
    s.columns = contractorAddress(QStringLiteral("swgpk.Nazwa")) << kRepresentative;
    s.from(list.query);
    s.where(list.query);
    if (pointedRows(in))
        s.add(pointedId(in, QStringLiteral("swpko.Indpko")));
    s.order = listOrder(list.query);
    s.into(q);
    q.filterText = list.filterDescription;
}

// The correspondence envelope: the list's entries, the marked ones, the current entry's
// contractor, or the name and address typed in the current entry. Fields 23 and 24 carry each
// envelope's shipment kind and subject.
void correspondenceEnvelope(ReportInput &in, const std::optional<ListSource> &list, ReportQuery &q)
{
    const shell::MarkedRows marked = markedEntries(in);
    const bool pointed = pointedRows(in);
    const QString current = text(parRap(in, 2));
    bool contractorOk = false;
    const qlonglong contractor = text(parRap(in, 3)).toLongLong(&contractorOk);
    Statement s;
    if (!pointed || !marked.isEmpty()) {
        if (!list)
            return;
        // An entry without a contractor of the table gets its typed name and address.
        QStringList columns{QStringLiteral("kvkor.Indkon"), QStringLiteral("1"), QStringLiteral("''"), QStringLiteral("''"),
                            QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("IFNULL(swkon.Nazwa, kvkor.Nazkon)"),
                            QStringLiteral("swkon.Kod"), QStringLiteral("swkon.Miejscowosc"),
                            QStringLiteral("CASE WHEN swkon.Indkon IS NULL THEN kvkor.Adrkon ELSE swkon.Ulica END"),
                            QStringLiteral("swkon.NrDomu"), QStringLiteral("kvkor.Nazkon"), QStringLiteral("kvkor.Adrkon")};
        for (int i = 14; i <= 22; ++i)
            columns << QStringLiteral("''");
        columns << QStringLiteral("swrpp.Nazwa") << QStringLiteral("kvkor.Dotyczy");
        grid::ListQuery query = list->query;
        bool shipment = false;
        for (const QString &j : query.joins)
            shipment = shipment || j.startsWith(QStringLiteral("LEFT JOIN swrpp "));
        if (!shipment)
            query.joins << QStringLiteral("LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp");
        query.joins << QStringLiteral("LEFT JOIN swkon ON swkon.Indkon = kvkor.Indkon");
        s.columns = columns;
        s.from(query);
        s.where(query);
        if (pointed)
            s.add(markedCondition(marked, kPointedEntries, q));
        s.order = listOrder(query);
    } else if (current.isEmpty()) {
        // No current entry: nothing to print.
        s.columns = {QStringLiteral("0")};
        s.add(kNoRow);
    } else {
        // The current entry's envelope, where the entry is stored as the list read it: to the
        // contractor the list showed in it (with the first of his representatives) or to the name
        // and address typed in it, with its shipment kind and the subject the list showed.
        q.firstPageOnly = true;
        s.table = QStringLiteral("kvkor");
        s.joins = QStringLiteral("LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp");
        s.add(QStringLiteral("kvkor.Indrko = ?"), {text(parRap(in, 1)).toLongLong()});
        s.add(currentCondition(in, current, kPointedEntries, q));
        const QString kind = QStringLiteral("swrpp.Nazwa");
        if (contractorOk && contractor > 0) {
            s.columns = contractorAddress(QStringLiteral("swgko.Nazwa")) << kRepresentative << kind << QStringLiteral("?");
            s.joins += QStringLiteral(" CROSS JOIN swkon INNER JOIN swgko ON swgko.Indgko = swkon.Indgko LEFT JOIN swpko ON "
                                      "swpko.Indkon = swkon.Indkon");
            s.subIdentity = QStringLiteral("swpko.rowid");
            s.columnValues = {text(parRap(in, 6))};
            s.add(QStringLiteral("swkon.Indkon = ?"), {contractor});
        } else {
            QStringList columns{QStringLiteral("0"), QStringLiteral("1")};
            for (int i = 3; i <= 6; ++i)
                columns << QStringLiteral("''");
            columns << QStringLiteral("?") << QStringLiteral("''") << QStringLiteral("''") << QStringLiteral("?");
            for (int i = 11; i <= 22; ++i)
                columns << QStringLiteral("''");
            columns << kind << QStringLiteral("?");
            s.columns = columns;
            s.columnValues = {text(parRap(in, 4)), text(parRap(in, 5)), text(parRap(in, 6))};
        }
    }
    s.into(q);
}

// ---- the reports ----

// The registers the "Rejestr" row offers (those of the user's register chooser) bound the
// statement, one register chosen or all of them.
void offeredRegistersOnly(const ReportParams &params, const QString &field, const QString &key, Statement &s)
{
    if (params.count() >= 1 && params.at(1).Field == field && !params.at(1).ListSql.isEmpty())
        s.add(field + QStringLiteral(" IN (SELECT ") + key + QStringLiteral(" FROM (") + params.at(1).ListSql + QStringLiteral("))"),
              params.at(1).ListParams);
}

void correspondenceReport(ReportInput &in, const QString &t, const ParamSql &ps, ReportQuery &q)
{
    const ReportParams &params = *in.params;
    const QVariant chosen = params.value(1);
    const bool oneRegister = hasValue(chosen) && chosen.toLongLong() > 0;
    // Without a register every entry is listed as an incoming register lists it.
    const bool incoming = !oneRegister || RepCorrespondenceKind(*in.database, chosen.toLongLong()) == u"O";
    const bool copies = incoming && among(t, {"rapRPKOR1", "rapRPKOR2", "rapRPKOR5", "rapRPKOR14"});
    const QString departmentOn = copies ? kCopiesOn : QStringLiteral("kvkor.Indkom = swkom.Indkom");
    const QString department =
        oneRegister ? QStringLiteral("swkom.Nazwa")
                    : QStringLiteral("CASE WHEN TRIM(IFNULL(swrko.Rodzaj, '')) = 'O' THEN 'Otrz. ' ELSE 'Wysł. ' END || "
                                     "swkom.Nazwa AS Nazkom");
    Statement s;
    s.columns = {
        QStringLiteral("kvkor.Indrko"),
        QStringLiteral("kvkor.Numer"),
        QStringLiteral("kvkor.Data"),
        QStringLiteral("CASE WHEN kvkor.Wymwyj <> 0 THEN '(?) ' ELSE '' END || IFNULL(kvkor.Dotyczy, '') AS Dotyczy"),
        QStringLiteral("kvkor.Termspr"),
        QStringLiteral("CASE WHEN kvkor.Dataspr IS NULL THEN CAST(julianday(?) - julianday(kvkor.Termspr) AS INTEGER) END "
                       "AS Dospr"),
        QStringLiteral("kvkor.Dataspr"),
        QStringLiteral("kvkor.Indkon"),
        QStringLiteral("kvkor.Nazkon"),
        QStringLiteral("kvkor.Adrkon"),
        QStringLiteral("kvkor.Numdok"),
        QStringLiteral("kvkor.Datadok"),
        department,
        QStringLiteral("kvkor.Akceptacja"),
        QStringLiteral("kvkor.Kopie"),
        QStringLiteral("kvkor.OdpNumer"),
        QStringLiteral("kvkor.WymOdp"),
        QStringLiteral("kvkor.WymNumer"),
        QStringLiteral("kvkor.Uwagi"),
        QStringLiteral("kvkor.Wartosc"),
        QStringLiteral("kvkor.Waga"),
        QStringLiteral("kvkor.Pobranie"),
        QStringLiteral("kvkor.NumNad"),
        QStringLiteral("kvkor.Oplata"),
        QStringLiteral("swrpp.Nazwa"),
        QStringLiteral("kvkor.Indoso"),
        QStringLiteral("kvkor.wskzam"),
        incoming ? kOrgikop : QStringLiteral("'' AS Orgikop"),
    };
    s.table = QStringLiteral("kvkor");
    s.joins = (oneRegister ? QString() : QStringLiteral("INNER JOIN swrko ON swrko.Indrko = kvkor.Indrko ")) +
              QStringLiteral("INNER JOIN swkom ON ") + departmentOn + QStringLiteral(" LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp");
    if (copies)
        s.subIdentity = QStringLiteral("swkom.Indkom");
    s.columnValues = {in.today.toString(Qt::ISODate)};
    offeredRegistersOnly(params, QStringLiteral("kvkor.Indrko"), QStringLiteral("Indrko"), s);
    s.add(ps.conditions, ps.values);
    q.filterText = ps.description;
    // "Odpowiedziano": answered entries have a reply number.
    const QString answered = text(params.value(11));
    if (!answered.isEmpty() && params.count() >= 11 && params.at(11).Title == u"Odpowiedziano") {
        const bool yes = answered == u"T";
        s.add(yes ? QStringLiteral("LENGTH(kvkor.OdpNumer) > 0")
                  : QStringLiteral("kvkor.OdpNumer IS NULL OR LENGTH(kvkor.OdpNumer) = 0"));
        const QString description = yes ? QStringLiteral("Odpowiedzano = Tak") : QStringLiteral("Odpowiedzano = Nie");
        q.filterText = q.filterText.isEmpty() ? description : q.filterText + QStringLiteral(", ") + description;
    }
    s.order = ownOrder(ps.order, s);
    s.into(q);
}

void schedulerReport(ReportInput &in, const ParamSql &ps, ReportQuery &q)
{
    Statement s;
    s.select(QStringLiteral(
        "SELECT kvter.Indrte, kvter.Numer, swstt.Nazwa, kvter.Data, kvter.Data AS Dzien, kvter.Godz, kvter.CzasTrw, "
        "kvter.Tresc, kvter.Indoso, kvter.Uwagi, kvter.Wskzam FROM kvter INNER JOIN swstt ON kvter.Indstt = swstt.Indstt"));
    // Only the registers the user's register list offers (the public ones and those naming the user
    // among their owners), one chosen or all of them.
    offeredRegistersOnly(*in.params, QStringLiteral("kvter.Indrte"), QStringLiteral("Indrte"), s);
    s.add(ps.conditions, ps.values);
    s.order = ownOrder(ps.order, s);
    s.into(q);
    q.filterText = ps.description;
}

void purchaseReport(ReportInput &in, bool byContractor, const ParamSql &ps, ReportQuery &q)
{
    const QString toPay = QStringLiteral("(IFNULL(zadok.WartBrutto, 0) - IFNULL(zadok.Zaplacono, 0))");
    Statement s;
    if (!byContractor) {
        s.select(QStringLiteral(
                     "SELECT zadok.Indrza, zadok.Numer, zadok.Data, zadok.Ksiega, zadok.RejVAT, "
                     "CASE WHEN zadok.RejVAT <> 0 THEN zadok.MiesVAT || '.' || zadok.RokVAT ELSE '' END AS okresVAT, "
                     "zadok.Indwks, zadok.Indwks2, zadok.Inddok, zadok.Numdok, zadok.Datawyst, zadok.Datasprz, "
                     "CASE WHEN zadok.Wymwyj <> 0 THEN '(?) ' ELSE '' END || CASE WHEN zadok.Zalacznik > 0 THEN '(&) ' "
                     "ELSE '' END || IFNULL(zadok.Dotyczy, '') AS Dotyczy, zadok.WartNetto, zadok.WartVAT, zadok.WartBrutto, "
                     "zadok.Indwal, zadok.Indkon, swkon.Symbol, zadok.Nazkon, zadok.Zaplacono, %1 AS DoZaplaty, zadok.TerPlat, "
                     "CASE WHEN %1 > 0 THEN CAST(julianday(?) - julianday(zadok.TerPlat) AS INTEGER) END AS Poter, "
                     "swfpl.Nazwa, zadok.Datazaplaty, swkom.Nazwa, zadok.ZatwMer, zadok.ZatwZap, zadok.Uwagi, "
                     "zadok.Miesiac, zadok.Rok, zadok.Indoso, CASE WHEN zadok.Wskzam <> 0 THEN 1 ELSE 0 END "
                     "FROM zadok INNER JOIN swkon ON zadok.Indkon = swkon.Indkon LEFT JOIN swfpl ON zadok.Indfpl = "
                     "swfpl.Indfpl LEFT JOIN swkom ON swkom.Indkom = zadok.Indkom")
                     .arg(toPay));
        // Today counts the days past the payment date.
        s.columnValues = {in.today.toString(Qt::ISODate)};
    } else {
        s.select(QStringLiteral(
                     "SELECT zadok.Indrza, zadok.Numer, zadok.Data, zadok.Ksiega, zadok.RejVAT, "
                     "zadok.MiesVAT || '.' || zadok.RokVAT AS okresVAT, zadok.Indwks, zadok.Inddok, zadok.Numdok, "
                     "zadok.Datawyst, zadok.Datasprz, zadok.Dotyczy, zadok.WartNetto, zadok.WartVAT, zadok.WartBrutto, "
                     "zadok.Indkon, swkon.Symbol, zadok.Nazkon, zadok.Zaplacono, %1 AS DoZaplaty, zadok.TerPlat, "
                     "swfpl.Nazwa, zadok.Datazaplaty, zadok.ZatwMer, zadok.ZatwZap, zadok.Uwagi, zadok.Miesiac, zadok.Rok, "
                     "zadok.Indoso, CASE WHEN zadok.Wskzam <> 0 THEN 1 ELSE 0 END, zadok.Indwal "
                     "FROM zadok INNER JOIN swkon ON zadok.Indkon = swkon.Indkon LEFT JOIN swfpl ON zadok.Indfpl = "
                     "swfpl.Indfpl")
                     .arg(toPay));
    }
    offeredRegistersOnly(*in.params, QStringLiteral("zadok.Indrza"), QStringLiteral("Indrza"), s);
    s.add(ps.conditions, ps.values);
    q.filterText = ps.description;
    QString order = ps.order;
    if (byContractor) {
        // "Płatność": unpaid or paid documents.
        const QString payment = text(in.params->value(5));
        if (payment == u"0") {
            s.add(toPay + QStringLiteral(" > 0"));
            q.filterText += QStringLiteral(";Płatność=Niezapłacone");
        } else if (payment == u"1") {
            s.add(QStringLiteral("IFNULL(zadok.WartBrutto, 0) <= IFNULL(zadok.Zaplacono, 0)"));
            q.filterText += QStringLiteral(";Płatność=Zapłacone");
        }
        // Code 3 stands for the number here, as code 2 does in the other reports.
        if (order == u"ORDER BY 3 ASC" || order == u"ORDER BY 3")
            order = QStringLiteral("ORDER BY 2 ASC");
        else if (order == u"ORDER BY 3 DESC")
            order = QStringLiteral("ORDER BY 2 DESC");
    }
    s.order = ownOrder(order, s);
    // The layout totals each contractor: its documents together, contractors by name.
    if (byContractor)
        s.order = groupedFirst({QStringLiteral("swkon.Nazwa"), QStringLiteral("zadok.Indkon")}, s.order);
    s.into(q);
}

void otherDocumentsReport(const ReportParams &params, const ParamSql &ps, ReportQuery &q)
{
    // The twenty columns of the other-documents layouts, in their order.
    Statement s;
    s.select(QStringLiteral(
        "SELECT kvupo.Indrup, kvupo.Numer, kvupo.Data, kvupo.Indszu, swszu.Nazwa, kvupo.Numdok, kvupo.Datawaz, "
        "kvupo.Dotyczy, kvupo.Indkon, kvupo.Osokon, kvupo.Nazkon, kvupo.Adrkon, kvupo.Indkom, swkom.Nazwa, "
        "kvupo.ZatwMer, kvupo.ZatwZap, kvupo.Uwagi, kvupo.Indoso, kvupo.wskzam, kvupo.Edycja "
        "FROM kvupo INNER JOIN swszu ON kvupo.Indszu = swszu.Indszu LEFT JOIN swkom ON kvupo.Indkom = swkom.Indkom"));
    offeredRegistersOnly(params, QStringLiteral("kvupo.Indrup"), QStringLiteral("Indrup"), s);
    s.add(ps.conditions, ps.values);
    s.order = ownOrder(ps.order, s);
    s.into(q);
    q.filterText = ps.description;
}

void otherDocument(ReportInput &in, ReportQuery &q)
{
    Statement s;
    s.select(QStringLiteral(
        "SELECT kvupo.Indrup, kvupo.Numer, kvupo.Data, kvupo.Datawaz, kvupo.Indszu, swszu.Nazwa, kvupo.Numdok, "
        "kvupo.Indkon, kvupo.Osokon, kvupo.Idekon, kvupo.Nazkon, kvupo.Adrkon, kvupo.Uwagi, kvupo.Indoso, kvupo.Tresc "
        "FROM kvupo INNER JOIN swszu ON kvupo.Indszu = swszu.Indszu"));
    const QString number = text(parRap(in, 2));
    if (number.isEmpty()) {
        s.add(kNoRow);
    } else {
        s.add(QStringLiteral("kvupo.Indrup = ?"), {text(parRap(in, 1)).toLongLong()});
        s.add(currentCondition(in, number, kPointedOtherDocuments, q));
    }
    s.into(q);
}

}  // namespace

QString SqlSelectPart(const grid::ListQuery &query)
{
    return QStringLiteral("SELECT ") + listColumns(query).join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + query.from
           + (query.joins.isEmpty() ? QString() : u' ' + query.joins.join(u' '));
}

grid::Condition SqlWherePart(const grid::ListQuery &query) { return query.where(); }

QString SqlOrderPart(const grid::ListQuery &query)
{
    QStringList terms;
    for (const grid::OrderTerm &t : query.orderTerms())
        terms << t.expression + (t.descending ? QStringLiteral(" DESC") : QString());
    return terms.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString RepCorrespondenceKind(db::Database &database, qint64 registerId)
{
    return database.scalar(QStringLiteral("SELECT TRIM(IFNULL(Rodzaj, '')) FROM swrko WHERE Indrko = ?"), {registerId})
        .toString();
}

ReportQuery RepStatement(ReportInput &in, const QString &t)
{
    ReportQuery q;
    if (in.database == nullptr || in.params == nullptr)
        return q;
    ReportParams &params = *in.params;
    q.headerLines = RepHeaderRead(*in.database);
    // The contractor's name is a prefix: what was typed, then anything.
    if (t.startsWith(u"rapRPUPO") && params.count() >= 5 && !params.at(5).ValueText.isEmpty())
        params.at(5).Value = QString(params.at(5).ValueText + u'*');
    ParamSql ps;
    if (RepHasParams(params)) {
        db::Database &database = *in.database;
        ps = RepParamsToSql(params, [&database](const ReportParam &p) { return documentKey(database, p); });
        q.parameterFailed = ps.failed;
    }
    const auto list = [&in](const char *name) {
        return in.list ? in.list(QString::fromLatin1(name)) : std::optional<ListSource>();
    };

    if (family(t, "rapKVKOR", 18)) {
        if (const std::optional<ListSource> l = list("karKVKOR")) {
            const QVariant registerId = parRap(in, 1);
            correspondenceList(in, t, ps, *l, RepCorrespondenceKind(*in.database, registerId.toLongLong()), q);
        }
    } else if (family(t, "rapZADOK", 15)) {
        if (const std::optional<ListSource> l = list("karZADOK"))
            plainList(t, ps.description, ps, *l, q);
    } else if (family(t, "rapKVUPO", 3) || family(t, "rapSWKON", 4) || family(t, "rapSWPKO", 3) ||
               family(t, "rapKVTER", 2)) {
        const char *window = t.startsWith(u"rapKVUPO")   ? "karKVUPO"
                             : t.startsWith(u"rapSWKON") ? "karSWKON"
                             : t.startsWith(u"rapSWPKO") ? "karSWPKO"
                                                         : "karKVTER";
        // These catalogues have no parameters: the list as it stands.
        if (const std::optional<ListSource> l = list(window))
            plainList(t, QString(), {}, *l, q);
    } else if (family(t, "rapRPKOR", 17)) {
        correspondenceReport(in, t, ps, q);
    } else if (among(t, {"rapRPZAK1", "rapRPZAK2", "rapRPZAK3", "rapRPZAK4", "rapRPZAK7", "rapRPZAK8", "rapRPZAK9",
                         "rapRPZAK10", "rapRPZAK11", "rapRPZAK13", "rapRPZAK14", "rapRPZAK15"})) {
        purchaseReport(in, false, ps, q);
    } else if (family(t, "rapZAKON", 4)) {
        purchaseReport(in, true, ps, q);
    } else if (family(t, "rapRPUPO", 3)) {
        otherDocumentsReport(*in.params, ps, q);
    } else if (family(t, "rapRPTER", 2)) {
        schedulerReport(in, ps, q);
    } else if (t == u"rapKVUPD1") {
        otherDocument(in, q);
    } else if (family(t, "rapWIKON", 2)) {
        if (const std::optional<ListSource> l = list("karSWKON"))
            contractorCards(in, *l, q);
    } else if (t == u"rapKOKON1") {
        if (const std::optional<ListSource> l = list("karSWKON"))
            contractorEnvelope(in, *l, q);
    } else if (t == u"rapKOPKO1") {
        if (const std::optional<ListSource> l = list("karSWPKO"))
            representativeEnvelope(in, *l, q);
    } else if (t == u"rapKVDOK1") {
        correspondenceEnvelope(in, list("karKVKOR"), q);
    } else if (t == u"rapPRTED1" || t == u"rapPRTER1") {
        Statement s;
        s.select(QStringLiteral("SELECT rejestr, nazwa, Pn, Wt, Sr, Cz, Pt, So, Nd FROM rptmp"));
        s.order = {{QStringLiteral("lp"), false, {}}};
        s.into(q);
    }
    return q;
}

}  // namespace kv::reports
