#include "db_fixture.h"

#include "platform/db/functions.h"

using namespace kv;
using namespace kv::db;
using kv::test::DbTest;

TEST(ValTest, LeadingNumberOfText)
{
    struct Case {
        QString text;
        QVariant expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("12/03/2024"), qint64(12)},
        {QStringLiteral("  7/24/KOR"), qint64(7)},
        {QStringLiteral("1 2 3"), qint64(123)},
        {QStringLiteral("-15abc"), qint64(-15)},
        {QStringLiteral("2.5e2x"), 250.0},
        {QStringLiteral("3.25"), 3.25},
        {QStringLiteral("abc"), qint64(0)},
        {QString(), qint64(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(val(c.text), c.expected);
    }
}

TEST(PolishOrderTest, LettersSortAsInPolishWithoutRegardToCase)
{
    EXPECT_LT(polishCompare(u"Lucyna", u"Łukasz"), 0);
    EXPECT_LT(polishCompare(u"Łukasz", u"Marek"), 0);
    EXPECT_EQ(polishCompare(u"ŁÓDŹ", u"łódź"), 0);
    EXPECT_LT(polishCompare(u"zebra", u"źrebię"), 0);
    EXPECT_LT(polishCompare(u"źrebię", u"żaba"), 0);
    EXPECT_LT(polishCompare(u"10", u"A"), 0);
    EXPECT_LT(polishCompare(u"Ab", u"Abc"), 0);
}

// Texts sorted by their keys' bytes come in the order the collation gives, every pair of them.
TEST(PolishOrderTest, SortKeysKeepTheOrderOfTheTexts)
{
    const QStringList texts = {"", "a", "A", "ab", "Ab", "abc", "Lucyna", "Łukasz", "łukasz", "Marek", "zebra", "źrebię",
                               "żaba", "Zz", "10", "2", "-", " ", "Café", "Cafe", "Cafè", "Caff", "Ωmega", "ωmega", "日本",
                               QString::fromUcs4(U"\U0001F600", 1), "a\u00a0b", "a b", "Przedsiębiorstwo 7", "Przedsiebiorstwo 7"};
    const auto key = [](const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        QByteArray k;
        appendPolishSortKey(utf8.constData(), utf8.size(), k);
        return k;
    };
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            const QByteArray ka = key(a), kb = key(b);
            const int byKey = ka < kb ? -1 : kb < ka ? 1 : 0;
            const int collated = polishCompare(a, b);
            EXPECT_EQ(byKey, collated < 0 ? -1 : collated > 0 ? 1 : 0) << a.toStdString() << " / " << b.toStdString();
        }
    }
}

// The names from a prefix up to the prefix and the last character of all, in the Polish order,
// against the names that LIKE finds with the prefix: the same where the range is said to hold
// only the prefix's names; more where a foreign accent shares its place with another.
TEST(PolishOrderTest, RangeOfAPrefixHoldsItsNamesAlone)
{
    QStringList names;
    for (const char *n : {"Łąka", "ŁĄKA MAŁA", "Laka", "Lubin", "Café", "Cafè", "CAFE", "Zürich", "Zûrich", "100% rabatu",
                          "100 zł", "Żuraw", "Zuraw"})
        names << QString::fromUtf8(n);
    const struct {
        const char *prefix;
        bool alone;
    } cases[] = {
        {"łą", true}, {"L", true}, {"caf", true}, {"100%", true}, {"ż", true}, {"Café", false}, {"ZÜ", false},
    };
    const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefix);
        const QString prefix = QString::fromUtf8(c.prefix);
        QString pattern = prefix;
        pattern.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
        QStringList inRange, liked;
        for (const QString &n : names) {
            if (polishCompare(n, prefix) >= 0 && polishCompare(n, QString(prefix + last)) < 0)
                inRange << n;
            if (likeMatch(QString(pattern + u'%'), n, u'!'))
                liked << n;
        }
        EXPECT_EQ(polishRangeHoldsOnlyPrefix(prefix), c.alone);
        EXPECT_FALSE(liked.isEmpty());
        if (c.alone)
            EXPECT_EQ(inRange, liked);
        else
            EXPECT_GT(inRange.size(), liked.size());
    }
}

TEST_F(DbTest, SqlUsesPolishCollationLikeAndVal)
{
    for (const char *name : {"Marek", "Łukasz", "Lucyna", "Ewa", "ćma"})
        addPerson(QString::fromUtf8(name));
    QStringList order;
    Recordset rs = db.openRecordset(QStringLiteral("SELECT Nazwa FROM osoby ORDER BY Nazwa"));
    for (; !rs.eof(); rs.moveNext())
        order << rs.field(0).toString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("ćma"), QStringLiteral("Ewa"), QStringLiteral("Lucyna"), QStringLiteral("Łukasz"),
                                  QStringLiteral("Marek")}));

    addPerson(QStringLiteral("Klient"), QStringLiteral("ŁÓDŹ Sp. z o.o."));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nazwa FROM osoby WHERE Miasto LIKE ?"), {QStringLiteral("łódź%")}).toString(),
              QStringLiteral("Klient"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nazwa FROM osoby WHERE Nazwa = ?"), {QStringLiteral("ŁUKASZ")}).toString(),
              QStringLiteral("Łukasz"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT val('12/03/2024')")).toLongLong(), 12);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT digits('PL 725-123.45/67 ż')")).toString(), QStringLiteral("7251234567"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT digits(NULL)")).isNull());
    // Codes shown by their names, in the Polish order; an unknown code is left out.
    db.execute(QStringLiteral("CREATE TABLE dzialy (Ind INTEGER PRIMARY KEY, Nazwa TEXT)"));
    db.execute(QStringLiteral("INSERT INTO dzialy VALUES (3, 'Łączność'), (13, 'Archiwum'), (4, 'Zarząd')"));
    const auto names = [this](const QString &codes) {
        return db.scalar(QStringLiteral("SELECT names_of(?, 'dzialy', 'Ind', 'Nazwa')"), {codes});
    };
    EXPECT_EQ(names(QStringLiteral("3;13;99;4;")).toString(), QStringLiteral("Archiwum, Łączność, Zarząd"));
    EXPECT_EQ(names(QString()).toString(), QString());
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT names_of(NULL, 'dzialy', 'Ind', 'Nazwa')")).isNull());
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT names_of('1;', 'dzialy; DROP', 'Ind', 'Nazwa')")), Error);
}

// One statement reads many rows: each shows its own codes' names, repeated lists as well, and a
// name changed between two runs of the same statement shows at once.
TEST_F(DbTest, NamesOfCodesAreRightOnEveryRowOfAStatementAndAfterARename)
{
    db.execute(QStringLiteral("CREATE TABLE dzialy (Ind INTEGER PRIMARY KEY, Nazwa TEXT)"));
    db.execute(QStringLiteral("INSERT INTO dzialy VALUES (3, 'Łączność'), (13, 'Archiwum'), (4, 'Zarząd')"));
    db.execute(QStringLiteral("CREATE TABLE pisma (Ind INTEGER PRIMARY KEY, Kopie TEXT)"));
    const QStringList codes = {QStringLiteral("3;13;"), QString(), QStringLiteral("4;"), QStringLiteral("3;13;"),
                               QStringLiteral(""), QStringLiteral("99;"), QStringLiteral("4;"), QStringLiteral(" 13 ; 4;")};
    for (const QString &c : codes)
        db.execute(QStringLiteral("INSERT INTO pisma (Kopie) VALUES (?)"), {c.isNull() ? QVariant() : QVariant(c)});
    const auto shown = [this] {
        QStringList out;
        db.forEachRow(QStringLiteral("SELECT names_of(Kopie, 'dzialy', 'Ind', 'Nazwa') FROM pisma ORDER BY Ind"), {},
                      [&out](const QVariantList &row) {
                          out << (row.at(0).isNull() ? QStringLiteral("<null>") : row.at(0).toString());
                          return true;
                      });
        return out;
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Archiwum, Łączność"), QStringLiteral("<null>"), QStringLiteral("Zarząd"),
                                    QStringLiteral("Archiwum, Łączność"), QString(), QString(), QStringLiteral("Zarząd"),
                                    QStringLiteral("Archiwum, Zarząd")}));
    db.execute(QStringLiteral("UPDATE dzialy SET Nazwa = 'Biuro' WHERE Ind = 13"));
    EXPECT_EQ(shown().at(0), QStringLiteral("Biuro, Łączność"));
    EXPECT_EQ(shown().at(7), QStringLiteral("Biuro, Zarząd"));
}

// Each case through the function and through SQL: with the pattern bound once for many rows (it is
// kept between rows), and with a pattern of its own on every row of one statement.
TEST_F(DbTest, LikeFoldsCaseAndHonoursWildcardsAndEscapeInSqlAsInTheFunction)
{
    struct Case {
        QString pattern;
        QByteArray text;  // UTF-8, or bytes that are not
        bool match;
    };
    const QList<Case> cases = {
        {QStringLiteral("%łódź%"), "Oddział ŁÓDŹ Sp. z o.o.", true},
        {QStringLiteral("Ż_BA"), "żaba", true},
        {QStringLiteral("ż_ba"), "zaba", false},
        {QStringLiteral("100!%%"), "100% rabatu", true},
        {QStringLiteral("100!%%"), "1000 zł", false},
        {QStringLiteral("%a%b%"), "xxAyyB", true},
        {QStringLiteral("a%"), "", false},
        {QStringLiteral("%ß"), "STRASSE", false},
        {QStringLiteral("a_c"), "a\xF0\x9F\x98\x80" "c", true},  // one sign beyond the 16-bit range
        {QStringLiteral("a_c"), "a\xC3" "c", true},                // a lone lead byte reads as one sign
        {QStringLiteral("a__c"), "a\xE0\x80\x80" "c", false},    // an overlong form reads as three signs
        {QStringLiteral("a___c"), "a\xE0\x80\x80" "c", true},
    };
    db.execute(QStringLiteral("CREATE TABLE t (n INTEGER, p TEXT, x TEXT)"));
    for (qsizetype i = 0; i < cases.size(); ++i)
        db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, CAST(? AS TEXT))"), {qint64(i), cases.at(i).pattern, cases.at(i).text});
    QList<bool> eachRow;
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT x LIKE p ESCAPE '!' FROM t ORDER BY n")); !rs.eof(); rs.moveNext())
        eachRow << rs.field(0).toBool();
    ASSERT_EQ(eachRow.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        SCOPED_TRACE(QString(c.pattern + u'|' + QString::fromUtf8(c.text)).toStdString());
        EXPECT_EQ(likeMatch(c.pattern, QString::fromUtf8(c.text), u'!'), c.match);
        EXPECT_EQ(eachRow.at(i), c.match);
        // Bound once and tested against every row: only this row, and the rows of equal text.
        QList<qint64> matched;
        for (Recordset rs = db.openRecordset(QStringLiteral("SELECT n FROM t WHERE x LIKE ? ESCAPE '!' ORDER BY n"), {c.pattern});
             !rs.eof(); rs.moveNext())
            matched << rs.field(0).toLongLong();
        EXPECT_EQ(matched.contains(i), c.match);
        for (const qint64 n : std::as_const(matched))
            EXPECT_TRUE(likeMatch(c.pattern, QString::fromUtf8(cases.at(n).text), u'!')) << n;
    }
    // An escape of a letter beyond ASCII, and one of two letters.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT 'a%' LIKE 'aż%' ESCAPE 'ż'")).toBool());
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT 'ab' LIKE 'aż%' ESCAPE 'ż'")).toBool());
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'ab'")), Error);
}
