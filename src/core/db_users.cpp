/*
 * Reads and writes the users of a database, their rights level per program and their access to
 * single registers. The SQL builders only return text for a list to run, while the other database
 * functions work directly on the database passed in. Changes that touch several rows run in one
 * transaction, and saving or deleting a user first checks that another active administrator
 * remains. Register access travels as short comma-separated texts in dbpar: accessTexts writes
 * them, accessOf reads them back, and uprName and wykName give the parameter names both sides must
 * share.
 */
#include "core/db_users.h"

#include "core/base_db.h"
#include "core/user_password.h"

namespace kv::core {

namespace {

// An invalid QVariant binds as Null, so an empty field and a missing one are stored alike.
QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// True is stored as -1, which is why the queries here test flags with `<> 0` and not with `= 1`.
int yesNo(bool value) { return value ? -1 : 0; }

// In SQL, joining anything with Null gives Null, so without IFNULL a missing first name would
// blank the whole name. The columns are qualified, so a query using this text must select from
// dboso.
const QString kFullName = QStringLiteral("IFNULL(dboso.Nazwisko, '') || ' ' || IFNULL(dboso.Imie, '')");

}  // namespace

QString dbUsersSql()
{
    return QStringLiteral("SELECT dboso.Indoso, dboso.Indoso || CASE WHEN dboso.Admin <> 0 THEN '(A)' ELSE '' END || "
                          "char(9) || ") +
           kFullName + QStringLiteral(" FROM dboso ORDER BY dboso.Nazwisko, dboso.Imie");
}

QString dbUsersToAddSql()
{
    return QStringLiteral("SELECT dboso.Indoso, dboso.Indoso || char(9) || ") + kFullName +
           QStringLiteral(" FROM dboso WHERE dboso.Aktywny <> 0 AND dboso.Admin = 0 ORDER BY dboso.Nazwisko, dboso.Imie");
}

std::optional<DbUser> readDbUser(db::Database &database, const QString &symbol)
{
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Indoso, Imie, Nazwisko, Telefon, Email, Aktywny, Admin, Indkom FROM dboso WHERE Indoso = ?"),
        {symbol});
    if (rs.eof())
        return std::nullopt;
    DbUser u;
    u.Indoso = rs.field(0).toString();
    u.Imie = rs.field(1).toString();
    u.Nazwisko = rs.field(2).toString();
    u.Telefon = rs.field(3).toString();
    u.Email = rs.field(4).toString();
    u.Aktywny = rs.field(5).toInt() != 0;
    u.Admin = rs.field(6).toInt() != 0;
    // A stored 0 and a Null both become an empty QVariant, so "no department" has one form in
    // memory and is written back as Null by the next save.
    u.Indkom = rs.field(7).isNull() || rs.field(7).toInt() == 0 ? QVariant() : QVariant(rs.field(7).toLongLong());
    return u;
}

// An inactive administrator does not count. The query fetches the constant 1, so a valid result
// means that a row was found.
bool otherActiveAdminExists(db::Database &database, const QString &symbol)
{
    return database
        .scalar(QStringLiteral("SELECT 1 FROM dboso WHERE Indoso <> ? AND Admin <> 0 AND Aktywny <> 0 LIMIT 1"), {symbol})
        .isValid();
}

UserChange saveDbUser(db::Database &database, const DbUser &user, bool isNew)
{
    // Opened before the check, so that the check and the write belong to the same transaction; the
    // refusing return has written nothing yet.
    db::Transaction transaction(database);
    // The test looks at the state about to be saved, not at the stored one. A user who stays an
    // active administrator passes without a query, and a new user cannot take the last
    // administrator away.
    if (!isNew && !(user.Aktywny && user.Admin) && !otherActiveAdminExists(database, user.Indoso))
        return UserChange::LastAdministrator;
    // The symbol stands last because both statements share this list: it fills the final INSERT
    // column and the WHERE of the UPDATE. A new column must go before it in both.
    const db::Params values = {textOrNull(user.Imie), textOrNull(user.Nazwisko), textOrNull(user.Telefon),
                               textOrNull(user.Email), yesNo(user.Aktywny),     yesNo(user.Admin),
                               user.Indkom,             user.Indoso};
    if (isNew) {
        database.execute(QStringLiteral("INSERT INTO dboso (Imie, Nazwisko, Telefon, Email, Aktywny, Admin, Indkom, Indoso) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         values);
    } else {
        database.execute(QStringLiteral("UPDATE dboso SET Imie = ?, Nazwisko = ?, Telefon = ?, Email = ?, Aktywny = ?, "
                                        "Admin = ?, Indkom = ? WHERE Indoso = ?"),
                         values);
    }
    transaction.commit();
    return UserChange::Done;
}

UserChange deleteDbUser(db::Database &database, const QString &symbol)
{
    db::Transaction transaction(database);
    if (!otherActiveAdminExists(database, symbol))
        return UserChange::LastAdministrator;
    database.execute(QStringLiteral("DELETE FROM dboso WHERE Indoso = ?"), {symbol});
    database.execute(QStringLiteral("DELETE FROM dbupr WHERE Indoso = ?"), {symbol});
    // Seven names for this program: "USERED" with the symbol, then an UPR and a WYK name for each
    // of the three register tables.
    const QStringList names =
        QStringList{QStringLiteral("USERED") + symbol} + registerAccessNames(symbol, QString::fromUtf16(kProgramCode));
    for (const QString &name : names)
        database.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar = ?"), {name});
    transaction.commit();
    return UserChange::Done;
}

// The stored hash is reduced to a yes or no here and is not handed to the caller.
std::optional<PasswordOwner> readPasswordOwner(db::Database &database, const QString &symbol)
{
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT ") + kFullName + QStringLiteral(", dboso.haslo FROM dboso WHERE dboso.Indoso = ?"), {symbol});
    if (rs.eof())
        return std::nullopt;
    return PasswordOwner{rs.field(0).toString(), HasPassword(rs.field(1).toString())};
}

// Administrators pass without a row in dbupr. EXISTS only tests for a row where a join could
// repeat the user, and its `?` is the single value to bind.
QString programUsersSql(bool markAdmins)
{
    const QString text = markAdmins
        ? QStringLiteral("dboso.Indoso || CASE WHEN dboso.Admin <> 0 THEN '(A)' ELSE '' END || char(9) || ") + kFullName
        : kFullName;
    return QStringLiteral("SELECT dboso.Indoso, ") + text +
           QStringLiteral(" FROM dboso WHERE dboso.Aktywny <> 0 AND (dboso.Admin <> 0 OR EXISTS "
                          "(SELECT 1 FROM dbupr WHERE dbupr.Indoso = dboso.Indoso AND dbupr.Indprg = ?)) "
                          "ORDER BY dboso.Nazwisko, dboso.Imie");
}

QList<std::pair<QString, QString>> rightsLevels()
{
    return {{QStringLiteral("E+W"), QStringLiteral("Edycja + Wydruk")},
            {QStringLiteral("EDW"), QStringLiteral("Edycja dokumentów + Wydruk")},
            {QStringLiteral("P+W"), QStringLiteral("Podgląd + Wydruk")},
            {QStringLiteral("P"), QStringLiteral("Tylko podgląd")}};
}

// Selecting the values under NOT EXISTS makes the insert do nothing when the row is there, so a
// repeated call leaves the level as it was. Symbol and program are bound twice, once for the
// values and once for the test.
void WpiszUzytProg(db::Database &database, const QString &symbol, const QString &program)
{
    database.execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) SELECT ?, ?, 'E+W' WHERE NOT EXISTS "
                                    "(SELECT 1 FROM dbupr WHERE Indoso = ? AND Indprg = ?)"),
                     {symbol, program, symbol, program});
}

void UsunUzytProg(db::Database &database, const QString &symbol, const QString &program)
{
    database.execute(QStringLiteral("DELETE FROM dbupr WHERE Indoso = ? AND Indprg = ?"), {symbol, program});
}

QString readLevel(db::Database &database, const QString &symbol, const QString &program)
{
    const QVariant level =
        database.scalar(QStringLiteral("SELECT Poziom FROM dbupr WHERE Indoso = ? AND Indprg = ?"), {symbol, program});
    // A missing row and a row with a Null or empty level get the same answer.
    return level.isValid() && !level.toString().isEmpty() ? level.toString() : QStringLiteral("E+W");
}

void ZapiszUpraw(db::Database &database, const QString &symbol, const QString &program, const QString &level)
{
    db::Transaction transaction(database);
    // "P+W" and "P" have no E and reset the parameter; "E+W" and "EDW" leave it untouched. The
    // transaction keeps this write and the new level together.
    if (!level.contains(u'E'))
        storeParameter(database, QStringLiteral("USERED") + symbol, QStringLiteral("0"));
    database.execute(QStringLiteral("UPDATE dbupr SET Poziom = ? WHERE Indoso = ? AND Indprg = ?"),
                     {textOrNull(level), symbol, program});
    transaction.commit();
}

// Another program code gives an empty list, so the functions that loop over it then yield no names
// and no tables.
QList<RegisterTable> registerTables(const QString &program)
{
    if (program != QString::fromUtf16(kProgramCode))
        return {};
    return {{QStringLiteral("swrko"), QStringLiteral("indrko"), QStringLiteral("Korespondencja")},
            {QStringLiteral("swrza"), QStringLiteral("indrza"), QStringLiteral("Dokumenty zakupu")},
            {QStringLiteral("swrup"), QStringLiteral("indrup"), QStringLiteral("Dokumenty inne")}};
}

// The comma put before the text lets the first entry match like the rest, and the commas around an
// id keep it whole. With upr "12e,7p,", id 7 is found as ",7p," and gives "p", while id 2 looks
// for ",2e," and does not match inside ",12e,".
QString accessOf(const QString &upr, const QString &wyk, qint64 id)
{
    const QString key = u',' + QString::number(id);
    const QString entries = QStringLiteral(" ,") + upr;
    if (entries.contains(key + QStringLiteral("e,")))
        return QStringLiteral("e");
    if (entries.contains(key + QStringLiteral("p,")))
        return QStringLiteral("p");
    if (QString(QStringLiteral(" ,") + wyk).contains(key + u','))
        return QStringLiteral("x");
    return {};
}

// Registers 3 "e", 8 "x" and 12 "p" give the pair "3e,12p," and "8,". The closing comma after the
// last entry is required, because accessOf searches for it.
std::pair<QString, QString> accessTexts(const QList<RegisterAccess> &registers)
{
    QString upr;
    QString wyk;
    for (const RegisterAccess &r : registers) {
        if (r.access.isEmpty())
            continue;
        if (r.access == u"x")
            wyk += QString::number(r.id) + u',';
        else
            upr += QString::number(r.id) + r.access + u',';
    }
    return {upr, wyk};
}

// Symbol "AD" and table "swrko" give "UPRADswrko". Changing the pattern would cut users off from
// the access already stored under the old names.
QString uprName(const QString &symbol, const QString &table) { return QStringLiteral("UPR") + symbol + table; }

QString wykName(const QString &symbol, const QString &table) { return QStringLiteral("WYK") + symbol + table; }

QStringList registerAccessNames(const QString &symbol, const QString &program)
{
    QStringList names;
    for (const RegisterTable &t : registerTables(program))
        names << uprName(symbol, t.table) << wykName(symbol, t.table);
    return names;
}

// Reads with a plain SELECT and so creates no parameters, unlike the readRegisterAccess overload
// that goes through BaseParRead.
QHash<QString, QString> storedRegisterAccess(db::Database &database, const QString &symbol, const QString &program)
{
    QHash<QString, QString> texts;
    for (const QString &name : registerAccessNames(symbol, program))
        texts.insert(name, database.scalar(QStringLiteral("SELECT IFNULL(wartosc, '') FROM dbpar WHERE Indpar = ?"), {name})
                               .toString());
    return texts;
}

QList<TableAccess> readRegisterAccess(db::Database &database, const QString &symbol, const QString &program)
{
    QHash<QString, QString> texts;
    for (const QString &name : registerAccessNames(symbol, program))
        texts.insert(name, BaseParRead(database, name, QString()));
    return readRegisterAccess(database, symbol, program, texts);
}

QList<TableAccess> readRegisterAccess(db::Database &database, const QString &symbol, const QString &program,
                                      const QHash<QString, QString> &texts)
{
    QList<TableAccess> out;
    for (const RegisterTable &t : registerTables(program)) {
        // A name absent from the hash yields an empty text, which leaves the access of these
        // registers empty.
        const QString upr = texts.value(uprName(symbol, t.table));
        const QString wyk = texts.value(wykName(symbol, t.table));
        TableAccess access{t, {}};
        // Table and key names come from the fixed list above; the kind text is bound.
        db::Recordset rs = database.openRecordset(QStringLiteral("SELECT ") + t.keyField +
                                                      QStringLiteral(", ? || ' / ' || IFNULL(nazwa, '') FROM ") +
                                                      t.table + QStringLiteral(" ORDER BY nazwa"),
                                                  {t.kind});
        for (; !rs.eof(); rs.moveNext()) {
            const qint64 id = rs.field(0).toLongLong();
            access.registers.append({id, rs.field(1).toString(), accessOf(upr, wyk, id)});
        }
        out.append(access);
    }
    return out;
}

bool saveRegisterAccess(db::Database &database, const QString &symbol, const QList<TableAccess> &tables,
                        QString *tooLong)
{
    // All texts are built and measured before the transaction starts, so one that is too long in
    // the last table still leaves the earlier tables unwritten.
    QList<std::pair<QString, QString>> writes;
    for (const TableAccess &t : tables) {
        // Without registers both texts would be empty, and storing them would wipe the entries the
        // table already has.
        if (t.registers.isEmpty())
            continue;
        QList<RegisterAccess> chosen;
        for (const RegisterRow &r : t.registers)
            chosen.append({r.id, r.access});
        const auto [upr, wyk] = accessTexts(chosen);
        // Exactly 255 characters still fit. An entry such as "123e," takes 5, so 51 registers with
        // three-digit ids fill the text and one more is refused.
        if (upr.size() > kParameterLength || wyk.size() > kParameterLength) {
            if (tooLong)
                *tooLong = t.table.kind;
            return false;
        }
        writes.append({uprName(symbol, t.table.table), upr});
        writes.append({wykName(symbol, t.table.table), wyk});
    }
    db::Transaction transaction(database);
    for (const auto &[name, value] : writes)
        storeParameter(database, name, value);
    transaction.commit();
    return true;
}

}  // namespace kv::core
