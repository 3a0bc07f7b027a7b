#include "db_fixture.h"

#include <sqlite3.h>

#include <limits>

using namespace kv;
using namespace kv::db;
using kv::test::DbTest;
using kv::test::errorOf;

TEST_F(DbTest, DynasetAddsEditsAndDeletesRows)
{
    Recordset rs = db.openTable(QStringLiteral("osoby"), QStringLiteral("Nazwa LIKE ?"), {QStringLiteral("%")}, QStringLiteral("Indos"));
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.bof());

    rs.addNew();
    rs.setValue(QStringLiteral("nazwa"), QStringLiteral("Nowak"));  // names ignore case
    rs.setValue(QStringLiteral("Kwota"), QVariant::fromValue(Money::fromCents(173450)));
    rs.setValue(QStringLiteral("Data"), QDate(2026, 3, 12));
    rs.update();
    const qint64 id = rs.lastModified();
    rs.moveToLastModified();
    EXPECT_EQ(rs.field(QStringLiteral("Indos")).toLongLong(), id);
    EXPECT_EQ(rs.field(QStringLiteral("AKTYWNY")).toLongLong(), 0);  // the column's default
    EXPECT_EQ(rs.field(QStringLiteral("Kwota")).toMoney(), Money::fromCents(173450));
    EXPECT_EQ(rs.field(QStringLiteral("Data")).toDate(), QDate(2026, 3, 12));
    EXPECT_TRUE(rs.field(QStringLiteral("Miasto")).isNull());

    rs.edit();
    rs.setValue(QStringLiteral("Miasto"), QString(QLatin1String("")));
    rs.cancelUpdate();
    EXPECT_TRUE(rs.isNull(QStringLiteral("Miasto")));
    rs.edit();
    rs.setValue(QStringLiteral("Miasto"), QString(QLatin1String("")));
    rs.update();
    // An empty text stays apart from Null.
    EXPECT_FALSE(rs.isNull(QStringLiteral("Miasto")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby WHERE Miasto = ''")).toInt(), 1);
    EXPECT_EQ(rs.field(1).name(), QStringLiteral("Nazwa"));

    addPerson(QStringLiteral("Kowal"));
    rs.requery();
    ASSERT_EQ(rs.recordCount(), 2);
    // Deleting while walking: the deleted row stays current until the cursor moves on.
    int seen = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        rs.remove();
        EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("Nazwa")); }), ErrorCode::NoCurrentRecord);
        ++seen;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 0);
}

TEST_F(DbTest, DynasetFromSelectAndFailedUpdateKeepsNothing)
{
    addPerson(QStringLiteral("Nowak"));
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM osoby WHERE Nazwa = ?"), {QStringLiteral("NOWAK")}, RecordsetType::Dynaset);
    ASSERT_FALSE(rs.eof());
    rs.edit();
    rs.setValue(QStringLiteral("Nazwa"), QStringLiteral("Bardzo długa nazwa"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), ErrorCode::TooLong);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nazwa FROM osoby")).toString(), QStringLiteral("Nowak"));

    EXPECT_EQ(errorOf([&] { db.openRecordset(QStringLiteral("SELECT a.Nazwa FROM osoby a JOIN notki b ON 1"), {}, RecordsetType::Dynaset); }),
              ErrorCode::NotUpdatable);
    Recordset snap = db.openRecordset(QStringLiteral("SELECT * FROM osoby"));
    EXPECT_EQ(errorOf([&] { snap.edit(); }), ErrorCode::NotUpdatable);
}

TEST_F(DbTest, YesNoReadsMinusOneAndZero)
{
    db.execute(QStringLiteral("INSERT INTO osoby (Nazwa, Aktywny) VALUES ('T', ?), ('F', ?)"), {true, false});
    Recordset rs = db.openRecordset(QStringLiteral("SELECT Aktywny FROM osoby ORDER BY Nazwa DESC"));
    EXPECT_EQ(rs.field(0).toLongLong(), -1);
    EXPECT_TRUE(rs.field(0).toBool());
    rs.moveNext();
    EXPECT_EQ(rs.field(0).toLongLong(), 0);
    EXPECT_FALSE(rs.field(0).toBool());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nazwa FROM osoby WHERE Aktywny = -1")).toString(), QStringLiteral("T"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nazwa FROM osoby WHERE Aktywny <> 0")).toString(), QStringLiteral("T"));
}

TEST_F(DbTest, ForwardOnlyScanAndLongBinary)
{
    QByteArray logo(300000, '\0');
    for (int i = 0; i < logo.size(); ++i)
        logo[i] = char(i * 7);
    db.execute(QStringLiteral("INSERT INTO osoby (Nazwa, Logo) VALUES ('L', ?)"), {logo});
    for (int i = 0; i < 20; ++i)
        addPerson(QStringLiteral("F%1").arg(i));
    Recordset rs = db.openRecordset(QStringLiteral("SELECT Nazwa, Logo FROM osoby ORDER BY Indos"), {}, RecordsetType::ForwardOnly);
    EXPECT_EQ(rs.field(QStringLiteral("Logo")).toBytes(), logo);
    EXPECT_EQ(rs.field(QStringLiteral("Logo")).chunk(1000, 10), logo.mid(1000, 10));
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        ++n;
    EXPECT_EQ(n, 21);
}

// A row deleted by someone else since the dynaset read it cannot be saved as if it were there.
TEST_F(DbTest, EditOfRowDeletedMeanwhileFails)
{
    const qint64 id = addPerson(QStringLiteral("Nowak"));
    Recordset rs = db.openTable(QStringLiteral("osoby"));
    db.execute(QStringLiteral("DELETE FROM osoby WHERE Indos = ?"), {id});
    rs.edit();
    rs.setValue(QStringLiteral("Miasto"), QStringLiteral("Opole"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), ErrorCode::NoCurrentRecord);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 0);
}

// A forward-only set that fails to open leaves no statement behind on the connection.
TEST_F(DbTest, ForwardOnlyThatFailsToOpenKeepsNoStatement)
{
    auto statements = [&] {
        int n = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
            ++n;
        return n;
    };
    const int before = statements();
    EXPECT_EQ(errorOf([&] { db.openRecordset(QStringLiteral("SELECT * FROM osoby WHERE Indos = ?"), {}, RecordsetType::ForwardOnly); }),
              ErrorCode::Syntax);
    EXPECT_EQ(errorOf([&] { db.openRecordset(QStringLiteral("SELECT abs(?)"), {std::numeric_limits<qint64>::min()}, RecordsetType::ForwardOnly); }),
              ErrorCode::Other);
    EXPECT_EQ(statements(), before);
}

TEST(FieldTest, DatesAreReadFromTheStoredTextOnly)
{
    const struct {
        QVariant stored;
        QDate date;
    } cases[] = {
        {QStringLiteral("2026-03-12"), QDate(2026, 3, 12)},
        {QStringLiteral("2026-03-12 10:00:00"), QDate(2026, 3, 12)},  // a date-time's day
        {QStringLiteral("2024-02-30"), QDate()},                       // no such day
        {QStringLiteral("2024-13-01"), QDate()},
        {QStringLiteral("12.03.2026"), QDate()},
        {QStringLiteral("2026-3-12"), QDate()},
        {QStringLiteral("202a-03-12"), QDate()},
        {QStringLiteral("0000-01-01"), QDate()},                       // no year 0
        {QVariant(), QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Field(QString(), c.stored, nullptr).toDate(), c.date) << c.stored.toString().toStdString();
}

// A null text, an invalid date and a null byte array are Null in the database, on every route a
// value is bound (statements and record sets); an empty text stays ''. A required date refuses a
// missing one.
TEST_F(DbTest, NullTextAndInvalidDateAreStoredAsNull)
{
    db::TableDef dated;
    dated.name = QStringLiteral("terminy");
    dated.columns = {db::col::counter(QStringLiteral("Id")), db::col::text(QStringLiteral("Opis"), 20),
                     db::col::date(QStringLiteral("Termin"), true), db::col::date(QStringLiteral("Koniec"))};
    db.execute(db::createTableSql(dated));

    db.execute(QStringLiteral("INSERT INTO terminy (Opis, Termin, Koniec) VALUES (?, ?, ?)"),
               {QString(), QDate(2026, 5, 4), QDate()});
    Recordset rs = db.openTable(QStringLiteral("terminy"));
    rs.addNew();
    rs.setValue(QStringLiteral("Opis"), QString());
    rs.setValue(QStringLiteral("Termin"), QDate(2026, 5, 5));
    rs.setValue(QStringLiteral("Koniec"), QDateTime());
    rs.update();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM terminy WHERE Opis IS NULL AND Koniec IS NULL")).toInt(), 2);

    db.execute(QStringLiteral("UPDATE terminy SET Opis = ?, Koniec = ? WHERE Id = 1"), {QString(QLatin1String("")), QByteArray()});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM terminy WHERE Opis = '' AND Koniec IS NULL")).toInt(), 1);

    EXPECT_EQ(errorOf([&] {
                  db.execute(QStringLiteral("INSERT INTO terminy (Opis, Termin) VALUES (?, ?)"), {QStringLiteral("x"), QDate()});
              }),
              ErrorCode::Required);
    rs.addNew();
    rs.setValue(QStringLiteral("Termin"), QDate());
    EXPECT_EQ(errorOf([&] { rs.update(); }), ErrorCode::Required);
}

// Dates and time stamps are written as the database keeps them, the year always in four digits,
// as Qt's own format writes them, also when the same days come again in turns.
TEST(FieldTest, DatesAndStampsAreWrittenInTheStoredForm)
{
    const QDate dates[] = {QDate(2026, 3, 14), QDate(1, 1, 1), QDate(9, 9, 9),   QDate(999, 12, 31),
                           QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-44, 3, 15), QDate()};
    const QTime times[] = {QTime(0, 0), QTime(9, 5, 7, 999), QTime(23, 59, 59)};
    for (const QDate &date : dates) {
        EXPECT_EQ(storedDate(date), date.toString(QStringLiteral("yyyy-MM-dd"))) << date.toString().toStdString();
        for (const QTime &time : times) {
            for (const QDateTime &stamp : {QDateTime(date, time), QDateTime(date, time, Qt::UTC)})
                EXPECT_EQ(storedDateTime(stamp), stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    << stamp.toString().toStdString();
        }
    }
    // Days written again and again, in turns.
    for (const QDate &date : {QDate(2026, 3, 14), QDate(2026, 3, 28), QDate(2026, 3, 14), QDate(2026, 4, 1),
                              QDate(2026, 3, 28), QDate(2026, 3, 14), QDate(), QDate(2026, 4, 1)})
        EXPECT_EQ(storedDate(date), date.toString(QStringLiteral("yyyy-MM-dd"))) << date.toString().toStdString();
    EXPECT_EQ(storedDate(QDate(2026, 3, 4)), QStringLiteral("2026-03-04"));
    EXPECT_EQ(storedDateTime(QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9))), QStringLiteral("2026-03-04 07:08:09"));
    EXPECT_TRUE(storedDate(QDate()).isEmpty());
    EXPECT_TRUE(storedDateTime(QDateTime()).isEmpty());
}

// Every value a statement gets comes back as it was bound: texts short and long, in ASCII or
// not (lone surrogates as Qt converts them), empty; whole numbers at their limits; a date and a time stamp as stored text.
TEST_F(DbTest, BoundValuesComeBackAsTheyWere)
{
    const QString ascii256(256, u'a'), ascii257(257, u'b');
    const QString polishLast = QString(255, u'c') + QString::fromUtf16(u"ł");
    // Runs of ASCII broken by units just past it, by a surrogate pair, by lone surrogates (as Qt
    // converts them) and by a high surrogate at the very end.
    const QString edges = QString::fromUtf16(u"abc\u007F\u0080def\u00FFghij\u07FF\u0800");
    const QString pairAfterRun = QString::fromUtf16(u"abcd\U0001F600efgh");
    const QString loneAfterRun = QStringLiteral("abcd") + QChar(0xDC00) + QStringLiteral("efgh");
    const QString highLast = QStringLiteral("abcdefg") + QChar(0xD83D);
    const struct {
        QVariant bound;
        QVariant read;
    } cases[] = {
        {QStringLiteral("Acme"), QStringLiteral("Acme")},
        {QString::fromUtf16(u"Zażółć gęślą jaźń"), QString::fromUtf16(u"Zażółć gęślą jaźń")},
        {ascii256, ascii256},
        {ascii257, ascii257},
        {polishLast, polishLast},
        {QString::fromUtf16(u"Faktura nr 12/2026 – Zakład Łódź"), QString::fromUtf16(u"Faktura nr 12/2026 – Zakład Łódź")},
        {edges, edges},
        {pairAfterRun, pairAfterRun},
        {loneAfterRun, QString::fromUtf8(loneAfterRun.toUtf8())},
        {highLast, QString::fromUtf8(highLast.toUtf8())},
        {QString(QLatin1String("")), QString(QLatin1String(""))},
        {QString(), QVariant()},
        {std::numeric_limits<int>::min(), qint64(std::numeric_limits<int>::min())},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {QDate(2026, 3, 4), QStringLiteral("2026-03-04")},
        {QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9)), QStringLiteral("2026-03-04 07:08:09")},
    };
    for (const auto &c : cases) {
        const QVariant read = db.scalar(QStringLiteral("SELECT ?"), {c.bound});
        EXPECT_EQ(read, c.read) << c.bound.toString().toStdString();
        EXPECT_EQ(read.isNull(), c.read.isNull()) << c.bound.toString().toStdString();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(?)"), {QString(QLatin1String(""))}).toString(), QStringLiteral("text"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(?)"), {QString()}).toString(), QStringLiteral("null"));
}

// The texts of one run share a buffer of the run: each must come back whole and as itself, also
// past the buffer's end, while another statement runs in between, and in a later run of shorter
// texts.
TEST_F(DbTest, TextsOfOneRunComeBackAsTheyWere)
{
    db.execute(QStringLiteral("CREATE TABLE teksty (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT)"));
    const QString lone = QString::fromUtf16(u"x") + QChar(0xD800) + QStringLiteral("y");
    const QList<QStringList> rows = {
        {QStringLiteral("Acme"), QString::fromUtf16(u"Zażółć gęślą jaźń"), QString::fromUtf16(u"€ 100 \U0001F600"),
         QString::fromUtf16(u"ß\u07FF\u0800\uFFFF"), QString(QLatin1String(""))},
        // 1,300 three-byte characters fill the buffer: the texts after them are copied.
        {QString(1300, QChar(0x20AC)), QStringLiteral("po"), QString(900, u'ą'), QString(2000, u'z'), lone},
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
    };
    for (const QStringList &row : rows)
        db.execute(QStringLiteral("INSERT INTO teksty VALUES (?, ?, ?, ?, ?)"), {row[0], row[1], row[2], row[3], row[4]});
    int found = 0;
    for (const QStringList &row : rows) {
        db.forEachRow(QStringLiteral("SELECT a, b, c, d, e, typeof(e) FROM teksty WHERE a = ? AND b = ? AND c = ? AND d = ?"),
                      {row[0], row[1], row[2], row[3]}, [&](const QList<QVariant> &read) {
                          ++found;
                          for (int i = 0; i < 5; ++i)
                              EXPECT_EQ(read.at(i).toString(), QString::fromUtf8(row[i].toUtf8())) << i;
                          EXPECT_EQ(read.at(5).toString(), QStringLiteral("text"));
                          // Another run in between binds texts of its own.
                          EXPECT_EQ(db.scalar(QStringLiteral("SELECT ? || ?"), {QStringLiteral("in"), QStringLiteral("ny")}).toString(),
                                    QStringLiteral("inny"));
                          return true;
                      });
    }
    EXPECT_EQ(found, 3);
}
