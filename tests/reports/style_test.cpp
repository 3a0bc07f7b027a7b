/*
 * Checks how a report layout is changed before printing. A layout is built by template name, then
 * RepSetStyle applies margins, company lines, logo and element fonts, or RepFinishReport sets
 * texts, sections and envelope geometry from the report's parameters. Both work on the layout in
 * place, so the tests build a new one for each case and read positions, texts and Suppress flags
 * from it. EnvelopeTest extends StyleTest with a full parameter list and a helper that builds and
 * finishes an envelope in one call.
 */
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/settings/registry.h"
#include "reports/designer.h"
#include "reports/finishing.h"
#include "reports/report_layout.h"
#include "reports/report_style.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <QDate>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::reports;

namespace {

// Supplies what the style code asks for from outside: a database, a registry with printer margins,
// a logo file and a list that collects reported errors.
class StyleTest : public ::testing::Test {
protected:
    StyleTest() : registry(dir.file(QStringLiteral("registry.json")))
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        logoFile = dir.file(QStringLiteral("logo.png"));
        // A real picture on disk, since the style code is given a path. A new QImage holds
        // undefined pixels until fill().
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(logoFile);
    }

    // Returns an unstyled layout on each call. Parameters are looked up through the lambda, so the
    // layout sees what `params` holds when it asks.
    std::unique_ptr<ReportLayout> layout(const char *name)
    {
        return RepCreateDesigner(QString::fromUtf8(name), {&db, [this](int position) { return params.value(position); }});
    }

    // The callbacks capture the fixture, so a context must not outlive it. An empty logo path
    // stands for no logo, and errors are gathered for the tests to check that none came.
    StyleContext context(bool withLogo = true)
    {
        StyleContext c;
        c.printer = QStringLiteral("Biuro");
        c.programLine = QStringLiteral("Welkar Korvelin");
        c.logoPath = [this, withLogo] { return withLogo ? logoFile : QString(); };
        c.errorShow = [this](const QString &p) { errors.append(p); };
        return c;
    }

    // Saves for "Biuro", the printer named by context(); under another name RepSetStyle would not
    // find them. Sizes are in millimetres.
    void margins(const char *paper, qint16 standard, qint16 top, qint16 bottom, qint16 left)
    {
        core::RegPrintKeySave(QStringLiteral("Biuro"), QString::fromUtf8(paper), {standard, top, bottom, left});
    }

    // dir comes first because the registry, database and logo files are made in it; registry
    // precedes the override that refers to it.
    test::TempDir dir;
    db::Database db;
    settings::Registry registry;
    core::RegistryOverride useRegistry{registry};
    QString logoFile;
    ReportParams params;
    QStringList errors;
    const QStringList company{QStringLiteral("Firma"), QStringLiteral("ul. Długa 1"), QStringLiteral("tel. 1")};
};

TEST_F(StyleTest, MarginsComeFromThePrinterAndThePaper)
{
    ReportStyle style;
    // This flag concerns the style. The printer margins have a flag of their own, the first value
    // passed to margins(), and the two are independent.
    style.Standard = QStringLiteral("1");
    margins("A4", 0, 15, 15, 20);
    auto r = layout("rapKVKOR1");
    RepSetStyle(*r, style, company, {}, {}, QStringLiteral("A4"), {}, false, context());
    // Margins turn into twips at 56.7 per millimetre: 20 gives 1134 and 15 gives 850.5. The right
    // margin is what the left one leaves of 25 mm: 25 - 20 = 5, or 283.5.
    EXPECT_DOUBLE_EQ(r->LeftMargin(), 1134);
    EXPECT_DOUBLE_EQ(r->RightMargin(), 283.5);
    EXPECT_DOUBLE_EQ(r->TopMargin(), 850.5);
    EXPECT_DOUBLE_EQ(r->BottomMargin(), 850.5);
    EXPECT_EQ(r->PaperOrientation(), report::Orientation::Portrait);

    // The edge of that rule: 25 leaves exactly nothing, and 30 would give -5 but stays at 0.
    for (qint16 left : {qint16(25), qint16(30)}) {
        margins("A4", 0, 15, 15, left);
        r = layout("rapKVKOR1");
        RepSetStyle(*r, style, company, {}, {}, QStringLiteral("A4"), {}, false, context());
        EXPECT_DOUBLE_EQ(r->RightMargin(), 0) << left;
    }

    // A landscape template reads its own key; the standard flag keeps the layout's margins.
    margins("A4<->", 0, 10, 10, 10);
    r = layout("rapKVKOR7");
    RepSetStyle(*r, style, company, {}, {}, QStringLiteral("A4<->"), {}, false, context());
    EXPECT_EQ(r->PaperOrientation(), report::Orientation::Landscape);
    // 10 mm at 56.7 twips, from the "A4<->" key and not from the "A4" one, whose left margin is 30
    // by now.
    EXPECT_DOUBLE_EQ(r->LeftMargin(), 567);
    margins("A4", 1, 15, 15, 20);
    r = layout("rapKVKOR1");
    // Read before RepSetStyle, which changes the layout in place. With flag 1 the saved 20 mm must
    // have no effect.
    const double designed = r->LeftMargin();
    RepSetStyle(*r, style, company, {}, {}, QStringLiteral("A4"), {}, false, context());
    EXPECT_DOUBLE_EQ(r->LeftMargin(), designed);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(StyleTest, CompanyLinesLogoAndElementsFollowTheStyle)
{
    ReportStyle standard;
    standard.Standard = QStringLiteral("1");
    // Without company lines the company header goes; the title and the column captions below it
    // move up and still head every page. The envelope's Section2 holds nothing else and goes whole.
    auto r = layout("rapKVKOR1");
    // Kept as a number, because the object itself is moved by the next call.
    const double titleTop = r->object(QStringLiteral("tytRaport")).Top;
    RepSetStyle(*r, standard, {QString(), QString(), QString()}, {}, {}, QStringLiteral("A4"), {}, false, context());
    EXPECT_FALSE(r->section(QStringLiteral("Section2")).Suppress);
    for (const char *name : {"boxNaglowek", "picLogo", "nagRap1", "nagRap3", "rapPakiet", "rapIdent"})
        EXPECT_TRUE(r->object(QString::fromLatin1(name)).Suppress) << name;
    for (const char *name : {"tytRaport", "rapFiltr", "kolPrzekazano"})
        EXPECT_FALSE(r->object(QString::fromLatin1(name)).Suppress) << name;
    EXPECT_LT(r->object(QStringLiteral("tytRaport")).Top, titleTop);
    // Moving up must not push the title above the top of its section.
    EXPECT_GE(r->object(QStringLiteral("tytRaport")).Top, 0);
    r = layout("rapKOKON1");
    RepSetStyle(*r, standard, {QString(), QString(), QString()}, {}, {}, QStringLiteral("A4"), {}, false, context());
    EXPECT_TRUE(r->section(QStringLiteral("Section2")).Suppress);
    r = layout("rapKVKOR1");
    // One filled line out of three is enough to keep the header. The texts that follow are the
    // filter, the comments, the paper and the identifier.
    RepSetStyle(*r, standard, {QString(), QString(), QStringLiteral("tel.")}, QStringLiteral("Od daty >= 01.01.2024"),
                QStringLiteral("kolumny"), QStringLiteral("A4"), QStringLiteral("KOR-1"), false, context());
    EXPECT_FALSE(r->section(QStringLiteral("Section2")).Suppress);
    EXPECT_EQ(r->object(QStringLiteral("rapFiltr")).text, QStringLiteral("Od daty >= 01.01.2024"));
    EXPECT_EQ(r->object(QStringLiteral("rapIdent")).text, QStringLiteral("KOR-1"));
    EXPECT_EQ(r->ReportComments, QStringLiteral("kolumny"));
    EXPECT_TRUE(r->Logo.has_value());

    ReportStyle own;
    // Fills the record with the stored defaults first, so the fields not set below have usable
    // values.
    RepStyleRead(db, own);
    own.Standard = QStringLiteral("0");
    own.LogoMiejsce = QStringLiteral("Prawy");
    own.EleNaglowek = QStringLiteral("1,0,1,1");
    own.LinieStyl = 0;
    r = layout("rapKVKOR1");
    const quint32 designedColour = r->object(QStringLiteral("nagRap1")).TextColor;
    RepSetStyle(*r, own, company, {}, {}, QStringLiteral("A4"), {}, false, context());
    // These references point into the current layout. They dangle once `r` is given another one
    // further down, so they must not be used after that.
    const report::ReportObject &pakiet = r->object(QStringLiteral("rapPakiet"));
    const report::ReportObject &logo = r->object(QStringLiteral("picLogo"));
    // The logo's right edge lies 115 twips inside the right edge of rapPakiet.
    EXPECT_DOUBLE_EQ(logo.Left, pakiet.Left + pakiet.Width - logo.Width - 115);
    EXPECT_FALSE(logo.Suppress);
    const report::ReportObject &line1 = r->object(QStringLiteral("nagRap1"));
    // With the logo on the right the text needs no room for it and starts at 120.
    EXPECT_DOUBLE_EQ(line1.Left, 120);
    EXPECT_TRUE(line1.Font.bold);
    EXPECT_FALSE(line1.Font.italic);
    EXPECT_TRUE(line1.Font.underline);
    // The element text governs the font flags; the colour stays as designed.
    EXPECT_EQ(line1.TextColor, designedColour);
    for (const report::Section &s : r->Sections()) {
        for (const report::ReportObject &o : s.objects) {
            if (o.Kind == report::ObjectKind::Line || o.Kind == report::ObjectKind::Box) {
                // LinieStyl 0 hides lines and boxes throughout the report, except boxNaglowek, the
                // frame of the company header.
                EXPECT_EQ(o.Suppress, o.Name != u"boxNaglowek") << o.Name.toStdString();
            }
        }
    }

    // No logo stored: the picture is hidden and the texts start at the margin.
    own.LogoMiejsce = QStringLiteral("Lewy");
    r = layout("rapKVKOR1");
    RepSetStyle(*r, own, company, {}, {}, QStringLiteral("A4"), {}, false, context(false));
    EXPECT_TRUE(r->object(QStringLiteral("picLogo")).Suppress);
    // "Lewy" alone does not push the text aside: without a picture to show, no room is kept for
    // it.
    EXPECT_DOUBLE_EQ(r->object(QStringLiteral("nagRap2")).Left, 120);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(StyleTest, StyleParametersAreAddedOnceAndSavedBySwitch)
{
    ReportStyle style;
    // The first reading on a new database both returns the defaults and adds the 25 parameters.
    RepStyleRead(db, style);
    EXPECT_EQ(style.Standard, QStringLiteral("1"));
    EXPECT_EQ(style.RamKolTla, 16777215);
    EXPECT_EQ(style.LogoMiejsce, QStringLiteral("Lewy"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbpar WHERE Indpar LIKE 'Rap%'")).toInt(), 25);

    // With the switch at "0" the save writes the whole style. With "1" it writes the switch and
    // leaves the rest, so RamGrub 70 is dropped and 40 survives. This is how the user's own style
    // can be brought back later.
    style.Standard = QStringLiteral("0");
    style.RamGrub = 40;
    style.EleNaglowek = QStringLiteral("1,0,1");
    RepStyleSave(db, style);
    style.Standard = QStringLiteral("1");
    style.RamGrub = 70;
    RepStyleSave(db, style);
    ReportStyle back;
    RepStyleRead(db, back);
    EXPECT_EQ(back.Standard, QStringLiteral("1"));
    EXPECT_EQ(back.RamGrub, 40);
    // The three-part text comes back unchanged; saving does not extend it to four parts.
    EXPECT_EQ(back.EleNaglowek, QStringLiteral("1,0,1"));
}

TEST_F(StyleTest, FinishingSetsWhatEachTemplateNeeds)
{
    // Positions count from 1, so the first parameter added is at(1).
    params.add({});
    params.at(1).ValueText = QStringLiteral("... (wszystkie)");
    FinishContext c;
    c.params = &params;
    c.correspondenceName = QStringLiteral("Pisma");
    // Register 7 is of kind "W", other numbers of kind "O"; the caption of kolPrzekazano depends
    // on this answer.
    c.correspondenceRegisterKind = [](qint32 id) { return id == 7 ? QStringLiteral("W") : QStringLiteral("O"); };
    const auto text = [](ReportLayout &r, const char *name) { return r.object(QString::fromLatin1(name)).text; };

    auto r = layout("rapRPKOR1");
    RepFinishReport(c, *r, QStringLiteral("rapRPKOR1"), QStringLiteral("Drukuj"));
    EXPECT_EQ(text(*r, "ptyRejestr"), QStringLiteral("Rejestr: ... (wszystkie)"));
    // No register number is set yet, only its display text, so the caption has to cover both
    // directions.
    EXPECT_EQ(text(*r, "kolPrzekazano"), QStringLiteral("Przekaz.do / Otrzym.od"));
    params.at(1).Value = 7;
    r = layout("rapRPKOR1");
    RepFinishReport(c, *r, QStringLiteral("rapRPKOR1"), QStringLiteral("Drukuj"));
    // Value 7 is of kind "W", which gives this caption. The number decides it, while the display
    // text goes into ptyRejestr.
    EXPECT_EQ(text(*r, "kolPrzekazano"), QStringLiteral("Otrzymano od"));
    // The register-by-date list with document numbers goes by the chosen register too.
    params.at(1).ValueText = QStringLiteral("Wysłane");
    r = layout("rapRPKOR13");
    RepFinishReport(c, *r, QStringLiteral("rapRPKOR13"), QStringLiteral("Drukuj"));
    EXPECT_EQ(text(*r, "ptyRejestr"), QStringLiteral("Rejestr: Wysłane"));
    EXPECT_EQ(text(*r, "kolPrzekazano"), QStringLiteral("Otrzymano od, nr dokumentu"));

    r = layout("rapKVKOR1");
    // A copy, so that clearing the name does not affect the later cases that use `c`.
    FinishContext none = c;
    none.correspondenceName.clear();
    RepFinishReport(none, *r, QStringLiteral("rapKVKOR1"), QStringLiteral("Drukuj"));
    EXPECT_EQ(text(*r, "kolPrzekazano"), QStringLiteral("Przekazano do [Oryginał/Kopia]"));
    // Parameter 1 still holds 7 and "Wysłane", yet neither text goes by it here.
    EXPECT_EQ(text(*r, "ptyRejestr"), QStringLiteral("Rejestr: "));

    // The post book: sums by parameter 5, row height by parameter 6.
    for (int i = 0; i < 5; ++i)
        params.add({});
    // Together with the one added at the start there are now six parameters, enough for positions
    // 5 and 6. "N" hides the sums and "T" shows them.
    for (const auto &[sums, hidden] : {std::pair{"N", true}, std::pair{"T", false}}) {
        params.at(5).Value = QString::fromUtf8(sums);
        params.at(6).Value = QStringLiteral("3");
        r = layout("rapKVKOR15");
        const double designed = r->section(QStringLiteral("Section3")).Height;
        RepFinishReport(c, *r, QStringLiteral("rapKVKOR15"), QStringLiteral("Drukuj"));
        int suppressed = 0;
        for (const char *name : {"sumWartosc1", "sumWartosc2", "sumWartoscP1", "sumWartoscP2", "sumWartoscR1", "sumWartoscR2",
                                 "sumOplata1", "sumOplata2", "sumOplataP1", "sumOplataP2", "sumOplataR1", "sumOplataR2"})
            suppressed += r->object(QString::fromLatin1(name)).Suppress ? 1 : 0;
        // Counting the twelve fields catches a partly hidden set, which a check of one field would
        // miss.
        EXPECT_EQ(suppressed, hidden ? 12 : 0) << sums;
        // The height is 900 in both rounds, so it depends on parameter 6 and not on the sums. The
        // designed height appears just in the failure message.
        EXPECT_DOUBLE_EQ(r->section(QStringLiteral("Section3")).Height, 900) << designed;
    }

    c.parRap2 = QDate(2020, 1, 6);
    r = layout("rapPRTER1");
    RepFinishReport(c, *r, QStringLiteral("rapPRTER1"), QStringLiteral("Drukuj"));
    // The start date is a Monday and the period covers seven days, so it ends six days later: 6 +
    // 6 = 12, a Sunday.
    EXPECT_EQ(text(*r, "rapFiltr"), QStringLiteral("za okres 06.01.2020 - 12.01.2020"));
    EXPECT_EQ(text(*r, "kolPn"), QStringLiteral("Poniedziałek 06.01.2020"));
    EXPECT_EQ(text(*r, "kolNd"), QStringLiteral("Niedziela 12.01.2020"));

    for (const auto &[name, hidden] : {std::pair{"rapWIKON1", true}, std::pair{"rapWIKON2", false}}) {
        r = layout(name);
        RepFinishReport(c, *r, QString::fromUtf8(name), QStringLiteral("Drukuj"));
        // The two templates go through the same code and differ in whether these sections are
        // printed.
        EXPECT_EQ(r->section(QStringLiteral("Section8")).Suppress, hidden) << name;
        EXPECT_EQ(r->section(QStringLiteral("Section10")).Suppress, hidden) << name;
    }
}

// Starts from a plain "DL" envelope with no shifts. Tests change single parameters and call
// envelope() again; a changed parameter stays changed until it is set back.
class EnvelopeTest : public StyleTest {
protected:
    EnvelopeTest()
    {
        // The parameters must exist before the assignments below, which write to positions 2 to
        // 10.
        for (int i = 0; i < 11; ++i)
            params.add({});
        setParam(2, "DL");
        setParam(3, "L");
        setParam(4, "P");
        setParam(5, "B");
        params.at(6).Value = 0;
        params.at(7).Value = 0;
        setParam(8, "N");
        setParam(9, "N");
        setParam(10, "N");
        c.params = &params;
        c.database = &db;
        // The label file etykieta.ini is looked for in this folder, which holds none until a test
        // writes it.
        c.dataFolder = dir.path();
        c.message = [this](const QString &text) { messages.append(text); };
    }
    void setParam(int position, const char *value) { params.at(position).Value = QString::fromUtf8(value); }
    // Calls RepFinishReport without RepSetStyle, so positions show the envelope parameters and no
    // printer margins.
    std::unique_ptr<ReportLayout> envelope(const char *action = "Drukuj")
    {
        auto r = layout("rapKOKON1");
        RepFinishReport(c, *r, QStringLiteral("rapKOKON1"), QString::fromUtf8(action));
        return r;
    }
    double adrTop(const std::unique_ptr<ReportLayout> &r) { return r->object(QStringLiteral("adrAdres")).Top; }

    FinishContext c;
    QStringList messages;
};

TEST_F(EnvelopeTest, FeedFormatsAndShifts)
{
    // The feed is 209 mm wide (11848.8 twips).
    const struct {
        const char *format;
        const char *feed;
        // "P" takes the whole width left free in the feed and "C" half of it: 5656.8 / 2 = 2828.4.
        // That leaves 11848.8 - 5656.8 = 6192 twips for the DL envelope. A4 leaves nothing free,
        // so its shift is 0.
        double shift;
    } cases[] = {{"DL", "C", 2828.4}, {"DL", "P", 5656.8}, {"A4", "C", 0}, {"A4", "P", 0}};
    for (const auto &k : cases) {
        // The round before left "C" or "P" here. The base has to be measured with "L", or the
        // difference would be wrong.
        setParam(3, "L");
        setParam(2, k.format);
        const double formatBase = adrTop(envelope());
        setParam(3, k.feed);
        EXPECT_NEAR(adrTop(envelope()) - formatBase, k.shift, 0.05) << k.format << k.feed;
    }

    setParam(2, "#10");
    setParam(3, "L");
    setParam(8, "T");
    // 20 is the Windows paper code of the #10 envelope. The tape below has no such code and gives
    // 0.
    EXPECT_EQ(envelope()->PaperSize(), 20);
    setParam(2, "tasma62");
    auto r = envelope();
    EXPECT_EQ(r->PaperSize(), 0);
    EXPECT_DOUBLE_EQ(r->object(QStringLiteral("adrAdres")).Top, 200);
    EXPECT_DOUBLE_EQ(r->object(QStringLiteral("adrAdres")).Left, 200);
    EXPECT_DOUBLE_EQ(r->object(QStringLiteral("adrAdres")).Font.size, 11);

    setParam(2, "DL");
    params.at(7).Value = -1000;
    r = envelope();
    const report::ReportObject &box = r->object(QStringLiteral("Box1"));
    EXPECT_DOUBLE_EQ(r->object(QStringLiteral("adrAdres")).Left, 500);
    // The width is refitted after the move: 500 + (right edge of the box - 600) ends 100 twips
    // short of the box's right edge.
    EXPECT_DOUBLE_EQ(r->object(QStringLiteral("adrAdres")).Width, box.Left + box.Width - 600);

    // The earlier shift is taken back first, so that parameter 6 alone accounts for the difference
    // measured below.
    params.at(7).Value = 0;
    setParam(5, "N");
    const double unshifted = envelope()->object(QStringLiteral("nagDotyczy")).Left;
    params.at(6).Value = 10;
    // 10 mm at 56.69 twips is 566.9. The comparison spans two objects and holds because nagRap2
    // and nagDotyczy share the same unshifted left edge.
    EXPECT_NEAR(envelope()->object(QStringLiteral("nagRap2")).Left - unshifted, 566.9, 0.01);
}

TEST_F(EnvelopeTest, EachOfSeveralEnvelopesShowsItsOwnEntrysShipmentAndSubject)
{
    // Bound as the print run binds them: a record set read as the pages are laid out.
    setParam(5, "BD");
    setParam(10, "T");
    // Builds, finishes and reads back a print of `count` envelopes. The context is the same for
    // each count, so differing results come from the number of rows.
    const auto envelopes = [this](int count) {
        // Each row has 24 columns: the number, 21 NULLs, then the shipment kind and the subject.
        // Columns are read by position, so the filling must keep its length.
        QStringList rows;
        for (int i = 1; i <= count; ++i)
            rows.append(QStringLiteral("SELECT %1%2, 'Rodzaj %1', 'Sprawa %1'").arg(i).arg(QStringLiteral(", NULL").repeated(21)));
        auto r = layout("rapKVDOK1");
        // The source is set before RepFinishReport, which has to tell one envelope from several. A
        // forward-only set gives its rows once and in order, so a page that missed its row could
        // not go back for it.
        r->SetDataSource(db.openRecordset(rows.join(QStringLiteral(" UNION ALL ")), {}, db::RecordsetType::ForwardOnly));
        c.parRap6 = QStringLiteral("Sprawa z parametru");
        RepFinishReport(c, *r, QStringLiteral("rapKVDOK1"), QStringLiteral("Drukuj"));
        // "shipment kind | subject" of each page.
        QStringList shown;
        for (int at = 0; at < r->document().pageCount(); ++at) {
            const report::Page page = r->document().page(at);
            // Both stay empty when the page has no such item, so a missing field shows as a gap
            // beside the bar.
            QString kind, subject;
            for (const report::PageItem &item : page.items) {
                if (item.name == u"txtRodzaj")
                    kind = item.text;
                else if (item.name == u"nagDotyczy")
                    subject = item.text;
            }
            shown.append(kind + u'|' + subject);
        }
        return shown;
    };
    EXPECT_EQ(envelopes(3), (QStringList{"Rodzaj 1|Sprawa 1", "Rodzaj 2|Sprawa 2", "Rodzaj 3|Sprawa 3"}));
    // One envelope takes the entry the print names (none here) and the subject given.
    EXPECT_EQ(envelopes(1), QStringList{"|Sprawa z parametru"});
}

TEST_F(EnvelopeTest, LabelFileGivesTheGeometry)
{
    setParam(2, "plikini");
    auto r = envelope();
    // ASSERT stops the test here, since at(0) on an empty list would crash it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0), QStringLiteral("Parametry nie zostały odczytane. Brak dostępu lub pliku: ") +
                                  dir.file(QStringLiteral("etykieta.ini")) +
                                  QStringLiteral(" - sprawdź czy w folderze programu znaduje się plik etykieta.ini."));

    QFile file(dir.file(QStringLiteral("etykieta.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "Lewy=" is left empty and 12.5 is not whole, so the checks below also cover a missing value
    // and rounding.
    file.write("[Margines strony]\nLewy=\nGorny=10\n[Czcionka]\nRozmiar=12.5\n[Ramka napisu]\nSzerokosc=0\n[Papier]\nRozmiar=9\n");
    // Closing flushes the text to disk before envelope() reads the file.
    file.close();
    r = envelope();
    EXPECT_DOUBLE_EQ(r->LeftMargin(), 0);
    // 10 mm at 1440 / 25.4 twips is 566.93, a finer factor than the 56.7 used for printer margins.
    EXPECT_NEAR(r->TopMargin(), 566.93, 0.01);
    EXPECT_DOUBLE_EQ(r->object(QStringLiteral("adrAdres")).Font.size, 12);
    EXPECT_EQ(r->RamkaSzer(), 0);
    // 9 is the Windows paper code of A4, passed on as written.
    EXPECT_EQ(r->PaperSize(), 9);
    EXPECT_TRUE(r->object(QStringLiteral("nagRap1")).Suppress);

    const struct {
        const char *text;
        // No value and 0 are different answers: an empty text gives nullopt, while text without a
        // number gives 0. Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. A
        // comma counts as the decimal sign and the unit is ignored: "-3,5mm" is -3.5 and gives -4.
        // Numbers too large stop at 32767, the 16-bit limit.
        std::optional<int> value;
    } values[] = {{"12.5", 12}, {"13.5", 14}, {"", std::nullopt}, {"abc", 0}, {"-3,5mm", -4}, {"1234567890123", 32767}};
    for (const auto &v : values) {
        EXPECT_EQ(labelValue(QString::fromUtf8(v.text)), v.value) << v.text;
    }
}

}  // namespace
