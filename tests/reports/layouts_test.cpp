/*
 * Checks the report layouts that RepCreateDesigner builds by name: the fields, objects and
 * sections they declare, the template names that lead to them, and what their handlers put on the
 * page. LayoutsTest supplies a new company database per test. A test creates a layout with
 * services, which carries the database and a lookup for report parameters, sets members such as
 * the frame width, feeds records through bind and reads the printed items back by object name.
 */
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/report/error.h"
#include "reports/designer.h"
#include "reports/handlers.h"
#include "reports/layouts.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <optional>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::report;
using namespace kv::reports;

namespace {

// Both ends are included: range("Section", 6, 10) gives five names.
QStringList range(const QString &prefix, int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

class LayoutsTest : public ::testing::Test {
protected:
    LayoutsTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
    }

    LayoutServices services(QHash<int, QVariant> params = {})
    {
        // params is captured by copy, so the lookup outlives the caller's hash; a position not
        // given yields a null value. The layout gets just a pointer to db, so it must not outlive
        // the fixture.
        return {&db, [params](int position) { return params.value(position); }};
    }

    // Binds rows to the layout: each row names the values of some declared fields, the others
    // are Null.
    void bind(Report &report, const QList<QHash<QString, QVariant>> &rows)
    {
        // Builds one SELECT of placeholders per row and joins them with UNION ALL: two rows for
        // three fields give SELECT ?, ?, ? twice and six parameters in the same order. No table is
        // touched. rows must hold at least one row, or the statement is empty.
        QStringList selects;
        db::Params params;
        for (const auto &row : rows) {
            QStringList columns;
            for (const FieldDef &f : report.fields()) {
                if (f.optional)
                    continue;
                // A name missing from the row gives a null value, so a misspelt field name in a
                // test is bound as Null without any complaint.
                columns.append(QStringLiteral("?"));
                params.append(row.value(f.name));
            }
            selects.append(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
        }
        // The columns carry no field names, so their order, that of fields(), is what ties them to
        // the layout.
        db::Recordset rs = db.openRecordset(selects.join(QStringLiteral(" UNION ALL ")), params);
        report.SetDataSource(rs);
    }

    // Every item of that name, page after page.
    static QList<PageItem> items(Report &report, const QString &name)
    {
        QList<PageItem> out;
        const Document &doc = report.document();
        for (int page = 0; page < doc.pageCount(); ++page)
            for (const PageItem &i : doc.page(page).items)
                if (i.name == name)
                    out.append(i);
        return out;
    }

    static QStringList texts(Report &report, const QString &name)
    {
        QStringList out;
        for (const PageItem &i : items(report, name))
            out.append(i.text);
        return out;
    }

    static std::optional<PageItem> item(Report &report, const QString &name)
    {
        const QList<PageItem> found = items(report, name);
        return found.isEmpty() ? std::nullopt : std::optional<PageItem>(found.first());
    }

    test::TempDir dir;
    db::Database db;
};

TEST_F(LayoutsTest, EveryLayoutDeclaresItsFieldsAndObjects)
{
    const QStringList kor = range(QStringLiteral("rapKVKOR"), 1, 18);
    // Numbers 5, 6 and 12 are not in use; TemplatesShareLayouts checks that asking for rapZADOK5
    // gives no layout.
    const QStringList zadok{"rapZADOK1", "rapZADOK2", "rapZADOK3", "rapZADOK4", "rapZADOK7", "rapZADOK8",
                            "rapZADOK9", "rapZADOK10", "rapZADOK11", "rapZADOK13", "rapZADOK14", "rapZADOK15"};
    const QStringList zakon = range(QStringLiteral("rapZAKON"), 1, 4);
    // Layouts fed by the same columns: the number of fields and the names at both ends are
    // compared, not the fields in between.
    struct Family {
        QStringList layouts;
        int fields;
        const char *first;
        const char *last;
    };
    const Family families[] = {
        {kor, 28, "Indrko", "Orgikop"},
        {zadok, 34, "Indrza", "Wskzam"},
        {zakon, 31, "Indrza", "Indwal"},
        // The other-documents list delivers 20 columns to all three.
        {range(QStringLiteral("rapKVUPO"), 1, 3), 20, "Indrup", "Edycja"},
        {{"rapKVUPD1"}, 15, "Indrup", "Tresc"},
        {{"rapKVTER1", "rapKVTER2"}, 11, "Indrte", "Wskzam"},
        {{"rapPRTED1", "rapPRTER1"}, 9, "rejestr", "Nd"},
        {range(QStringLiteral("rapSWKON"), 1, 4), 18, "indkon", "Rachunek"},
        {range(QStringLiteral("rapSWPKO"), 1, 3), 16, "Indpko", "Uwagi"},
        {{"rapWIKON1"}, 23, "indkon", "swpko.Email"},
        {{"rapKOKON1"}, 24, "indkon", "Dotyczy"},
    };

    // Objects by layout, as the style, finishing, envelope steps and the handlers address them.
    QHash<QString, QStringList> objects;
    const QStringList style{"picLogo", "rapPakiet", "nagRap1", "nagRap2", "nagRap3", "nagRap4", "nagRap5",
                            "nagRap6", "rapFiltr", "rapIdent", "boxNaglowek"};
    // Appends to what a layout already has, so one may be named in several calls: rapKVKOR3 gets
    // ptyRejestr first and the sums later.
    auto add = [&](const QStringList &layouts, const QStringList &names) {
        for (const QString &l : layouts)
            objects[l] += names;
    };
    add(QStringList(zadok) + zakon + QStringList{"rapKVTER1", "rapKVTER2", "rapKVKOR3", "rapKVKOR4", "rapKVKOR7", "rapKVKOR9",
                                                  "rapKVKOR10", "rapKVKOR11", "rapKVKOR12", "rapKVKOR15"},
        {"ptyRejestr"});
    add({"rapKVKOR1", "rapKVKOR2", "rapKVKOR5", "rapKVKOR6", "rapKVKOR8", "rapKVKOR13", "rapKVKOR14", "rapKVKOR16",
         "rapKVKOR18", "rapKVUPO1", "rapKVUPO2", "rapKVUPO3"},
        {"ptyRejestr", "kolPrzekazano"});
    // Twelve names, 2 sums by 3 letters (none, P, R) by 2 numbers, from sumWartosc1 to
    // sumOplataR2.
    QStringList sums;
    for (const char *s : {"sumWartosc", "sumOplata"})
        for (const char *k : {"", "P", "R"})
            for (const char *n : {"1", "2"})
                sums.append(QString::fromLatin1(s) + QString::fromLatin1(k) + QString::fromLatin1(n));
    add({"rapKVKOR3", "rapKVKOR9", "rapKVKOR15"}, sums);
    add({"rapPRTED1"}, {"ptyRejestr", "kolPn"});
    add({"rapPRTER1"}, {"ptyRejestr", "kolPn", "kolWt", "kolSr", "kolCz", "kolPt", "kolSo", "kolNd"});
    add({"rapKOKON1"}, {"Box1", "adrAdres", "nagDotyczy", "txtRodzaj", "txtSygnatura"});
    add({"rapZADOK14"}, {"fldIndkon", "txtKonNumIde", "txtKonAdres", "txtKonBank", "txtKonRachunek"});
    add({"rapZADOK13"}, {"txtZalaczniki"});
    // Sections that follow Section1 to Section5, in the order expected. Numbers may skip, as in
    // rapZAKON2, which goes from 5 to 8.
    const QHash<QString, QStringList> extraSections{
        {"rapKVKOR3", {"Section6"}},  {"rapKVKOR9", {"Section6"}},  {"rapKVKOR10", {"Section6"}}, {"rapKVKOR11", {"Section6"}},
        {"rapKVKOR12", {"Section6"}}, {"rapKVKOR13", {"Section6"}}, {"rapKVKOR15", {"Section6"}}, {"rapZAKON1", {"Section6", "Section7"}},
        {"rapZAKON2", {"Section8", "Section9"}}, {"rapZAKON3", {"Section8", "Section9"}}, {"rapZAKON4", {"Section8", "Section9"}},
        {"rapSWKON3", {"Section6"}},  {"rapSWKON4", {"Section6"}},  {"rapSWPKO2", {"Section6"}},
        {"rapWIKON1", range(QStringLiteral("Section"), 6, 10)},
    };

    int layouts = 0;
    for (const Family &family : families) {
        for (const QString &name : family.layouts) {
            SCOPED_TRACE(name.toStdString());
            ++layouts;
            std::unique_ptr<ReportLayout> layout = RepCreateDesigner(name, services());
            ASSERT_TRUE(layout);
            EXPECT_EQ(layout->name(), name);
            ASSERT_EQ(layout->fields().size(), family.fields);
            EXPECT_EQ(layout->fields().first().name, QString::fromLatin1(family.first));
            EXPECT_EQ(layout->fields().last().name, QString::fromLatin1(family.last));
            for (const QString &object : style + objects.value(name))
                EXPECT_TRUE(layout->hasObject(object)) << object.toStdString();
            QStringList sectionNames;
            for (const Section &s : layout->Sections())
                sectionNames.append(s.Name);
            EXPECT_EQ(sectionNames, range(QStringLiteral("Section"), 1, 5) + extraSections.value(name));
            // One record of Nulls lays out.
            bind(*layout, {{}});
            EXPECT_GE(layout->pageCount(), 1);
        }
    }
    // The families above add up to 18 + 12 + 4 + 3 + 1 + 2 + 2 + 4 + 3 + 1 + 1. A new layout must
    // be entered in a family and both counts raised.
    EXPECT_EQ(layouts, 51);
    EXPECT_EQ(layoutNames().size(), 51);

    // The field types that the queries must deliver.
    auto kvkor = RepCreateDesigner(QStringLiteral("rapKVKOR1"), services());
    // Count, first and last name, as compared above, would miss two fields changing places in the
    // middle, so some are fixed by index, counted from 0.
    EXPECT_EQ(kvkor->fields().at(19).name, QStringLiteral("Wartosc"));
    EXPECT_EQ(kvkor->fields().at(19).type, FieldType::Currency);
    EXPECT_EQ(kvkor->fields().at(16).type, FieldType::YesNo);
    EXPECT_EQ(kvkor->fields().at(12).size, 20);
    // The envelope step replaces the address formula, formula field 2.
    auto envelope = RepCreateDesigner(QStringLiteral("rapKOKON1"), services());
    // Formula field 2 must keep its number, or the replacement would hit another formula. The new
    // text joins its two parts with a carriage return and a line feed; here it just has to be
    // accepted, nothing is printed with it.
    EXPECT_TRUE(envelope->formulaText(2).contains(QStringLiteral("{dao.Miejscowosc}")));
    EXPECT_NO_THROW(envelope->setFormulaText(2, QStringLiteral("'W.P.' + Chr(13) + Chr(10) + {dao.swkon.Nazwa}")));
    auto upo = RepCreateDesigner(QStringLiteral("rapKVUPO1"), services());
    EXPECT_EQ(upo->fields().at(14).name, QStringLiteral("ZatwMer"));
    EXPECT_EQ(upo->fields().at(15).name, QStringLiteral("ZatwZap"));
}

TEST_F(LayoutsTest, TemplatesShareLayouts)
{
    // Report templates borrow the layouts of the lists: rapRPKOR7 uses rapKVKOR7 and rapRPZAK14
    // uses rapZADOK14. Names must match exactly: other letter case, a leading zero or a number not
    // in use gives an empty layout name.
    const struct {
        const char *templateName;
        const char *layout;
    } cases[] = {
        {"rapKVDOK1", "rapKOKON1"}, {"rapKOKON1", "rapKOKON1"}, {"rapKOPKO1", "rapKOKON1"}, {"rapRPKOR7", "rapKVKOR7"},
        {"rapKVKOR7", "rapKVKOR7"}, {"rapRPKOR18", "rapKVKOR18"}, {"rapWIKON2", "rapWIKON1"}, {"rapRPZAK14", "rapZADOK14"},
        {"rapRPUPO2", "rapKVUPO2"}, {"rapRPTER2", "rapKVTER2"}, {"rapPRTER1", "rapPRTER1"}, {"rapSWPKO3", "rapSWPKO3"},
        {"rapZADOK5", ""},          {"rapRPZAK12", ""},         {"rapkvkor1", ""},          {"rapKVKOR19", ""},
        {"rapRPZAKON1", ""},        {"rapKVKOR01", ""},         {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateName);
        EXPECT_EQ(RepLayoutName(QString::fromLatin1(c.templateName)), QString::fromLatin1(c.layout));
        EXPECT_EQ(bool(RepCreateDesigner(QString::fromLatin1(c.templateName), services())), *c.layout != 0);
    }

    // Every request starts from the layout as designed.
    auto first = RepCreateDesigner(QStringLiteral("rapKVKOR3"), services());
    first->object(QStringLiteral("sumWartosc1")).Suppress = true;
    auto second = RepCreateDesigner(QStringLiteral("rapKVKOR3"), services());
    EXPECT_FALSE(second->object(QStringLiteral("sumWartosc1")).Suppress);
}

TEST_F(LayoutsTest, AttachmentList)
{
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf"})
        db.execute(QStringLiteral("INSERT INTO dblnk (tablica, rejestr, Numer, nazwa) VALUES ('ZADOK', 7, 'FV 1''2', ?)"),
                   {QString::fromLatin1(name)});
    // Same register 7 but another table name: its file must not turn up under FV 2.
    db.execute(QStringLiteral("INSERT INTO dblnk (tablica, rejestr, Numer, nazwa) VALUES ('KVKOR', 7, 'FV 2', 'x.pdf')"));
    EXPECT_EQ(ListaZalacznikow(db, 7, QStringLiteral("FV 1'2")), QStringLiteral("a.pdf, b.pdf, c.pdf"));
    EXPECT_EQ(ListaZalacznikow(db, 7, QStringLiteral("FV 2")), QString());
    EXPECT_EQ(ListaZalacznikow(db, 8, QStringLiteral("FV 1'2")), QString());

    auto layout = RepCreateDesigner(QStringLiteral("rapZADOK13"), services());
    // The text is made for each record from its Indrza and Numer; the second has no attachments
    // and must print empty text, not the list of the one before.
    bind(*layout, {{{"Indrza", 7}, {"Numer", "FV 1'2"}}, {{"Indrza", 7}, {"Numer", "FV 2"}}});
    EXPECT_EQ(texts(*layout, QStringLiteral("txtZalaczniki")), (QStringList{"a.pdf, b.pdf, c.pdf", ""}));
}

TEST_F(LayoutsTest, TransferFormsStartFromEmptyTexts)
{
    db.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    const QString insert = QStringLiteral(
        "INSERT INTO swkon (indkon, Indgko, nazwa, NumIde, Kod, Miejscowosc, Ulica, Nrdomu, Bank, RachLk, RachBank, "
        "Rachunek, Indoso, Datazap) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', '2026-01-01 00:00:00')");
    db.execute(insert, {1, "Alfa", "526-00-00-000", "00-950", "Warszawa", "Polna", "1", "Bank Alfa", "PL", "10201010",
                        "0000 1111"});
    // Beta has a row with Nulls in its address and bank columns, unlike the third record's 99, a
    // number with no row at all.
    db.execute(insert, {2, "Beta", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant()});

    auto layout = RepCreateDesigner(QStringLiteral("rapZADOK14"), services());
    bind(*layout, {{{"Indkon", 1}}, {{"Indkon", 2}}, {{"Indkon", 99}}});
    // After Alfa, the empty texts show that nothing is carried over from the record before.
    EXPECT_EQ(texts(*layout, QStringLiteral("txtKonBank")), (QStringList{"Bank Alfa", "", ""}));
    EXPECT_EQ(texts(*layout, QStringLiteral("txtKonNumIde")), (QStringList{"526-00-00-000", "", ""}));
    // The address is Kod, Miejscowosc, Ulica and Nrdomu joined by spaces. For Beta four empty
    // parts leave the three spaces; for 99 nothing is joined and the text stays empty.
    EXPECT_EQ(texts(*layout, QStringLiteral("txtKonAdres")), (QStringList{"00-950 Warszawa Polna 1", "   ", ""}));
    EXPECT_EQ(texts(*layout, QStringLiteral("txtKonRachunek")), (QStringList{"PL 10201010 0000 1111", "", ""}));
}

TEST_F(LayoutsTest, EnvelopeFrameAndSignature)
{
    struct Case {
        const char *format;
        const char *signature;    // report parameter 9
        const char *sygoplaty;    // stored parameter; nullptr when missing
        double width;             // of adrAdres as printed
        const char *printed;      // the signature shown; nullptr when none
    };
    const double designed = RepCreateDesigner(QStringLiteral("rapKOKON1"), services())->object(QStringLiteral("adrAdres")).Width;
    // Format plikini takes the frame width set below, DL keeps the designed one. The signature
    // needs both parameter 9 as T and a stored text that is not empty.
    const Case cases[] = {
        {"plikini", "N", nullptr, 4000, nullptr},
        {"DL", "N", nullptr, designed, nullptr},
        {"DL", "T", nullptr, designed, nullptr},
        {"DL", "T", "", designed, nullptr},
        {"DL", "T", "Opłata pobrana", designed, "Opłata pobrana"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + c.signature);
        // The cases share one database, and asking for a missing SYGOPLATY adds a row, so each
        // case starts by removing it.
        db.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar = 'SYGOPLATY'"));
        if (c.sygoplaty)
            db.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('SYGOPLATY', ?)"), {QString::fromUtf8(c.sygoplaty)});
        auto layout = RepCreateDesigner(QStringLiteral("rapKOKON1"),
                                        services({{2, QString::fromLatin1(c.format)}, {9, QString::fromLatin1(c.signature)}}));
        layout->setRamkaSzer(4000);  // a frame width from the label file, no height
        bind(*layout, {{{"swkon.Nazwa", "Alfa"}, {"Kod", "00-950"}, {"Miejscowosc", "Warszawa"}}, {{"swkon.Nazwa", "Beta"}}});
        const std::optional<PageItem> address = item(*layout, QStringLiteral("adrAdres"));
        ASSERT_TRUE(address);
        EXPECT_DOUBLE_EQ(address->rect.width(), c.width);
        // The blank middle line comes from address fields that the row leaves Null; the line
        // breaks around it stay.
        EXPECT_EQ(address->text, QStringLiteral("Alfa\n\n00-950 Warszawa"));
        EXPECT_EQ(layout->pageCount(), 2);  // one envelope a page
        const std::optional<PageItem> signature = item(*layout, QStringLiteral("txtSygnatura"));
        if (c.printed) {
            ASSERT_TRUE(signature);
            EXPECT_EQ(signature->text, QString::fromUtf8(c.printed));
        } else {
            EXPECT_FALSE(signature);
        }
        // Asked for, a missing parameter is added with an empty value; not asked for, not read.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar = 'SYGOPLATY'")).toInt(),
                  c.sygoplaty || QByteArray(c.signature) == "T" ? 1 : 0);
    }
}

TEST_F(LayoutsTest, LogoAndFrameMembers)
{
    auto layout = RepCreateDesigner(QStringLiteral("rapKVKOR1"), services());
    bind(*layout, {{}});
    EXPECT_EQ(item(*layout, QStringLiteral("picLogo"))->picture.size(), QSize(1, 1));  // no logo: as designed
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    layout->Logo = logo;
    // The check above has already laid out the pages, so they have to be dropped before the new
    // logo can show.
    layout->invalidate();
    EXPECT_EQ(item(*layout, QStringLiteral("picLogo"))->picture, logo);

    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Large values stop at 32767,
    // the top of a signed 16-bit integer, so 1e6 does not overflow.
    const struct {
        double value;
        int rounded;
    } frames[] = {{2.5, 2}, {3.5, 4}, {1440.4, 1440}, {-0.5, 0}, {1e6, 32767}};
    for (const auto &f : frames) {
        layout->setRamkaSzer(f.value);
        EXPECT_EQ(layout->RamkaSzer(), f.rounded) << f.value;
    }
    EXPECT_EQ(layout->RamkaWys(), 0);
}

}  // namespace
