/*
 * Reads and writes the company's data: one row of dbfir, the one with the lowest rowid, and three
 * parameters in dbpar. Reading and saving run on the same ordered column list, so a text's place
 * in that list ties the SQL to the record's member. A save that is given a CompanyShown first
 * checks, in its own transaction, that row and parameters still stand as shown or as the user
 * agreed to replace, and only then writes. What it wrote is put aside there and becomes the shown
 * state when committed() is called.
 */
#include "admin/company_data.h"

#include "core/base_db.h"
#include "platform/db/database.h"
#include "platform/db/file_reads.h"

#include <QStringList>

#include <utility>

namespace kv::admin {

namespace {

// The text columns in the order of the record's members after OsobaFizyczna.
const QStringList kTexts = {
    QStringLiteral("nazwa"),       QStringLiteral("Skrot"),    QStringLiteral("NIP"),      QStringLiteral("NIPU"),
    QStringLiteral("Regon"),       QStringLiteral("PESEL"),    QStringLiteral("DokRodzaj"), QStringLiteral("DokNumer"),
    QStringLiteral("Kraj"),        QStringLiteral("Wojewodztwo"), QStringLiteral("Powiat"), QStringLiteral("Gmina"),
    QStringLiteral("Ulica"),       QStringLiteral("Nrdomu"),   QStringLiteral("Nrlokalu"), QStringLiteral("Kod"),
    QStringLiteral("Miejscowosc"), QStringLiteral("Poczta"),   QStringLiteral("Telefon"),  QStringLiteral("Faks"),
    QStringLiteral("Www"),         QStringLiteral("Email"),    QStringLiteral("Naglowek1"), QStringLiteral("Naglowek2"),
    QStringLiteral("Naglowek3")};

// Must match kTexts entry for entry, 25 in both: readCompany and saveCompany pair them by index
// alone, so a swap in one list would put a value into another column.
QList<QString *> texts(CompanyData &c)
{
    return {&c.nazwa, &c.Skrot,  &c.NIP,         &c.NIPU,   &c.Regon,   &c.PESEL,     &c.DokRodzaj, &c.DokNumer, &c.Kraj,
            &c.Wojewodztwo, &c.Powiat, &c.Gmina, &c.Ulica, &c.Nrdomu, &c.Nrlokalu, &c.Kod, &c.Miejscowosc, &c.Poczta,
            &c.Telefon, &c.Faks, &c.Www, &c.Email, &c.Naglowek1, &c.Naglowek2, &c.Naglowek3};
}

QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

const QString kFirstRow = QStringLiteral(" WHERE rowid = (SELECT MIN(rowid) FROM dbfir)");

lists::VersionedTable companyVersions()
{
    lists::VersionedTable versions;
    versions.table = QStringLiteral("dbfir");
    versions.key = {QStringLiteral("rowid")};
    return versions;
}

const lists::VersionedTable kCompanyVersions = companyVersions();

// The parameters as stored, a missing one with its default. Database errors are thrown.
CompanyParameters storedCompanyParameters(db::Database &database)
{
    QStringList values;
    // Only reads, so the comparison in saveCompany stores no defaults. IFNULL covers a row whose
    // wartosc is Null, the isValid() test a row that is absent.
    for (const core::ParameterDefault &p : companyParameterDefaults()) {
        const QVariant stored = database.scalar(QStringLiteral("SELECT IFNULL(wartosc, ?) FROM dbpar WHERE Indpar = ?"),
                                                {p.defaultValue, p.name});
        values << (stored.isValid() ? stored.toString() : p.defaultValue);
    }
    return companyParameters(values);
}

}  // namespace

std::optional<CompanyData> readCompany(db::Database &database)
{
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT OsobaFizyczna, ") + kTexts.join(QStringLiteral(", ")) +
                                              QStringLiteral(", Dataur, Indusk FROM dbfir ORDER BY rowid LIMIT 1"));
    if (rs.eof())
        return std::nullopt;
    CompanyData c;
    c.OsobaFizyczna = rs.field(0).toInt() != 0;
    const QList<QString *> fields = texts(c);
    // Field 0 is OsobaFizyczna, so text i stands in field i + 1; with 25 texts Dataur is field 26
    // and Indusk field 27.
    for (int i = 0; i < fields.size(); ++i)
        *fields[i] = rs.field(i + 1).toString();
    const QVariant born = rs.field(int(kTexts.size()) + 1).value();
    // Only the first ten characters are parsed, so a time stored after the date does not spoil it;
    // text that is no ISO date gives an invalid date, which counts as none.
    c.Dataur = born.isNull() ? QDate() : QDate::fromString(born.toString().left(10), Qt::ISODate);
    const QVariant office = rs.field(int(kTexts.size()) + 2).value();
    c.Indusk = office.isNull() ? QVariant() : QVariant(office.toLongLong());
    return c;
}

CompanyParameters readCompanyParameters(db::Database &database)
{
    QStringList values;
    for (const core::ParameterDefault &p : companyParameterDefaults())
        values << core::BaseParRead(database, p.name, p.defaultValue);
    return companyParameters(values);
}

QList<core::ParameterDefault> companyParameterDefaults()
{
    return {{QStringLiteral("SYGOPLATY"), QString()},
            {QStringLiteral("KVOTRZYM"), QStringLiteral("N")},
            {QStringLiteral("KVPRZEKAZ"), QStringLiteral("N")}};
}

CompanyParameters companyParameters(const QStringList &values)
{
    // Values are taken by position, and value(i) gives the default for an index past the end, so a
    // short list is no error.
    CompanyParameters p;
    p.SYGOPLATY = values.value(0);
    p.KVOTRZYM = values.value(1, QStringLiteral("N"));
    p.KVPRZEKAZ = values.value(2, QStringLiteral("N"));
    return p;
}

void CompanyShown::readRow(db::Database &database)
{
    row.command.database = &database;
    row.command.seenIn = lists::SeenIn::Window;
    row.read(kCompanyVersions, lists::RowKind::Entry, QStringLiteral("rowid = (SELECT MIN(rowid) FROM dbfir)"), {});
    m_writtenRow.reset();
}

void CompanyShown::wrote(const CompanyParameters &written)
{
    // Copies the row with its command settings, then reads it again inside the transaction to get
    // the version just written. `row` itself stays untouched, so a failed commit leaves the shown
    // state as it was.
    m_writtenRow = row;
    m_writtenRow->read(kCompanyVersions, lists::RowKind::Entry, QStringLiteral("rowid = (SELECT MIN(rowid) FROM dbfir)"), {});
    m_writtenParameters = written;
}

void CompanyShown::committed()
{
    // Call this only after wrote(): the parameters are taken over without a check that any were
    // put aside, while the row is exchanged only if there is one.
    if (m_writtenRow)
        row = *std::exchange(m_writtenRow, std::nullopt);
    parameters = m_writtenParameters;
    agreedParameters.reset();
}

QString companySavedQuestion()
{
    return QStringLiteral("Dane firmy zostały zapisane przez innego użytkownika (lub w innym oknie) po otwarciu ich w tym "
                          "oknie. Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?");
}

CompanySave saveCompany(db::Database &database, const CompanyData &company, const CompanyParameters &parameters,
                        const LogoChange &logo, CompanyShown *shown)
{
    CompanySave result;
    // The picture is read before anything is written.
    std::optional<QByteArray> picture;
    bool clearLogo = logo.kind == LogoChange::Kind::Remove;
    if (logo.kind == LogoChange::Kind::File) {
        std::optional<QByteArray> bytes = db::readFile(logo.path, db::kPictureLimit);
        if (!bytes)
            result.logoUnreadable = true;
        else if (!bytes->isEmpty())
            picture = std::move(bytes);
    }

    CompanyData c = company;
    // True is stored as -1, and reading takes any number but 0 as true. The values follow the
    // order of `columns` below, 28 of each.
    db::Params values = {c.OsobaFizyczna ? -1 : 0};
    for (QString *text : texts(c))
        values.append(textOrNull(*text));
    values.append(c.Dataur.isValid() ? QVariant(c.Dataur.toString(Qt::ISODate)) : QVariant());
    values.append(c.Indusk.isValid() && !c.Indusk.toString().isEmpty() ? c.Indusk : QVariant());
    const QStringList columns = QStringList{QStringLiteral("OsobaFizyczna")} + kTexts +
                                QStringList{QStringLiteral("Dataur"), QStringLiteral("Indusk")};

    db::Transaction transaction(database);
    if (shown) {
        // The data as shown, or as the user agreed to write over. A row stored since in a table
        // shown empty counts as saved since, until the user agreed to write over it.
        const bool rowHolds = shown->row.shown ? shown->row.holds()
                                               : !database.scalar(QStringLiteral("SELECT 1 FROM dbfir LIMIT 1")).isValid()
                                                     || shown->agreedParameters.has_value();
        result.storedParameters = storedCompanyParameters(database);
        // An empty agreedParameters equals no value. With KVOTRZYM shown as "N" and stored as "T"
        // the save stops; once agreedParameters holds that stored set, it goes through, and a
        // further change to another set stops it again. The return leaves the transaction
        // uncommitted.
        if (!rowHolds
            || (result.storedParameters != shown->parameters && result.storedParameters != shown->agreedParameters)) {
            result.savedSince = true;
            return result;
        }
    }
    if (!database.scalar(QStringLiteral("SELECT 1 FROM dbfir LIMIT 1")).isValid()) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        database.execute(QStringLiteral("INSERT INTO dbfir (") + columns.join(QStringLiteral(", ")) +
                             QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')',
                         values);
    } else {
        // The join puts " = ?, " between the names and the last " = ?" closes the list:
        // `OsobaFizyczna = ?, nazwa = ?, ... Indusk = ?`.
        database.execute(QStringLiteral("UPDATE dbfir SET ") + columns.join(QStringLiteral(" = ?, ")) +
                             QStringLiteral(" = ?") + kFirstRow,
                         values);
    }
    core::storeParameter(database, QStringLiteral("SYGOPLATY"), parameters.SYGOPLATY);
    core::storeParameter(database, QStringLiteral("KVOTRZYM"), parameters.KVOTRZYM);
    core::storeParameter(database, QStringLiteral("KVPRZEKAZ"), parameters.KVPRZEKAZ);
    // Comes after the insert, so that a table that was empty has a row to take the picture.
    if (clearLogo)
        database.execute(QStringLiteral("UPDATE dbfir SET Logo = NULL"));
    else if (picture)
        database.execute(QStringLiteral("UPDATE dbfir SET Logo = ?") + kFirstRow, {*picture});
    if (shown)
        shown->wrote(parameters);
    transaction.commit();
    return result;
}

}  // namespace kv::admin
