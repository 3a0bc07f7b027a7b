#include "dbfixture.h"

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

TEST(LikeTest, WildcardsFoldCaseAndEscape)
{
    struct Case {
        QString pattern;
        QString text;
        bool match;
    };
    const QList<Case> cases = {
        {QStringLiteral("%łódź%"), QStringLiteral("Oddział ŁÓDŹ Sp. z o.o."), true},
        {QStringLiteral("Ż_BA"), QStringLiteral("żaba"), true},
        {QStringLiteral("ż_ba"), QStringLiteral("zaba"), false},
        {QStringLiteral("100!%%"), QStringLiteral("100% rabatu"), true},
        {QStringLiteral("100!%%"), QStringLiteral("1000 zł"), false},
        {QStringLiteral("%a%b%"), QStringLiteral("xxAyyB"), true},
        {QStringLiteral("a%"), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.pattern + u'|' + c.text).toStdString());
        EXPECT_EQ(likeMatch(c.pattern, c.text, u'!'), c.match);
    }
}
