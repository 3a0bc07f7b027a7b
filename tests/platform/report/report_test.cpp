#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/report/error.h"
#include "platform/report/exporters.h"
#include "platform/report/formula.h"
#include "platform/report/pdf_join.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/values.h"
#include "platform/reportview/report_viewer.h"
#include "platform/richtext/rtf_reader.h"
#include "pdf_text.h"
#include "support/test_dirs.h"
#include "zip_read.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::report;

namespace {

ReportObject text(const QString &name, double left, const QString &value, double width = 1500)
{
    ReportObject o;
    o.Name = name;
    o.Kind = ObjectKind::Text;
    o.Left = left;
    o.Width = width;
    o.Height = 250;
    o.text = value;
    return o;
}

ReportObject field(const QString &name, double left, const QString &source, double width = 1500)
{
    ReportObject o = text(name, left, {}, width);
    o.Kind = ObjectKind::Field;
    o.field = source;
    return o;
}

ReportObject sum(const QString &name, double left, SummaryScope scope, int level = 1)
{
    ReportObject o = text(name, left, {});
    o.Kind = ObjectKind::Field;
    o.source = ValueSource::Summary;
    o.summary = {QStringLiteral("Kwota"), SummaryOp::Sum, scope, level};
    return o;
}

Section section(const QString &name, SectionRole role, double height, QList<ReportObject> objects)
{
    Section s;
    s.Name = name;
    s.role = role;
    s.Height = height;
    s.objects = std::move(objects);
    return s;
}

// Lp, Nazwa, Grupa (a group of fifty), Kwota (Lp whole units), Data; rows of 300 twips, a
// group header and footer, a report header of 400 and page header of 600 twips.
ReportDefinition fixtureLayout()
{
    ReportDefinition d;
    d.name = QStringLiteral("rapTest");
    d.title = QStringLiteral("Test");
    d.fields = {{QStringLiteral("Lp"), FieldType::Long},
                {QStringLiteral("Nazwa"), FieldType::Text, 50},
                {QStringLiteral("Grupa"), FieldType::Text, 10},
                {QStringLiteral("Kwota"), FieldType::Currency},
                {QStringLiteral("Data"), FieldType::DateTime}};
    d.formulas = {{QStringLiteral("Opis"), QStringLiteral("{dao.Nazwa} + ' / ' + {dao.Grupa}")}};
    ReportObject opis = field(QStringLiteral("txtOpis"), 4500, QStringLiteral("Opis"));
    opis.source = ValueSource::Formula;
    ReportObject strona = field(QStringLiteral("opiStrona"), 7000, {});
    strona.source = ValueSource::PageNofM;
    d.sections = {
        section(QStringLiteral("Section1"), SectionRole::ReportHeader, 400, {text(QStringLiteral("tytRaport"), 0, QStringLiteral("Raport testowy"))}),
        section(QStringLiteral("Section2"), SectionRole::PageHeader, 600,
                {text(QStringLiteral("kolNazwa"), 1000, QStringLiteral("Nazwa")), text(QStringLiteral("kolLp"), 0, QStringLiteral("Lp")),
                 text(QStringLiteral("kolKwota"), 3000, QStringLiteral("Kwota")), text(QStringLiteral("nagRap1"), 6000, QStringLiteral("Firma"))}),
        section(QStringLiteral("Section3"), SectionRole::Details, 300,
                {field(QStringLiteral("numLp"), 0, QStringLiteral("Lp")), field(QStringLiteral("txtNazwa"), 1000, QStringLiteral("Nazwa")),
                 field(QStringLiteral("numKwota"), 3000, QStringLiteral("Kwota")), opis,
                 sum(QStringLiteral("sumNarast"), 7000, SummaryScope::Report)}),
        section(QStringLiteral("Section4"), SectionRole::ReportFooter, 300, {sum(QStringLiteral("sumRazem"), 3000, SummaryScope::Report)}),
        section(QStringLiteral("Section5"), SectionRole::PageFooter, 300,
                {sum(QStringLiteral("sumStrony"), 3000, SummaryScope::Page), sum(QStringLiteral("sumPrzen"), 5000, SummaryScope::Carried), strona}),
        section(QStringLiteral("Section6"), SectionRole::GroupHeader, 300, {field(QStringLiteral("txtGrupa"), 0, QStringLiteral("Grupa"))}),
        section(QStringLiteral("Section7"), SectionRole::GroupFooter, 300, {sum(QStringLiteral("sumGrupy"), 3000, SummaryScope::Group)}),
    };
    d.sections[1].objects[3].TextColor = 0x00FF0000;
    d.sections[5].groupLevel = 1;
    d.sections[5].groupField = QStringLiteral("Grupa");
    d.sections[6].groupLevel = 1;
    d.sections[6].groupField = QStringLiteral("Grupa");
    return d;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { db.create(dir.file(QStringLiteral("r.kvb"))); }

    // n rows: Lp 1..n, "Nazwa i", group "G" + (i-1)/50, Kwota i units, Data 2026-03-i%28+1.
    db::Recordset rows(int n)
    {
        return db.openRecordset(QStringLiteral(
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "SELECT i, 'Nazwa ' || i, 'G' || ((i - 1) / 50), i * 10000, "
                                    "printf('2026-03-%02d', i % 28 + 1) FROM n"),
                                {n});
    }

    // The same rows, of a table, read as the layout needs them; Lp of row `bad` a text that does
    // not suit.
    std::unique_ptr<Report> boundLazily(int n, int bad = 0)
    {
        db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS numbers (i INTEGER PRIMARY KEY)"));
        db.execute(QStringLiteral("DELETE FROM numbers"));
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO numbers SELECT i FROM n"),
                   {n});
        auto r = std::make_unique<Report>(fixtureLayout());
        r->SetDataSource(db.openRecordset(QStringLiteral("SELECT CASE WHEN i = ? THEN 'x' ELSE i END, 'Nazwa ' || i, "
                                                         "'G' || ((i - 1) / 50), i * 10000, printf('2026-03-%02d', i % 28 + 1) "
                                                         "FROM numbers ORDER BY i"),
                                          {bad}, db::RecordsetType::ForwardOnly));
        return r;
    }

    std::unique_ptr<Report> bound(int n)
    {
        auto r = std::make_unique<Report>(fixtureLayout());
        db::Recordset rs = rows(n);
        r->SetDataSource(rs);
        return r;
    }

    // Runs events until `done`, within a generous bound.
    static void waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }

    static QList<Page> pages(const Document &doc)
    {
        QList<Page> out;
        for (int i = 0; i < doc.pageCount(); ++i)
            out.append(doc.page(i));
        return out;
    }

    static QStringList texts(const QList<Page> &pages, const QString &name)
    {
        QStringList out;
        for (const Page &p : pages)
            for (const PageItem &i : p.items)
                if (i.name == name)
                    out.append(i.text);
        return out;
    }
    static QStringList texts(const Document &doc, const QString &name) { return texts(pages(doc), name); }

    test::TempDir dir;
    db::Database db;
};

TEST_F(ReportTest, PagesHandlersAndSums)
{
    struct Case {
        int rows;
        int pages;
    };
    for (const Case c : {Case{3, 1}, Case{120, 3}}) {
        SCOPED_TRACE(c.rows);
        auto report = bound(c.rows);
        int pageHeaders = 0;
        QList<int> records;
        report->onFormat(QStringLiteral("Section2"), [&](Report &, const FormatInfo &) { ++pageHeaders; });
        report->onFormat(QStringLiteral("Section3"), [&](Report &r, const FormatInfo &info) {
            records.append(info.recordNumber);
            EXPECT_EQ(r.fieldValue(1).toLongLong(), info.recordNumber);
        });
        EXPECT_EQ(report->pageCount(), c.pages);
        EXPECT_EQ(pageHeaders, c.pages);
        ASSERT_EQ(records.size(), c.rows);
        EXPECT_EQ(records.last(), c.rows);
        EXPECT_EQ(report->document(true).rowCount(), c.rows);
    }

    // 120 rows: page 1 holds the group header and rows 1-47, page 2 rows 48-94 with the first
    // group's footer and the second group's header, page 3 the rest.
    auto report = bound(120);
    const Document &doc = report->document();
    EXPECT_EQ(texts(doc, QStringLiteral("sumStrony")), (QStringList{"1 128,00", "3 337,00", "2 795,00"}));
    EXPECT_EQ(texts(doc, QStringLiteral("sumPrzen")), (QStringList{"0,00", "1 128,00", "4 465,00"}));
    EXPECT_EQ(texts(doc, QStringLiteral("sumGrupy")), (QStringList{"1 275,00", "3 775,00", "2 210,00"}));
    EXPECT_EQ(texts(doc, QStringLiteral("sumRazem")), QStringList{"7 260,00"});
    EXPECT_EQ(texts(doc, QStringLiteral("sumNarast")).at(2), QStringLiteral("6,00"));
    EXPECT_EQ(texts(doc, QStringLiteral("opiStrona")), (QStringList{"Strona 1 z 3", "Strona 2 z 3", "Strona 3 z 3"}));
    EXPECT_EQ(texts(doc, QStringLiteral("txtOpis")).first(), QStringLiteral("Nazwa 1 / G0"));
    EXPECT_EQ(texts(doc, QStringLiteral("tytRaport")).size(), 1);  // the report header once
}

// A page header's handler that changes a formula changes it for every row of its page, the row
// that no longer fitted on the page before and opened this one included.
TEST_F(ReportTest, HeaderHandlersChangeTheRowsOfTheirPage)
{
    auto report = bound(120);
    report->object(QStringLiteral("txtOpis")).canGrow = true;  // measured before the page breaks
    report->onFormat(QStringLiteral("Section2"), [](Report &r, const FormatInfo &info) {
        r.setFormulaText(1, QStringLiteral("{dao.Nazwa} + ' / s%1'").arg(info.pageNumber));
    });
    const Document &doc = report->document();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int page = 0; page < doc.pageCount(); ++page) {
        int rows = 0;
        for (const PageItem &item : doc.page(page).items)
            if (item.name == QLatin1String("txtOpis")) {
                ++rows;
                EXPECT_TRUE(item.text.endsWith(QStringLiteral(" / s%1").arg(page + 1))) << qPrintable(item.text);
            }
        EXPECT_GT(rows, 0);
    }
}

// A field that holds a document's rich-text content prints the content's text, not its RTF
// source; other texts print as they are.
TEST_F(ReportTest, RichTextFieldsPrintTheirText)
{
    Report report(fixtureLayout());
    report.SetDataSource(db.openRecordset(
        QStringLiteral("SELECT 1, ?, 'G', 10000, '2026-03-01' UNION ALL SELECT 2, ?, 'G', 10000, '2026-03-01'"),
        {QStringLiteral("{\\rtf1\\ansi \\b Umowa\\b0  zlecenia\\par}"), QStringLiteral("{rtf} zwykły tekst")}));
    EXPECT_EQ(texts(report.document(), QStringLiteral("txtNazwa")), (QStringList{"Umowa zlecenia", "{rtf} zwykły tekst"}));
}

TEST_F(ReportTest, ChangesByNameShowInThePages)
{
    auto report = bound(3);
    report->object(QStringLiteral("nagRap1")).SetText(QStringLiteral("Firma Sp. z o.o."));
    report->object(QStringLiteral("kolKwota")).Suppress = true;
    report->object(QStringLiteral("kolLp")).setTextColor(0x0000FF00);
    report->object(QStringLiteral("kolLp")).setTextColor(kKeepColor);  // keeps green
    report->object(QStringLiteral("nagRap1")).TextColor = kKeepColor;  // printed in its designed blue
    report->section(QStringLiteral("Section6")).Suppress = true;
    report->setLeftMargin(1440);
    report->setPaperOrientation(Orientation::Landscape);
    // A handler's change holds for the instance it formats.
    report->onFormat(QStringLiteral("Section3"), [](Report &r, const FormatInfo &info) {
        r.object(QStringLiteral("txtNazwa")).Suppress = info.recordNumber == 2;
    });

    const Document &doc = report->document();
    EXPECT_GT(doc.pageSize.width(), doc.pageSize.height());
    EXPECT_EQ(texts(doc, QStringLiteral("nagRap1")), QStringList{"Firma Sp. z o.o."});
    EXPECT_TRUE(texts(doc, QStringLiteral("kolKwota")).isEmpty());
    EXPECT_TRUE(texts(doc, QStringLiteral("txtGrupa")).isEmpty());
    EXPECT_EQ(texts(doc, QStringLiteral("txtNazwa")), (QStringList{"Nazwa 1", "Nazwa 3"}));
    for (const PageItem &i : doc.page(0).items) {
        if (i.name == QLatin1String("kolLp")) {
            EXPECT_DOUBLE_EQ(i.rect.left(), 1440);
            EXPECT_EQ(i.textColor, 0x0000FF00u);
        } else if (i.name == QLatin1String("nagRap1")) {
            EXPECT_EQ(i.textColor, 0x00FF0000u);
        }
    }
    EXPECT_DOUBLE_EQ(report->section(QStringLiteral("Section3")).Width, doc.pageSize.width() - 1440 - 567);

    // The PDF has the pages and the landscape paper.
    report->ExportOptions().FormatType = 31;
    report->ExportOptions().DiskFileName = dir.file(QStringLiteral("r.pdf"));
    report->Export(false);
    QFile pdf(dir.file(QStringLiteral("r.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 1"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 84[12][.0-9]* 595")).match(QString::fromLatin1(bytes)).hasMatch());
}

TEST_F(ReportTest, MissingNamesAndUnsuitableColumnsRaise)
{
    auto report = bound(3);
    EXPECT_THROW(report->object(QStringLiteral("nagRap9")), ReportError);
    EXPECT_THROW(report->section(QStringLiteral("Section9")), ReportError);
    EXPECT_THROW(report->formulaText(2), ReportError);
    EXPECT_THROW(report->setFormulaText(1, QStringLiteral("{dao.NieMa}")), ReportError);
    EXPECT_THROW(report->setFormulaText(1, QStringLiteral("'a' +")), ReportError);
    EXPECT_NO_THROW(report->object(QStringLiteral("NAGRAP1")));  // names ignore case

    Report other(fixtureLayout());
    // A text where the layout declares a long integer; a record source one column short.
    db::Recordset wrongType = db.openRecordset(QStringLiteral("SELECT 'x', 'a', 'b', 1, '2026-01-01'"));
    EXPECT_THROW(other.SetDataSource(wrongType), ReportError);
    db::Recordset wrongDate = db.openRecordset(QStringLiteral("SELECT 1, 'a', 'b', 1, 'wczoraj'"));
    EXPECT_THROW(other.SetDataSource(wrongDate), ReportError);
    db::Recordset shortRow = db.openRecordset(QStringLiteral("SELECT 1, 'a', 'b', 1"));
    EXPECT_THROW(other.SetDataSource(shortRow), ReportError);
    EXPECT_EQ(other.recordCount(), 0);
}

TEST(Formula, Evaluates)
{
    const QHash<QString, QVariant> values{{QStringLiteral("swkon.Nazwa"), QStringLiteral("Acme")},
                                          {QStringLiteral("Ulica"), QStringLiteral("Polna")},
                                          {QStringLiteral("NrDomu"), QVariant()},
                                          {QStringLiteral("Kod"), QStringLiteral("00-950")},
                                          {QStringLiteral("Ile"), 3.0}};
    const FieldResolver resolve = [&](const QString &f) { return values.value(f); };
    const struct {
        const char *formula;
        QVariant expected;
    } cases[] = {
        {"'Sz.P.' + Chr(13) + Chr(10) + {dao.swkon.Nazwa}", QStringLiteral("Sz.P.\r\nAcme")},
        {"(if not IsNull({dao.Ulica}) then ({dao.Ulica} + ' ') Else '') + (if not IsNull({dao.NrDomu}) then {dao.NrDomu})",
         QStringLiteral("Polna ")},
        {"if IsNull({dao.NrDomu}) then \"brak\" else 'jest'", QStringLiteral("brak")},
        {"{dao.Kod} + ' ' + {dao.NrDomu}", QStringLiteral("00-950 ")},
        {"{dao.Ile} * 2 + 1", 7.0},
        {"'It''s'", QStringLiteral("It's")},
        {"{dao.Ile} >= 3 and not ({dao.Kod} = '')", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Formula::parse(QString::fromUtf8(c.formula)).evaluate(resolve), c.expected);
    }
    EXPECT_EQ(Formula::parse(QStringLiteral("{dao.Kod} + {dao.Ulica} + {dao.Kod}")).fields(),
              (QStringList{"Kod", "Ulica"}));
}

// A date column reads as the format parser reads "yyyy-MM-dd": days that do not exist and
// other forms are refused alike; times and dates with a time still read.
TEST(ReportValues, DatesReadAsTheirFormatReadsThem)
{
    for (const char *text : {"2026-03-05", " 2026-03-05 ", "2024-02-29", "2023-02-29", "2026-02-30", "2026-13-01",
                             "2026-00-10", "0000-01-01", "9999-12-31", "2026-1a-01", "2026/03/05", "20260305xx",
                             "+026-03-05", "2026-03-5 "}) {
        SCOPED_TRACE(text);
        const QDate parsed = QDate::fromString(QString::fromLatin1(text).trimmed(), QStringLiteral("yyyy-MM-dd"));
        const std::optional<QVariant> value = normalizeValue(QString::fromLatin1(text), FieldType::DateTime);
        if (parsed.isValid())
            EXPECT_EQ(value, QVariant(QDateTime(parsed, QTime(0, 0))));
        else
            EXPECT_EQ(value, std::nullopt);
    }
    EXPECT_EQ(normalizeValue(QStringLiteral("2026-03-05 14:30:00"), FieldType::DateTime),
              QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 30))));
    EXPECT_EQ(normalizeValue(QStringLiteral("14:30"), FieldType::DateTime), QVariant(QDateTime(QDate(1899, 12, 30), QTime(14, 30))));
}

TEST_F(ReportTest, RecordFormatsByteForByte)
{
    auto report = bound(3);
    report->object(QStringLiteral("numKwota")).format.clear();
    const Document &doc = report->document(true);
    // Details left to right: Lp, Nazwa, Kwota, Opis, the running sum.
    EXPECT_EQ(doc.headings, (QStringList{"Lp", "Nazwa", "Kwota"}));
    EXPECT_EQ(QString::fromUtf8(delimitedText(doc, QStringLiteral(","), QStringLiteral("\""), true)),
              QStringLiteral("\"Lp\",\"Nazwa\",\"Kwota\"\r\n"
                             "\"1\",\"Nazwa 1\",\"1,00\",\"Nazwa 1 / G0\",\"1,00\"\r\n"
                             "\"2\",\"Nazwa 2\",\"2,00\",\"Nazwa 2 / G0\",\"3,00\"\r\n"
                             "\"3\",\"Nazwa 3\",\"3,00\",\"Nazwa 3 / G0\",\"6,00\"\r\n"));
    EXPECT_EQ(QString::fromUtf8(delimitedText(doc, QStringLiteral("\t"), QStringLiteral("'"), false)).section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("'1'\t'Nazwa 1'\t'1,00'\t'Nazwa 1 / G0'\t'1,00'"));
    EXPECT_EQ(QString::fromUtf8(tabText(doc, false)).section(QStringLiteral("\r\n"), 2, 2),
              QStringLiteral("3\tNazwa 3\t3,00\tNazwa 3 / G0\t6,00"));
    const QString dif = QString::fromUtf8(difText(doc, false));
    EXPECT_TRUE(dif.startsWith(QStringLiteral("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,5\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
                                              "-1,0\r\nBOT\r\n0,1\r\nV\r\n1,0\r\n\"Nazwa 1\"\r\n0,1\r\nV\r\n1,0\r\n\"Nazwa 1 / G0\"\r\n0,1\r\nV\r\n")))
        << qPrintable(dif);
    EXPECT_TRUE(dif.endsWith(QStringLiteral("0,6\r\nV\r\n-1,0\r\nEOD\r\n")));
}

namespace {

PageItem pageText(double left, double top, const QString &text)
{
    PageItem item;
    item.rect = QRectF(left, top, 1500, 250);
    item.text = text;
    return item;
}

PageItem pagePicture(double left, double top, const QImage &picture, const QSizeF &box)
{
    PageItem item;
    item.kind = ObjectKind::Picture;
    item.rect = QRectF(QPointF(left, top), box);
    item.picture = picture;
    return item;
}

QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A picture's PNG in hexadecimal, 128 digits a line, as an RTF picture group holds it.
QByteArray hexLines(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray hex = png.toHex();
    QByteArray lines;
    for (qsizetype at = 0; at < hex.size(); at += 128)
        lines += "\r\n" + hex.mid(at, 128);
    return lines;
}

}  // namespace

// The RTF of a report is written a page at a time, as the same bytes the rich-text writer gave for
// the whole document: a paragraph a line (items of one line apart by tabs), "\page" before each
// page's first paragraph but the first, text escaped as the writer escapes it (Polish letters,
// braces, backslashes, characters of no code page, private-use characters), and each picture a PNG
// at the size its box gives it, on the right where the page has it on its right half.
TEST_F(ReportTest, RtfIsWrittenAsTheRichTextWriterWritesTheWholeDocument)
{
    const QFont appFont = QGuiApplication::font();
    QGuiApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    const QImage logo = filled(4, 3, Qt::red);
    const QImage stamp = filled(2, 2, Qt::blue);
    const QSizeF a4(11906, 16838);
    const struct {
        const char *name;
        QList<Page> pages;
        QList<int> range;
        QByteArray expected;
    } cases[] = {
        {"nothing on the pages", {Page{}}, {0}, "\\pard\\fs20\n"},
        {"escaped text",
         {Page{{pageText(2000, 0, QStringLiteral("{a}\\b")), pageText(0, 0, QStringLiteral("Zażółć gęślą jaźń")),
                pageText(0, 300, QStringLiteral("→ \uE000\uF8FF € ")), pageText(0, 900, QStringLiteral("x\ty"))}}},
         {0},
         R"(\pard\fs20 Za\u380\'bf\u243\'f3\u322\'b3\u263\'e6 g\u281\'ea\u347\'9cl\u261\'b9 ja\u378\'9f\u324\'f1\tab\{a\}\\b\par
\pard\u8594? \u-8192?\u-1793? \u8364\'80 \par
\pard x y
)"},
        {"pages and pictures",
         {Page{{pagePicture(0, 0, logo, QSizeF(1700, 1300)), pageText(2500, 100, QStringLiteral("Firma \uE000")),
                pageText(0, 1500, QStringLiteral("1"))}},
          Page{},
          Page{{pageText(0, 1500, QStringLiteral("2")), pagePicture(0, 0, logo, QSizeF(1700, 1300)),
                pagePicture(9000, 0, stamp, QSizeF(600, 600)), pagePicture(3000, 0, logo, QSizeF(800, 800))}},
          Page{{pageText(0, 0, QStringLiteral("3"))}}},
         {0, 1, 2, 3},
         // Each picture at its own box's size, the logo in a square box too.
         R"(\pard\fs20{\pict\pngblip\picw4\pich3\picwgoal1700\pichgoal1275@logo}\par
\pard Firma \u-8192?\par
\pard 1\page
\pard{\pict\pngblip\picw4\pich3\picwgoal1700\pichgoal1275@logo}\par
\pard{\pict\pngblip\picw4\pich3\picwgoal800\pichgoal600@logo}\par
\pard\qr{\pict\pngblip\picw2\pich2\picwgoal600\pichgoal600@stamp}\par
\pard 2\page
\pard 3
)"},
        {"a range of pages",
         {Page{{pageText(0, 0, QStringLiteral("1"))}}, Page{{pageText(0, 0, QStringLiteral("2"))}},
          Page{{pageText(0, 0, QStringLiteral("3"))}}},
         {1, 2},
         R"(\pard\fs20 2\page
\pard 3
)"},
    };
    for (const auto &c : cases) {
        const Document doc(a4, c.pages);
        QByteArray expected = c.expected;
        expected.replace("\n", "\r\n").replace("@logo", hexLines(logo)).replace("@stamp", hexLines(stamp));
        expected = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Liberation Sans;}}\r\n{\\colortbl ;}\r\n\\uc1" +
                   expected + "}\r\n";
        QByteArray written;
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        writeRtfDocument(buffer, doc, c.range);
        EXPECT_EQ(written, expected) << c.name << "\n" << written.constData();
    }
    QGuiApplication::setFont(appFont);
}

// The word-processor document is written a page at a time into its package: the "mimetype" first
// and stored, then the content, a paragraph a line with each page but the first on a new page, text
// escaped with its tabs and runs of spaces kept, each picture framed at its box's size on its side of
// the page and packed once however many pages show it; the content and the other files parse as XML.
TEST_F(ReportTest, OdtShowsTheParagraphsPageBreaksAndPicturesOfThePages)
{
    const QImage logo = filled(4, 3, Qt::red);
    const QImage stamp = filled(2, 2, Qt::blue);
    const Document doc(QSizeF(11906, 16838),
                       {Page{{pagePicture(0, 0, logo, QSizeF(1700, 1300)), pageText(2500, 100, QStringLiteral("Firma <A&B>")),
                              pageText(0, 1500, QStringLiteral("  Zażółć  gęślą   jaźń ")), pageText(3000, 1500, QStringLiteral("x\x01y"))}},
                        Page{},
                        Page{{pagePicture(9000, 0, stamp, QSizeF(600, 600)), pagePicture(0, 0, logo, QSizeF(1700, 1300)),
                              pageText(0, 1500, QStringLiteral("2"))}}});
    const QString path = dir.file(QStringLiteral("r.odt"));
    {
        ExportFile file(path);
        writeOdtDocument(file.device(), doc);
        file.commit();
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray head = written.read(38 + 39);
    EXPECT_EQ(head.mid(30), QByteArray("mimetypeapplication/vnd.oasis.opendocument.text"));
    EXPECT_EQ(head.mid(8, 2), QByteArray(2, '\0'));  // stored

    const QByteArray content = test::zipEntry(path, QStringLiteral("content.xml"));
    const QByteArray paragraphs = content.mid(content.indexOf("<office:text>"));
    const QByteArray frame = R"(<draw:frame text:anchor-type="as-char" svg:width="%1pt" svg:height="%2pt"><draw:image xlink:href="Pictures/%3" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>)";
    const auto framed = [&frame](const char *width, const char *height, const char *picture) {
        return QByteArray(frame).replace("%1", width).replace("%2", height).replace("%3", picture);
    };
    EXPECT_EQ(paragraphs, "<office:text>\n"
                          "   <text:p>" + framed("85", "63.75", "obraz1.png") + "</text:p>\n"
                          "   <text:p>Firma &lt;A&amp;B&gt;</text:p>\n"
                          "   <text:p><text:s text:c=\"2\"/>Zażółć <text:s/>gęślą <text:s text:c=\"2\"/>jaźń <text:tab/>xy</text:p>\n"
                          "   <text:p text:style-name=\"P1\">" + framed("85", "63.75", "obraz1.png") + "</text:p>\n"
                          "   <text:p text:style-name=\"P2\">" + framed("30", "30", "obraz2.png") + "</text:p>\n"
                          "   <text:p>2</text:p>\n"
                          "  </office:text>\n </office:body>\n</office:document-content>\n")
        << paragraphs.constData();
    EXPECT_EQ(QImage::fromData(test::zipEntry(path, QStringLiteral("Pictures/obraz1.png"))), logo);
    EXPECT_EQ(QImage::fromData(test::zipEntry(path, QStringLiteral("Pictures/obraz2.png"))), stamp);
    const QByteArray manifest = test::zipEntry(path, QStringLiteral("META-INF/manifest.xml"));
    EXPECT_EQ(manifest.count("Pictures/"), 2) << manifest.constData();
    for (const QByteArray &xml : {content, manifest, test::zipEntry(path, QStringLiteral("styles.xml"))}) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString()) << xml.constData();
    }
}

TEST_F(ReportTest, ExportFiles)
{
    auto report = bound(120);
    ExportOptionSet &o = report->ExportOptions();

    // HTML in one file, then one file per page with a navigator.
    o.FormatType = 24;
    o.DiskFileName = dir.file(QStringLiteral("r.html"));
    report->Export();
    QFile one(o.DiskFileName);
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(one.readAll());
    EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 3);
    EXPECT_TRUE(html.contains(QStringLiteral("Nazwa 120")));
    o.DiskFileName = dir.file(QStringLiteral("s.html"));
    o.HTMLEnableSeparatedPages = true;
    o.HTMLHasPageNavigator = true;
    report->Export();
    for (const char *name : {"s.html", "s_2.html", "s_3.html"})
        EXPECT_TRUE(QFile::exists(dir.file(QString::fromLatin1(name)))) << name;
    QFile second(dir.file(QStringLiteral("s_2.html")));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(second.readAll().contains("<a href=\"s_3.html\">Następna</a>"));

    // PDF of a range of pages.
    o.FormatType = 31;
    o.DiskFileName = dir.file(QStringLiteral("r.pdf"));
    o.PDFExportAllPages = false;
    o.PDFFirstPageNumber = 2;
    o.PDFLastPageNumber = 3;
    report->Export();
    QFile pdf(o.DiskFileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("/Count 2"));

    // RTF: read back, it holds the pages' texts, a page range only those pages.
    o.FormatType = 35;
    o.DiskFileName = dir.file(QStringLiteral("r.rtf"));
    o.RTFExportAllPages = false;
    o.RTFFirstPageNumber = 3;
    o.RTFLastPageNumber = 3;
    report->Export();
    QFile rtfFile(o.DiskFileName);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    QTextDocument rtf;
    ASSERT_TRUE(richtext::readRtf(rtfFile.readAll(), rtf));
    EXPECT_TRUE(rtf.toPlainText().contains(QStringLiteral("120\tNazwa 120\t120,00\tNazwa 120 / G2"))) << qPrintable(rtf.toPlainText().right(400));
    EXPECT_FALSE(rtf.toPlainText().contains(QStringLiteral("Raport testowy")));  // page 1 only

    // ODT: the texts are in its content.
    o.FormatType = 14;
    o.DiskFileName = dir.file(QStringLiteral("r.odt"));
    report->Export();
    const QByteArray content = test::zipEntry(dir.file(QStringLiteral("r.odt")), QStringLiteral("content.xml"));
    EXPECT_TRUE(content.contains("Nazwa 120")) << content.left(200).constData();
    EXPECT_TRUE(content.contains("Raport testowy"));

    // Excel: the cells hold the values, numbers as numbers, texts in the cells of a sheet written
    // as it goes.
    o.FormatType = 30;
    o.DiskFileName = dir.file(QStringLiteral("r.xlsx"));
    o.ExcelTabHasColumnHeadings = true;
    report->Export();
    const QByteArray sheet = test::zipEntry(o.DiskFileName, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("<is><t>Kwota</t></is>")) << sheet.left(900).constData();
    EXPECT_TRUE(sheet.contains("<is><t>Nazwa 120</t></is>"));
    EXPECT_TRUE(sheet.contains("<c r=\"A121\"><v>120</v></c>")) << sheet.right(600).constData();
    EXPECT_TRUE(sheet.contains("<c r=\"E121\" s=\"2\"><v>7260</v></c>"));
}

// Every page of the PDF shows the texts of its items in their order, nothing more: texts aligned
// left, right, centred and justified, wrapped in a narrow cell that grows, broken at a line feed,
// repeated page after page.
TEST_F(ReportTest, PdfPagesShowTheTextsOfTheirItems)
{
    ReportDefinition d = fixtureLayout();
    d.sections[0].objects[0].text = QStringLiteral("Raport\ntestowy");
    d.sections[2].objects[2].alignment = Align::Right;  // numKwota
    ReportObject &opis = d.sections[2].objects[3];
    opis.alignment = Align::Center;
    opis.Width = 900;
    opis.canGrow = true;
    d.sections[2].objects[4].alignment = Align::Justify;  // sumNarast
    Report report(d);
    report.SetDataSource(rows(120));
    report.ExportOptions().FormatType = 31;
    report.ExportOptions().DiskFileName = dir.file(QStringLiteral("r.pdf"));
    report.Export(false);

    const auto bare = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
    QStringList expected;
    bool wrapped = false;
    for (const Page &page : pages(report.document())) {
        QString text;
        for (const PageItem &item : page.items)
            if (item.kind == ObjectKind::Text || item.kind == ObjectKind::Field) {
                text += item.text;
                wrapped = wrapped || (item.name == QLatin1String("txtOpis") && item.rect.height() > opis.Height);
            }
        expected.append(bare(text));
    }
    EXPECT_TRUE(wrapped);
    QStringList shown = test::pdfPageTexts(dir.file(QStringLiteral("r.pdf")));
    for (QString &text : shown)
        text = bare(text);
    EXPECT_GE(expected.size(), 3);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(shown.last().contains(QStringLiteral("120Nazwa120120,00Nazwa120/G2")));
}

// A long report is written in runs of pages at once, joined into one file: every page shows its
// items' texts ("Strona N z M" among them) in the order of the pages, all pages and a range alike,
// and the file holds together.
TEST_F(ReportTest, LongPdfShowsEveryPageOnceInOrder)
{
    Report report(fixtureLayout());
    report.SetDataSource(rows(2900));
    ExportOptionSet &o = report.ExportOptions();
    o.FormatType = 31;
    o.DiskFileName = dir.file(QStringLiteral("long.pdf"));
    report.Export(false);

    const auto bare = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
    QStringList expected;
    for (const Page &page : pages(report.document())) {
        QString text;
        for (const PageItem &item : page.items)
            text += item.text;
        expected.append(bare(text));
    }
    const auto shown = [&] {
        QStringList texts = test::pdfPageTexts(o.DiskFileName);
        for (QString &text : texts)
            text = bare(text);
        return texts;
    };
    ASSERT_GE(expected.size(), 60);
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(test::pdfStructureFaults(o.DiskFileName), QStringList());

    o.PDFExportAllPages = false;
    o.PDFFirstPageNumber = 5;
    o.PDFLastPageNumber = 58;
    report.Export(false);
    EXPECT_EQ(shown(), expected.mid(4, 54));
    EXPECT_EQ(test::pdfStructureFaults(o.DiskFileName), QStringList());
}

namespace {

// A PDF of one text a page, in alternating looks, each page with a small picture when asked.
QByteArray writtenPdf(const QStringList &pages, bool picture)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Próba"));
    QPainter painter(&writer);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(120);
        font.setBold(i % 2 == 1);
        painter.setFont(font);
        painter.drawText(QPointF(300, 600), pages.at(i));
        if (picture)
            painter.drawImage(QRectF(300, 900, 400, 400), image);
    }
    painter.end();
    return data;
}

}  // namespace

// Files written apart join into one: the pages of each after those of the one before (those of a
// file written last page first turned round), each with its own fonts and pictures, in a file that
// holds together.
TEST(PdfJoin, PagesOfEachFileFollowThoseBefore)
{
    const std::vector<QByteArray> files{writtenPdf({QStringLiteral("Pierwsza"), QStringLiteral("Żółta")}, false),
                                        writtenPdf({QStringLiteral("Trzecia")}, true),
                                        writtenPdf({QStringLiteral("Szósta"), QStringLiteral("Piąta"), QStringLiteral("Czwarta")}, true)};
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("joined.pdf"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(joinedPdf(files, {false, false, true}));
    out.close();
    EXPECT_EQ(test::pdfPageTexts(path), (QStringList{QStringLiteral("Pierwsza"), QStringLiteral("Żółta"), QStringLiteral("Trzecia"),
                                                     QStringLiteral("Czwarta"), QStringLiteral("Piąta"), QStringLiteral("Szósta")}));
    EXPECT_EQ(test::pdfStructureFaults(path), QStringList());
}

// A file that is not laid out as the writer lays it out is refused, not joined into a broken one.
TEST(PdfJoin, FilesNotAsWrittenAreRefused)
{
    const QByteArray good = writtenPdf({QStringLiteral("Pierwsza")}, false);
    QByteArray moved = good;
    moved.replace("0000000015 00000 n", "0000000016 00000 n");  // the first object's offset
    ASSERT_NE(moved, good);
    QByteArray nested = writtenPdf({QStringLiteral("Pierwsza"), QStringLiteral("Druga")}, false);
    nested.replace("/Count 2", "/Count 7");  // a tree of trees
    ASSERT_TRUE(nested.contains("/Count 7"));
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {{"not a PDF", QByteArray("Pierwsza strona")},
                 {"cut short", good.left(good.size() / 2)},
                 {"offset off its object", moved},
                 {"nested page tree", nested}};
    for (const auto &c : cases)
        EXPECT_THROW(joinedPdf({good, c.file}), ReportError) << c.name;
}

// Records what reaches a paint engine: each run of text with its place, each change of the clip.
class RecordingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) {
            const QRectF clip = state.state() & DirtyClipRegion ? QRectF(state.clipRegion().boundingRect())
                                                                 : state.clipPath().boundingRect();
            ops.append(QStringLiteral("clip %1 %2 %3 %4 %5")
                           .arg(state.isClipEnabled())
                           .arg(clip.x())
                           .arg(clip.y())
                           .arg(clip.width())
                           .arg(clip.height()));
        }
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        ops.append(QStringLiteral("text %1 %2 %3").arg(p.x(), 0, 'f', 6).arg(p.y(), 0, 'f', 6).arg(item.text()));
    }
    Type type() const override { return User; }
    QStringList ops;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 4000;
        case PdmHeight: return 1600;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 600;
        case PdmDepth: return 32;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }
    mutable RecordingEngine engine;
};

// A text item draws as the painter's drawText draws the text in its cell (30 twips in from each
// side): on one line where it fits, otherwise wrapped and clipped a little outside the cell; the
// same runs of text at the same places, under the same clips. The page is painted twice, so that
// the layouts kept from the first time are drawn too.
// A grown field's height is the height of its text wrapped to the field, as the drawing wraps it:
// the short texts told to fit on one line without shaping them too, near the edge of the width,
// with kerned and ligated letters, characters the font lacks and line breaks.
TEST(ReportDrawing, WrappedHeightsAreTheHeightsOfTheWrappedTexts)
{
    const char *const texts[] = {
        "12.03.2026", "Przedsiębiorstwo Handlowe „Żuraw 12” Sp. z o.o.", "WWWWWWWWWWWW", "AVAVAVAVAV To Ty Yo",
        "fi fl ffi office", "ŻÓŁĆ ĘŚĄŹŃ żółć gęślą jaźń", "Wiersz\ndrugi", "Tab\tx", "日本語 tekst", "x \u2014 \u2026 \u00A0y",
    };
    FontSpec serif;
    serif.name = QStringLiteral("Times New Roman");
    serif.size = 10;
    serif.bold = true;
    FontSpec mono;
    mono.name = QStringLiteral("Courier New");
    mono.italic = true;
    FontCache fonts;
    for (const FontSpec &spec : {FontSpec{}, serif, mono}) {
        const QFontMetricsF metrics(reportFont(spec));
        for (const char *text : texts) {
            const QString t = QString::fromUtf8(text);
            const double natural = metrics.horizontalAdvance(t);
            for (const double width : {200.0, natural * 0.5, natural - 1, natural, natural * 1.05, natural * 1.2, 1e5}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(spec.name, t).arg(width).toStdString());
                const double expected = metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, t).height();
                EXPECT_EQ(fonts.wrappedHeight(spec, width, t), expected);
            }
        }
    }
}

TEST(ReportDrawing, TextsDrawAsDrawTextDrawsThem)
{
    struct Case {
        const char *text;
        Align alignment;
        double width;
        double height;
    };
    const Case cases[] = {
        {"Nazwa 1", Align::Left, 1500, 250},
        {"1 234,56", Align::Right, 1500, 250},
        {"Strona 1 z 3", Align::Center, 1500, 250},
        {"Faktura\tza usługi\r nr 7", Align::Left, 3000, 250},
        {"Zapytanie ofertowe na dostawę materiałów biurowych, papieru i tonerów", Align::Left, 1500, 1200},
        {"Zapytanie ofertowe na dostawę materiałów biurowych, papieru i tonerów", Align::Justify, 1500, 1200},
        {"Zapytanie ofertowe na dostawę materiałów biurowych, papieru i tonerów", Align::Right, 1500, 1200},
        {"Zapytanie ofertowe na dostawę materiałów biurowych, papieru i tonerów", Align::Center, 1500, 450},
        {"Przedsiębiorstwo\nHandlowe „Żuraw”", Align::Center, 3000, 600},
        {"Przedsiębiorstwo Handlowe", Align::Left, 1500, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        PageItem item;
        item.rect = QRectF(200, 100, c.width, c.height);
        item.text = QString::fromUtf8(c.text);
        item.alignment = c.alignment;
        item.wrap = true;
        Page page;
        page.items = {item};

        RecordingDevice drawn;
        {
            QPainter painter(&drawn);
            FontCache fonts;
            for (int i = 0; i < 2; ++i)
                paintPage(painter, page, QSizeF(4000, 1600), QRectF(0, 0, 4000, 1600), fonts);
        }
        RecordingDevice expected;
        {
            QPainter painter(&expected);
            painter.setFont(reportFont(item.font));
            const QRectF r = item.rect.adjusted(30, 0, -30, 0);
            const int align = c.alignment == Align::Right    ? Qt::AlignRight
                              : c.alignment == Align::Center ? Qt::AlignHCenter
                              : c.alignment == Align::Justify ? Qt::AlignJustify
                                                              : Qt::AlignLeft;
            const QFontMetricsF metrics(painter.font());
            const bool fits = !item.text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(item.text) <= r.width();
            // Wrapped within the cell it needs no clip.
            const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, r.width(), 1e9), Qt::TextWordWrap, item.text);
            const bool within = wrapped.height() <= r.height() && wrapped.width() <= r.width();
            for (int i = 0; i < 2; ++i) {
                if (fits) {
                    painter.drawText(r, align | Qt::AlignTop, item.text);
                } else if (within) {
                    painter.drawText(r, align | Qt::AlignTop | Qt::TextWordWrap, item.text);
                } else {
                    painter.save();
                    painter.setClipRect(r.adjusted(-20, -20, 20, 20), Qt::IntersectClip);
                    painter.drawText(r, align | Qt::AlignTop | Qt::TextWordWrap, item.text);
                    painter.restore();
                }
            }
        }
        EXPECT_GE(expected.engine.ops.size(), 2);
        EXPECT_EQ(drawn.engine.ops, expected.engine.ops);
    }
}

// A contractor list with a date column: what a colleague opens in a spreadsheet.
TEST_F(ReportTest, RecordExportsOpenInSpreadsheets)
{
    ReportDefinition d = fixtureLayout();
    d.sections[2].objects.append(field(QStringLiteral("datData"), 8000, QStringLiteral("Data")));
    d.sections[2].objects.removeIf([](const ReportObject &o) { return o.Name != u"txtNazwa" && o.Name != u"datData"; });
    d.sections[1].objects = {text(QStringLiteral("kolData"), 8000, QStringLiteral("Data")),
                             text(QStringLiteral("kolNazwa"), 1000, QStringLiteral("Nazwa"))};
    Report report(d);
    // The second name is an address as the correspondence register keeps it, a no-break space
    // between the town and the street: an ordinary space in every cell.
    db::Recordset rs = db.openRecordset(QStringLiteral(
        "SELECT 1, 'Łódź „Żuraw”', 'G', 10000, '2026-01-03' UNION ALL "
        "SELECT 2, 'Kraków' || char(160) || 'Długa 1', 'G', 20000, '2026-01-04 08:30:00'"));
    report.SetDataSource(rs);
    ExportOptionSet &o = report.ExportOptions();
    const auto exported = [&](int code, const QString &separator, bool headings) {
        o.FormatType = code;
        o.CharFieldDelimiter = separator;
        o.CharHasColumnHeadings = headings;
        o.UseReportDateFormat = false;
        o.DiskFileName = dir.file(QStringLiteral("r%1").arg(code));
        report.Export();
        QFile file(o.DiskFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray bom("\xEF\xBB\xBF");
    const struct {
        int code;
        const char *separator;
        bool headings;
        const char *expected;
    } cases[] = {
        {5, ";", true, "\"Nazwa\";\"Data\"\r\n\"Łódź „Żuraw”\";\"2026-01-03\"\r\n\"Kraków Długa 1\";\"2026-01-04 08:30:00\"\r\n"},
        {5, "", false, "\"Łódź „Żuraw”\",\"2026-01-03\"\r\n\"Kraków Długa 1\",\"2026-01-04 08:30:00\"\r\n"},
        {6, "", false, "\"Łódź „Żuraw”\"\t\"2026-01-03\"\r\n\"Kraków Długa 1\"\t\"2026-01-04 08:30:00\"\r\n"},
        {6, ";", true, "\"Nazwa\";\"Data\"\r\n\"Łódź „Żuraw”\";\"2026-01-03\"\r\n\"Kraków Długa 1\";\"2026-01-04 08:30:00\"\r\n"},
        {7, "|", true, "\"Nazwa\"|\"Data\"\r\n\"Łódź „Żuraw”\"|\"2026-01-03\"\r\n\"Kraków Długa 1\"|\"2026-01-04 08:30:00\"\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(exported(c.code, QString::fromUtf8(c.separator), c.headings), bom + QByteArray(c.expected));
    }
    EXPECT_EQ(exported(9, QString(), true), QByteArray("Nazwa\tData\r\nŁódź „Żuraw”\t03.01.2026\r\nKraków Długa 1\t04.01.2026 08:30\r\n"));

    // DIF in Windows-1250: the headings as the first tuple, dates without a time of midnight.
    const QByteArray dif = exported(2, QString(), true);
    EXPECT_TRUE(dif.startsWith("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0,3\r\n")) << dif.constData();
    EXPECT_TRUE(dif.contains("BOT\r\n1,0\r\n\"Nazwa\"\r\n1,0\r\n\"Data\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"\xA3\xF3\x64\x9F \x84\xAFuraw\x94\"\r\n"
                             "1,0\r\n\"2026-01-03\"\r\n"))
        << dif.toHex(' ').constData();
    EXPECT_TRUE(dif.contains("\"Krak\xF3w D\xB3uga 1\"")) << dif.toHex(' ').constData();
    EXPECT_FALSE(dif.contains(bom));

    // XLSX: dates are date cells (days since 1899-12-30) with a date format.
    o.FormatType = 30;
    o.DiskFileName = dir.file(QStringLiteral("r.xlsx"));
    report.Export();
    const QByteArray sheet = test::zipEntry(o.DiskFileName, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray styles = test::zipEntry(o.DiskFileName, QStringLiteral("xl/styles.xml"));
    const QRegularExpression dateCell(QStringLiteral("<c r=\"B1\" s=\"(\\d+)\"><v>46025</v></c>"));
    const QRegularExpressionMatch cell = dateCell.match(QString::fromUtf8(sheet));
    ASSERT_TRUE(cell.hasMatch()) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<c r=\"B2\" s=\"") && sheet.contains("><v>46026.35416666")) << sheet.constData();
    EXPECT_TRUE(styles.contains("formatCode=\"dd.mm.yyyy\"")) << styles.constData();
    EXPECT_TRUE(styles.contains("formatCode=\"dd.mm.yyyy hh:mm\""));
    EXPECT_TRUE(sheet.contains("<t>Kraków Długa 1</t>")) << sheet.constData();
}

TEST_F(ReportTest, FailedExportLeavesTheFileAsItWas)
{
    auto report = bound(3);
    const QString path = dir.file(QStringLiteral("r.csv"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("stary");
    existing.close();
    ExportOptionSet &o = report->ExportOptions();
    o.DiskFileName = path;
    o.FormatType = 31;
    o.PDFExportAllPages = false;
    o.PDFFirstPageNumber = 5;  // beyond the last page
    o.PDFLastPageNumber = 9;
    EXPECT_THROW(report->Export(), ReportError);
    o.FormatType = 99;
    EXPECT_THROW(report->Export(), ReportError);
    o.FormatType = 5;
    o.DiskFileName = dir.file(QStringLiteral("brak/r.csv"));
    EXPECT_THROW(report->Export(), ReportError);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("stary"));
    EXPECT_FALSE(QFile::exists(o.DiskFileName));
}

TEST_F(ReportTest, PrintOutPrintsTheAskedPages)
{
    auto report = bound(120);
    const QString path = dir.file(QStringLiteral("druk.pdf"));
    bool asked = false;
    // The prompter stands for the print dialog: here it sends the job into a file.
    report->printPrompter = [&](QPrinter &printer) {
        asked = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
    report->PrintOut(true, 1, true, 2, 0);
    EXPECT_TRUE(asked);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("/Count 2"));

    // A prompter that cancels prints nothing; a range past the last page is refused.
    report->printPrompter = [](QPrinter &) { return false; };
    EXPECT_NO_THROW(report->PrintOut(true, 1, true, 1, 0));
    report->printPrompter = [&](QPrinter &printer) {
        printer.setOutputFileName(dir.file(QStringLiteral("nic.pdf")));
        return true;
    };
    EXPECT_THROW(report->PrintOut(true, 1, true, 4, 9), ReportError);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("nic.pdf"))));
}

TEST_F(ReportTest, ViewerPagesAndZoom)
{
    auto report = bound(120);
    int layouts = 0;
    report->onFormat(QStringLiteral("Section2"), [&](Report &, const FormatInfo &info) { layouts += info.pageNumber == 1; });
    reportview::ReportViewer viewer;
    viewer.resize(600, 800);
    viewer.setReportSource(report.get());
    ASSERT_TRUE(viewer.ViewReport());
    EXPECT_FALSE(viewer.IsBusy());
    viewer.ShowNextPage();
    EXPECT_EQ(viewer.GetCurrentPageNumber(), 2);
    viewer.ShowLastPage();
    viewer.ShowNextPage();
    EXPECT_EQ(viewer.GetCurrentPageNumber(), 3);
    viewer.ShowNthPage(1);
    viewer.ShowPreviousPage();
    EXPECT_EQ(viewer.GetCurrentPageNumber(), 1);

    QList<int> zooms;
    QObject::connect(&viewer, &reportview::ReportViewer::ZoomLevelChanged, [&](int level) { zooms.append(level); });
    viewer.Zoom(150);
    viewer.Zoom(150);
    viewer.Zoom(reportview::ReportViewer::PageWidth);
    EXPECT_EQ(zooms, (QList<int>{150, 1}));
    viewer.grab();  // draws the page shown
    EXPECT_EQ(layouts, 1);  // the pages were laid out once
}

// A long report shows its first page before the rest is laid out; the page count and the
// "Strona N z M" texts come when the last page is laid out.
TEST_F(ReportTest, ViewerShowsTheFirstPageWhileTheRestIsLaidOut)
{
    auto report = bound(120);
    int details = 0;
    report->onFormat(QStringLiteral("Section3"), [&](Report &, const FormatInfo &) { ++details; });
    reportview::ReportViewer viewer;
    viewer.resize(600, 800);
    viewer.setReportSource(report.get());
    QList<int> counted;
    QObject::connect(&viewer, &reportview::ReportViewer::pageCountChanged, [&](int pages) { counted.append(pages); });
    ASSERT_TRUE(viewer.ViewReport());
    EXPECT_FALSE(viewer.pageCountKnown());
    EXPECT_EQ(viewer.pageCount(), 1);
    EXPECT_LT(details, 60);
    EXPECT_EQ(texts(QList<Page>{report->page(0)}, QStringLiteral("opiStrona")), QStringList{QString()});
    viewer.grab();

    // The rest behind it, while events run.
    waitFor([&] { return !counted.isEmpty(); });
    ASSERT_EQ(counted, QList<int>{3});
    EXPECT_TRUE(viewer.pageCountKnown());
    EXPECT_EQ(details, 120);
    EXPECT_EQ(texts(report->document(), QStringLiteral("opiStrona")),
              (QStringList{"Strona 1 z 3", "Strona 2 z 3", "Strona 3 z 3"}));

    // A page not laid out yet is laid out when asked for; the sums are those of a whole layout.
    const QStringList sums = texts(report->document(), QStringLiteral("sumRazem"));
    report->invalidate();
    viewer.setReportSource(report.get());
    ASSERT_TRUE(viewer.ViewReport());
    viewer.ShowLastPage();
    EXPECT_EQ(viewer.GetCurrentPageNumber(), 3);
    EXPECT_TRUE(viewer.pageCountKnown());
    EXPECT_EQ(texts(report->document(), QStringLiteral("sumRazem")), sums);
    EXPECT_EQ(counted, (QList<int>{3, 3}));
}

// A forward-only source is converted as far as the first page needs, the rest behind it; the
// layout is that of the rows bound at once. A late row that does not suit is said when it is read, and
// the report never passes for complete without it.
TEST_F(ReportTest, ForwardOnlySourceIsReadAsThePagesNeedIt)
{
    const int n = 2000;
    const auto wholeReport = bound(n);
    const Document &whole = wholeReport->document();

    auto report = boundLazily(n);
    EXPECT_FALSE(report->rowsComplete());
    EXPECT_LT(report->rowsRead(), 100);
    {
        reportview::ReportViewer viewer;
        viewer.resize(600, 800);
        viewer.setReportSource(report.get());
        QList<int> counted;
        QObject::connect(&viewer, &reportview::ReportViewer::pageCountChanged, [&](int pages) { counted.append(pages); });
        ASSERT_TRUE(viewer.ViewReport());
        EXPECT_LT(report->rowsRead(), 200);
        EXPECT_FALSE(viewer.pageCountKnown());
        waitFor([&] { return !counted.isEmpty(); });
        ASSERT_EQ(counted, QList<int>{whole.pageCount()});
        EXPECT_TRUE(report->rowsComplete());
        EXPECT_EQ(viewer.lastError(), QString());
    }
    EXPECT_EQ(report->recordCount(), n);
    for (const char *name : {"sumStrony", "sumPrzen", "sumGrupy", "sumRazem", "opiStrona", "numLp"})
        EXPECT_EQ(texts(report->document(), QString::fromLatin1(name)), texts(whole, QString::fromLatin1(name))) << name;
    EXPECT_EQ(report->document(true).rowCount(), n);

    // The record set is done with once bound: another connection commits while the preview
    // shows its first page, and the preview closed then takes none of the rows left.
    auto closed = boundLazily(n);
    db::Database other;
    other.open(db.path());
    other.setBusyTimeout(0);
    {
        reportview::ReportViewer viewer;
        viewer.setReportSource(closed.get());
        ASSERT_TRUE(viewer.ViewReport());
        EXPECT_NO_THROW(other.execute(QStringLiteral("CREATE TABLE saved (a)")));
    }
    EXPECT_LT(closed->rowsRead(), 200);
    EXPECT_EQ(closed->recordCount(), n);

    // Row 1500 does not suit: the first page shows, the failure comes behind it, once, when the
    // layout reaches the row; the pages laid out before it stay.
    auto bad = boundLazily(n, 1500);
    reportview::ReportViewer viewer;
    viewer.setReportSource(bad.get());
    int failures = 0;
    QObject::connect(&viewer, &reportview::ReportViewer::layoutFailed, [&] { ++failures; });
    ASSERT_TRUE(viewer.ViewReport());
    waitFor([&] { return failures > 0; });
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(viewer.lastError().contains(QStringLiteral("\"x\"")));
    EXPECT_TRUE(viewer.failure());
    EXPECT_FALSE(viewer.pageCountKnown());
    EXPECT_LT(viewer.pageCount(), whole.pageCount());
    EXPECT_THROW(bad->document(), ReportError);
    EXPECT_THROW(bad->recordCount(), ReportError);
}

// The pages and records of a document go into a file of the user's own folder once they outgrow
// memory, and come back as they were laid out: every look of an item, places that a float does
// not keep, the page count filled in once known, every kind of value.
TEST(DocumentSpool, PagesAndRecordsComeBackAsLaidOut)
{
    test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("spool"));
    QImage logo(4, 2, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    Document doc(folder, 1);  // past one byte: every page in the file
    doc.pageSize = QSizeF(11906, 16838);
    QList<Page> pages;
    for (int p = 0; p < 3; ++p) {
        Page page;
        for (int i = 0; i < 40; ++i) {
            PageItem item;
            item.kind = i % 5 == 0 ? ObjectKind::Picture : i % 3 == 0 ? ObjectKind::Line : ObjectKind::Field;
            item.alignment = i % 2 ? Align::Right : Align::Justify;
            item.name = QStringLiteral("txtPole%1").arg(i % 7);
            item.rect = QRectF(100 + i % 4, 1000.1 + i * 207.953125 + p, 900 + i % 3, 206.953125 + (i % 2) * 0.1);
            item.text = i % 4 ? QStringLiteral("Źdźbło „%1” ł\n%2").arg(i).arg(p) : QString();
            item.font = {i % 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman"), 8.5 + i % 2, i % 2 == 0, i % 3 == 0,
                         i % 7 == 0};
            item.rotation = i % 6 == 0 ? 90 : 0;
            item.textColor = quint32(i);
            item.borderColor = kNoColor;
            item.sides[i % 4] = 1 + i % 2;
            item.lineStyle = i % 3;
            item.lineColor = 0x80000012u;
            item.lineThickness = 1 + i % 2;
            item.fillColor = i % 2 ? kNoColor : 0x00C0C0C0u;
            item.shadow = i % 9 == 0;
            item.wrap = i % 2 == 1;
            if (item.kind == ObjectKind::Picture)
                item.picture = logo;
            page.items.append(item);
        }
        // Items 1 and 2 show the page count: empty as laid out.
        page.items[1].text.clear();
        page.items[2].text.clear();
        pages.append(page);
        doc.addPage(page, {{1, true, p + 1}, {2, false, p + 1}});
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());  // a file no name reaches
    const auto same = [](const PageItem &a, const PageItem &b) {
        return a.kind == b.kind && a.alignment == b.alignment && a.name == b.name && a.rect == b.rect && a.text == b.text
               && a.font.name == b.font.name && a.font.size == b.font.size && a.font.bold == b.font.bold
               && a.font.italic == b.font.italic && a.font.underline == b.font.underline && a.rotation == b.rotation
               && a.textColor == b.textColor && a.borderColor == b.borderColor && std::equal(a.sides, a.sides + 4, b.sides)
               && a.lineStyle == b.lineStyle && a.lineColor == b.lineColor && a.lineThickness == b.lineThickness
               && a.fillColor == b.fillColor && a.shadow == b.shadow && a.wrap == b.wrap && a.picture == b.picture;
    };
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const Page back = doc.page(p);
        ASSERT_EQ(back.items.size(), pages.at(p).items.size());
        EXPECT_EQ(back.items.at(1).text, QString());  // the count not known yet
        for (int i = 0; i < back.items.size(); ++i)
            EXPECT_TRUE(same(back.items.at(i), pages.at(p).items.at(i))) << p << ' ' << i;
    }
    doc.setPageTotal(3);
    EXPECT_EQ(doc.page(1).items.at(1).text, QStringLiteral("Strona 2 z 3"));
    EXPECT_EQ(doc.page(2).items.at(2).text, QStringLiteral("3"));
    EXPECT_THROW(doc.page(3), ReportError);

    DetailRow row;
    row.values = {QVariant(), QVariant(qint64(-7)), QVariant(2.5), QVariant::fromValue(Money::fromRaw(17345000)), QVariant(true),
                  QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 30))), QVariant(QDate(2026, 3, 5)), QVariant(QStringLiteral("Łódź"))};
    row.texts = {QString(), QStringLiteral("-7"), QStringLiteral("2,50"), QStringLiteral("1 734,50"), QStringLiteral("Tak"),
                 QStringLiteral("05.03.2026 14:30"), QStringLiteral("05.03.2026"), QStringLiteral("Łódź")};
    for (int i = 0; i < 600; ++i)
        doc.addRow(row);
    EXPECT_EQ(doc.rowCount(), 600);
    int read = 0;
    doc.forEachRow([&](const DetailRow &back) {
        ++read;
        EXPECT_EQ(back.values, row.values);
        EXPECT_EQ(back.texts, row.texts);
    });
    EXPECT_EQ(read, 600);
}

// A format handler that throws leaves its instance as it stood; the layout goes on and the first
// failure is kept for the caller to report once.
TEST_F(ReportTest, FailingHandlerIsKeptOnceAndTheLayoutGoesOn)
{
    auto report = bound(120);
    report->onFormat(QStringLiteral("Section3"), [](Report &r, const FormatInfo &info) {
        if (info.recordNumber % 50 == 7)
            throw ReportError(QStringLiteral("rekord %1").arg(info.recordNumber));
        r.object(QStringLiteral("txtNazwa")).Suppress = false;
    });
    EXPECT_EQ(report->pageCount(), 3);
    EXPECT_EQ(texts(report->document(), QStringLiteral("txtNazwa")).size(), 120);
    const std::exception_ptr failure = report->takeHandlerFailure();
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("rekord 7"));
    }
    EXPECT_FALSE(report->takeHandlerFailure());
}

}  // namespace
