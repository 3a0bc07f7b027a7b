/*
 * Loads and saves the look of printed reports and puts it on a layout before printing. One table
 * pairs database parameters with ReportStyle fields, and both reading and saving walk it in order,
 * so values are matched by position. RepSetStyle prepares the layout: printer and margins, header
 * texts, then either the saved style or the layout's own look, then the logo, and last the filter
 * and identifier texts. The look is settled before the logo because it can overwrite the logo
 * position the later step reads. A std::exception raised while preparing goes to the context's
 * callback, not to the caller.
 */
#include "reports/report_style.h"

#include "core/base_db.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/db/file_reads.h"
#include "platform/report/definition.h"
#include "reports/report_helpers.h"
#include "reports/report_layout.h"

#include <QImage>

#include <exception>
#include <variant>

namespace kv::reports {

namespace {

// The 25 parameters in their order, with the field each fills and its default.
struct StyleField {
    const char *parameter;
    // The member's type decides how the value is converted: text is copied as it is, the two
    // integer types are parsed on reading and printed on saving.
    std::variant<QString ReportStyle::*, qint16 ReportStyle::*, qint32 ReportStyle::*> field;
    const char *fallback;
};

// The order is part of the contract: applyStyle pairs values with entries by index, and
// RepStyleSave stops after the first entry when the layouts' own look is on, so RapStandard has to
// stay first.
const StyleField kFields[] = {
    {"RapStandard", &ReportStyle::Standard, "1"},
    {"RapRamStyl", &ReportStyle::RamStyl, "1"},
    {"RapRamGrub", &ReportStyle::RamGrub, "0"},
    {"RapRamKolLini", &ReportStyle::RamKolLini, "0"},
    {"RapRamKolTla", &ReportStyle::RamKolTla, "16777215"},
    {"RapRamCien", &ReportStyle::RamCien, "0"},
    {"RapLogoMiejsce", &ReportStyle::LogoMiejsce, "Lewy"},
    {"RapLogoRamka", &ReportStyle::LogoRamka, "0"},
    {"RapLogoCien", &ReportStyle::LogoCien, "0"},
    {"RapLogoKolRamki", &ReportStyle::LogoKolRamki, "0"},
    {"RapLinieStyl", &ReportStyle::LinieStyl, "1"},
    {"RapLinieKolor", &ReportStyle::LinieKolor, "0"},
    {"RapEleNaglowek", &ReportStyle::EleNaglowek, ""},
    {"RapEleIdentRap", &ReportStyle::EleIdentRap, ""},
    {"RapEleTytulRap", &ReportStyle::EleTytulRap, ""},
    {"RapElePodtytul", &ReportStyle::ElePodtytul, ""},
    {"RapEleFiltrRap", &ReportStyle::EleFiltrRap, ""},
    {"RapEleNagKolum", &ReportStyle::EleNagKolum, ""},
    {"RapElePoleText", &ReportStyle::ElePoleText, ""},
    {"RapElePoleNume", &ReportStyle::ElePoleNume, ""},
    {"RapElePoleData", &ReportStyle::ElePoleData, ""},
    {"RapElePoleSuma", &ReportStyle::ElePoleSuma, ""},
    {"RapElePoleUwag", &ReportStyle::ElePoleUwag, ""},
    {"RapElePoleOpis", &ReportStyle::ElePoleOpis, ""},
    {"RapElePoleInne", &ReportStyle::ElePoleInne, ""},
};

// The number a text begins with, from its leading digits (a part without digits is 0).
int leadingInt(const QString &text)
{
    // Reads an optional sign and then digits up to the first other character, so "255,7" gives 255
    // and "-5 x" gives -5. A number too large for int gives 0, because toInt fails.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    return t.left(end).toInt();
}

// Keeps the bit pattern, so a stored -1 becomes 4294967295.
quint32 colour(qint32 value) { return quint32(value); }

bool startsWith(const QString &name, const char16_t *prefix) { return name.startsWith(QStringView(prefix)); }

// Picks the font text by the object's name, case-sensitively. Only two names starting with "rap"
// have a font of their own; another, such as rapPakiet, falls through to ElePoleInne. The result
// refers into the style passed in, so that style must outlive it.
const QString &elementFont(const ReportStyle &style, const QString &name)
{
    if (startsWith(name, u"nag"))
        return style.EleNaglowek;
    if (startsWith(name, u"kol"))
        return style.EleNagKolum;
    if (startsWith(name, u"txt"))
        return style.ElePoleText;
    if (startsWith(name, u"num"))
        return style.ElePoleNume;
    if (startsWith(name, u"dat"))
        return style.ElePoleData;
    if (startsWith(name, u"sum"))
        return style.ElePoleSuma;
    if (startsWith(name, u"uwa"))
        return style.ElePoleUwag;
    if (startsWith(name, u"opi"))
        return style.ElePoleOpis;
    if (startsWith(name, u"tyt"))
        return style.EleTytulRap;
    if (startsWith(name, u"pty"))
        return style.ElePodtytul;
    if (name == u"rapFiltr")
        return style.EleFiltrRap;
    if (name == u"rapIdent")
        return style.EleIdentRap;
    return style.ElePoleInne;
}

bool isText(const report::ReportObject &o)
{
    return o.Kind == report::ObjectKind::Field || o.Kind == report::ObjectKind::Text;
}

bool isLine(const report::ReportObject &o)
{
    return o.Kind == report::ObjectKind::Line || o.Kind == report::ObjectKind::Box;
}

// An inch is 1440 twips or 25.4 mm, which gives about 56.7 twips per millimetre; 10 mm becomes
// 567.
constexpr double kTwipsPerMm = 56.7;

}  // namespace

// Maps a stored line code to the style number the layout objects use. Codes 1, 2, 5 and above all
// become 1, while 0 and negative codes become 0.
int engineLineStyle(int code)
{
    switch (code) {
    case 0: return 0;
    case 3: return 2;
    case 4: return 3;
    default: return code < 0 ? 0 : 1;
    }
}

namespace {

// The style from the parameters' texts, in the order of kFields.
void applyStyle(ReportStyle &style, const QStringList &values)
{
    // A list shorter than the table leaves the remaining fields as they were.
    for (qsizetype i = 0; i < qsizetype(std::size(kFields)) && i < values.size(); ++i) {
        const QString &text = values.at(i);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(style.*member)>;
                if constexpr (std::is_same_v<T, QString>) {
                    style.*member = text;
                } else {
                    bool ok = false;
                    // The whole text must be a number here, unlike in leadingInt: "12 pt" is
                    // refused and the field keeps its earlier value. Parsing in 64 bits lets an
                    // unsigned colour such as 4294967295 through; it is stored as -1 and colour()
                    // turns it back.
                    const qlonglong number = text.trimmed().toLongLong(&ok);
                    if (ok)
                        style.*member = T(number);
                }
            },
            kFields[i].field);
    }
}

// Lists names and defaults in table order, which is the order applyStyle expects the values back
// in.
QList<core::ParameterDefault> styleParameters()
{
    QList<core::ParameterDefault> parameters;
    for (const StyleField &f : kFields)
        parameters.append({QString::fromUtf8(f.parameter), QString::fromUtf8(f.fallback)});
    return parameters;
}

}  // namespace

void RepStyleRead(db::Database &database, ReportStyle &style)
{
    applyStyle(style, core::BaseParReadToShow(database, styleParameters()));
}

// False means the read was given up; the style is still filled from whatever values came back, so
// the caller must look at the result before relying on it.
bool RepStyleRead(db::Database &database, ReportStyle &style, ui::DialogService &dialogs, const QString &title)
{
    const core::ParametersRead read = core::BaseParReadAsking(database, dialogs, title, styleParameters());
    applyStyle(style, read.values);
    return !read.gaveUp;
}

void RepStyleRead(db::Database &database, ReportStyle &style, core::ShownParameters &shown)
{
    // Cleared first, so nothing remembered from an earlier read can be mixed into what a later
    // save is checked against.
    shown = {};
    applyStyle(style, shown.readToShow(database, styleParameters()));
}

QString RepStyleSavedQuestion()
{
    return QStringLiteral("Styl raportów został zapisany przez innego użytkownika (lub w innym oknie) po otwarciu go w tym "
                          "oknie. Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?");
}

// Returns false when the shown values no longer hold, before any parameter is stored. Without
// shown there is no such check and the values are simply written.
bool RepStyleSave(db::Database &database, const ReportStyle &style, core::ShownParameters *shown)
{
    // With the layouts' own look only the switch is written.
    const bool own = leadingInt(style.Standard) != 0;
    db::Transaction transaction(database);
    // The check covers what is about to be written: 1 for the switch alone, -1 when the whole
    // table follows.
    if (shown && !shown->holds(database, own ? 1 : -1))
        return false;
    QStringList written;
    for (const StyleField &f : kFields) {
        // The reverse of applyStyle: numbers are written as plain decimal text, which it can parse
        // again.
        const QString text = std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(style.*member)>;
                if constexpr (std::is_same_v<T, QString>)
                    return style.*member;
                else
                    return QString::number(style.*member);
            },
            f.field);
        core::storeParameter(database, QString::fromUtf8(f.parameter), text);
        written << text;
        // With the layouts' own look only the switch is written: the style returns when the
        // user switches back.
        if (own)
            break;
    }
    transaction.commit();
    // Told only after the commit, so an exception on the way leaves shown as it was. It receives
    // one text with the layouts' own look, otherwise one per table entry, in table order.
    if (shown)
        shown->committed(written);
    return true;
}

QStringList RepHeaderRead(db::Database &database)
{
    // Starts with three empty lines so that a table without rows still yields three; RepSetStyle
    // takes three empty lines as no company header.
    QStringList lines{QString(), QString(), QString()};
    skipping([&] {
        database.forEachRow(QStringLiteral("SELECT Naglowek1, Naglowek2, Naglowek3 FROM dbfir LIMIT 1"), {},
                            [&lines](const QList<QVariant> &row) {
                                for (int i = 0; i < 3; ++i)
                                    lines[i] = row.value(i).isNull() ? QString() : row.value(i).toString();
                                return false;
                            });
    });
    return lines;
}

// The font text is bold, italic, underline and colour, parted by commas: "1,0,1,255" gives bold,
// upright, underlined text in colour 255. An empty text leaves the object as the layout has it.
void RapSetFont(report::ReportObject &object, const QString &elementFont)
{
    if (elementFont.isEmpty())
        return;
    const QStringList parts = elementFont.split(u',');
    const auto part = [&parts](int i) { return leadingInt(parts.value(i)); };
    // Everything from the fourth part on is joined again, but leadingInt stops at the next comma,
    // so "1,0,0,255,7" still gives 255. Without a fourth part the colour is set to 0.
    const int colourValue = parts.size() > 3 ? leadingInt(parts.mid(3).join(u',')) : 0;
    // Colour 1 is a marker for keeping the layout's own text colour.
    if (colourValue != 1)
        object.setTextColor(quint32(colourValue));
    // A flag is on only when its part is exactly 1; a missing part reads as 0 and switches it off.
    object.Font.bold = part(0) == 1;
    object.Font.italic = part(1) == 1;
    object.Font.underline = part(2) == 1;
}

// Overwrites the look of the lines, boxes and texts in all sections; other kinds of object, the
// logo's picture among them if it is one, are not touched here.
void RapSetElement(ReportLayout &report, const ReportStyle &style, bool bezlogo)
{
    for (report::Section &section : report.Sections()) {
        for (report::ReportObject &o : section.objects) {
            if (isLine(o)) {
                if (o.Name == u"boxNaglowek") {
                    o.LineStyle = engineLineStyle(style.RamStyl);
                    o.HasDropShadow = style.RamCien != 0;
                    o.setLineColor(colour(style.RamKolLini));
                    // Thickness is set only for style 1 and keeps the layout's value otherwise.
                    // RamGrub is divided as a whole number and held at 1 or more: 25 gives 2, and
                    // 5 gives 1 instead of 0.
                    if (o.LineStyle == 1)
                        o.LineThickness = std::max(1, style.RamGrub / 10);
                    o.setFillColor(colour(style.RamKolTla));
                } else {
                    o.setLineColor(colour(style.LinieKolor));
                    // Tests the stored code, not the mapped one: 0 or less hides the line
                    // altogether.
                    if (style.LinieStyl > 0)
                        o.LineStyle = engineLineStyle(style.LinieStyl);
                    else
                        o.Suppress = true;
                }
            } else if (isText(o)) {
                RapSetFont(o, elementFont(style, o.Name));
                // Company lines move to the left edge when no logo stands there: it is on the
                // right, switched off, or left out of this printout.
                if (startsWith(o.Name, u"nag") && (style.LogoMiejsce == u"Prawy" || style.LogoMiejsce.isEmpty() || bezlogo))
                    o.Left = 120;
                o.setBorderColor(colour(style.LinieKolor));
                // Only sides the layout already draws are restyled, so no new borders appear. With
                // LinieStyl 0 the drawn sides are removed.
                for (int *side : {&o.BottomLineStyle, &o.TopLineStyle, &o.LeftLineStyle, &o.RightLineStyle}) {
                    if (*side != 0)
                        *side = engineLineStyle(style.LinieStyl);
                }
            }
        }
    }
    report.invalidate();
}

// Closes the gap the logo would fill. Needed apart from RapSetElement, which does not run with the
// layouts' own look and cannot know that the logo path is empty.
void RapWithoutLogo(ReportLayout &report)
{
    for (report::Section &section : report.Sections()) {
        for (report::ReportObject &o : section.objects) {
            if (isText(o) && startsWith(o.Name, u"nag"))
                o.Left = 120;
        }
    }
    report.invalidate();
}

namespace {

// Section2 carries the company header (its frame and what stands within it: the logo, the
// company lines, the program line, the identifier) above a layout's title, filter line and
// column captions. Without company lines the header goes and what stands below it moves up, so
// the title and captions still head every page; a Section2 with nothing below the header goes
// whole.
void dropCompanyHeader(ReportLayout &report)
{
    report::Section &section = report.section(QStringLiteral("Section2"));
    // Stays at -1 when there is no boxNaglowek; then nothing is moved and the whole section is
    // hidden.
    double bottom = -1;
    for (const report::ReportObject &o : section.objects) {
        if (o.Name == u"boxNaglowek")
            bottom = o.Top + o.Height;
    }
    bool below = false;
    if (bottom >= 0) {
        for (report::ReportObject &o : section.objects) {
            // With a frame at 100 and 1400 high, bottom is 1500: an object at 300 is hidden and
            // one at 1600 moves up to 100.
            if (o.Top < bottom) {
                o.Suppress = true;
            } else {
                o.Top -= bottom;
                // Objects that are already hidden move too but do not count, so they cannot keep
                // an otherwise empty section on the page.
                below = below || !o.Suppress;
            }
        }
    }
    // The section shrinks by the same distance its objects moved, which avoids a blank band: 2400
    // less 1500 leaves 900.
    if (below)
        section.Height = std::max(0.0, section.Height - bottom);
    else
        section.Suppress = true;
    report.invalidate();
}

}  // namespace

// Changes the layout in place, and may change the caller's style as well. If a step throws, the
// settings made before it stay and the later ones are skipped.
void RepSetStyle(ReportLayout &report, ReportStyle &style, const QStringList &headerLines, const QString &filterText,
                 const QString &columns, const QString &paper, const QVariant &identifier, bool bezlogo,
                 const StyleContext &context)
{
    const auto reportError = [&context](const QString &procedure) {
        if (context.errorShow)
            context.errorShow(procedure);
    };
    try {
        report.SelectPrinter(QString(), context.printer, QString());
        // The paper text carries the orientation: "<->" anywhere in it means landscape.
        report.setPaperOrientation(paper.contains(u"<->") ? report::Orientation::Landscape
                                                           : report::Orientation::Portrait);
        core::PrintMargins margins;
        core::RegPrintKeyRead(context.printer, paper, margins);
        // Margins are kept per printer and paper; unless standard is 0 the layout's own margins
        // stand.
        if (margins.standard == 0) {
            // Left and right share 25 mm: a left margin of 10 mm gives 567 twips, and the right
            // one gets 15 mm, 850.5 twips.
            report.setLeftMargin(margins.left * kTwipsPerMm);
            // A left margin above 25 mm leaves no room on the right, never a negative margin.
            report.setRightMargin(std::max(0, 25 - margins.left) * kTwipsPerMm);
            report.setTopMargin(margins.top * kTwipsPerMm);
            report.setBottomMargin(margins.bottom * kTwipsPerMm);
        }
        report.object(QStringLiteral("rapPakiet")).SetText(context.programLine);
        // Lines not supplied keep the layout's text, so the three lines from RepHeaderRead leave
        // nagRap4 and nagRap5 alone.
        for (int line = 1; line <= 5; ++line) {
            if (headerLines.size() >= line)
                report.object(QStringLiteral("nagRap%1").arg(line)).SetText(headerLines.at(line - 1));
        }
        if (headerLines.size() >= 6)
            skipping([&] { report.object(QStringLiteral("nagRap6")).SetText(headerLines.at(5)); });
        // Only the first three lines decide; a fourth to sixth line does not save the header. A
        // missing line counts as empty.
        if (QString(headerLines.value(0) + headerLines.value(1) + headerLines.value(2)).isEmpty())
            dropCompanyHeader(report);

        if (style.Standard == u"0") {
            // Caught separately so that a failure in styling is reported under its own name and
            // the logo, filter and identifier are still handled.
            try {
                RapSetElement(report, style, bezlogo);
            } catch (const std::exception &) {
                reportError(QStringLiteral("RapSetElement"));
            }
        } else {
            // With the layouts' own look a saved "Prawy" or empty position must not move or hide
            // the logo below. The value is written into the caller's style object.
            style.LogoMiejsce = QStringLiteral("Lewy");
            if (bezlogo)
                RapWithoutLogo(report);
        }

        report::ReportObject &logo = report.object(QStringLiteral("picLogo"));
        // The logo is only ever hidden from here on, never shown again, so one hidden together
        // with the company header stays hidden.
        if (style.LogoMiejsce.isEmpty() || bezlogo) {
            logo.Suppress = true;
        } else {
            const QString path = context.logoPath ? context.logoPath() : QString();
            const std::optional<QByteArray> bytes = path.isEmpty() ? std::nullopt : db::readFile(path, db::kPictureLimit);
            // A file that cannot be read or decoded leaves an empty image with the picture still
            // in place; only an empty path, handled next, removes the logo and shifts the company
            // lines.
            report.Logo = bytes ? QImage::fromData(*bytes) : QImage();
            if (path.isEmpty()) {
                report.Logo.reset();
                RapWithoutLogo(report);
                report.object(QStringLiteral("picLogo")).Suppress = true;
            }
            report::ReportObject &picture = report.object(QStringLiteral("picLogo"));
            // As with text colours, 1 keeps the layout's own border colour. The logo's frame and
            // shadow follow the style with either look.
            if (style.LogoKolRamki != 1)
                picture.setBorderColor(colour(style.LogoKolRamki));
            picture.HasDropShadow = style.LogoCien != 0;
            for (int *side : {&picture.BottomLineStyle, &picture.TopLineStyle, &picture.LeftLineStyle, &picture.RightLineStyle})
                *side = engineLineStyle(style.LogoRamka);
            if (style.LogoMiejsce == u"Prawy") {
                const report::ReportObject &pakiet = report.object(QStringLiteral("rapPakiet"));
                // Lines the logo up with the right edge of rapPakiet, less 115: with Left 8000,
                // Width 3000 and a picture 1500 wide, it lands at 9385.
                const double left = pakiet.Left + pakiet.Width - picture.Width - 115;
                report.object(QStringLiteral("picLogo")).Left = left;
            }
        }
        report.ReportComments = columns;
        // Empty filter and identifier texts are not written, so the layout's own text in those
        // objects remains.
        if (!filterText.isEmpty())
            report.object(QStringLiteral("rapFiltr")).SetText(filterText);
        if (!identifier.toString().isEmpty())
            report.object(QStringLiteral("rapIdent")).SetText(identifier.toString());
    } catch (const std::exception &) {
        reportError(QStringLiteral("RepSetStyle"));
    }
}

}  // namespace kv::reports
