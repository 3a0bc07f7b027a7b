/*
 * Turns short text descriptions into complete report definitions. The object factories build on
 * one another, baseLayout assembles the five standard sections from them, and listLayout parses a
 * column string and adds matching headings, values and sums. columnSpan reads positions back from
 * finished details, so it has to be called after the columns exist. Callers reach the standard
 * sections by index, which makes their order in baseLayout part of the contract.
 */
#include "reports/layout_builder.h"

#include <QRegularExpression>

namespace kv::reports {

using namespace kv::report;

namespace {

// Positions and sizes use 567 units to the centimetre, as the 9 cm business card of 5103 units
// shows; the margin is thus 1 cm.
constexpr double kMargin = 567;
constexpr double kRowHeight = 260;
constexpr quint32 kHeadingFill = 0x00E8E8E8;

// Makes an object name from ASCII letters and digits. A dot vanishes and leaves the next letter's
// case alone, while any other dropped character capitalises it: "swkom.Nazwa" gives "SwkomNazwa",
// "Nr dok." gives "NrDok" and "Załączniki" gives "ZaCzniki". Headings with Polish letters
// therefore need an explicit name when other code looks the object up.
QString identifier(const QString &text)
{
    QString out;
    bool upper = true;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            out += upper ? c.toUpper() : c;
            upper = false;
        } else if (c == QLatin1Char('.')) {
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

}  // namespace

void cellBorders(ReportObject &o)
{
    o.TopLineStyle = o.BottomLineStyle = o.LeftLineStyle = o.RightLineStyle = 1;
}

// Reads entries such as "Orgikop:T60?": the mark makes the field optional, the last colon
// separates the name, and the letter picks the type. Each entry must have a type, since its first
// character is read without a test.
QList<FieldDef> parseFields(const QString &spec)
{
    QList<FieldDef> fields;
    for (const QString &part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString entry = part.trimmed();
        FieldDef f;
        // The mark has to go before the split; left in place, the size "60?" would convert to 0.
        if (entry.endsWith(QLatin1Char('?'))) {
            f.optional = true;
            entry.chop(1);
        }
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        f.name = entry.left(colon);
        const QString type = entry.mid(colon + 1);
        switch (type.at(0).toLatin1()) {
        case 'L': f.type = FieldType::Long; break;
        case 'I': f.type = FieldType::Integer; break;
        case 'B': f.type = FieldType::Byte; break;
        case 'N': f.type = FieldType::Number; break;
        case 'C': f.type = FieldType::Currency; break;
        case 'Y': f.type = FieldType::YesNo; break;
        case 'D': f.type = FieldType::DateTime; break;
        case 'M': f.type = FieldType::Memo; break;
        default:
            // Every letter not listed above counts as text, and a type without digits gets size 0.
            f.type = FieldType::Text;
            f.size = type.mid(1).toInt();
            break;
        }
        fields.append(f);
    }
    return fields;
}

ReportObject textObject(const QString &name, double left, double top, double width, double height, const QString &text,
                        double fontSize, bool bold)
{
    ReportObject o;
    o.Name = name;
    o.Kind = ObjectKind::Text;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    o.text = text;
    o.Font.size = fontSize;
    o.Font.bold = bold;
    return o;
}

// Built on textObject with the source switched to a data field; formulaObject and sumObject build
// on this in turn, so a change of defaults here reaches them too.
ReportObject fieldObject(const QString &name, double left, double top, double width, double height,
                         const QString &field, double fontSize)
{
    ReportObject o = textObject(name, left, top, width, height, {}, fontSize);
    o.Kind = ObjectKind::Field;
    o.source = ValueSource::DataField;
    o.field = field;
    return o;
}

ReportObject formulaObject(const QString &name, double left, double top, double width, double height,
                           const QString &formula, double fontSize)
{
    // The formula's name travels in the field member. Only the source tells it from a data field,
    // which is why columnSpan checks the source before comparing fields.
    ReportObject o = fieldObject(name, left, top, width, height, formula, fontSize);
    o.source = ValueSource::Formula;
    return o;
}

ReportObject sumObject(const QString &name, double left, double top, double width, const QString &field,
                       SummaryScope scope, int groupLevel)
{
    // The summed field goes into summary while the object's own field stays empty, so columnSpan
    // cannot mistake a sum for a column's value.
    ReportObject o = fieldObject(name, left, top, width, kRowHeight, {}, 8);
    o.source = ValueSource::Summary;
    o.summary = {field, SummaryOp::Sum, scope, groupLevel};
    o.alignment = Align::Right;
    o.Font.bold = true;
    return o;
}

ReportObject lineObject(const QString &name, double left, double top, double width, double height)
{
    ReportObject o;
    o.Name = name;
    o.Kind = ObjectKind::Line;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    return o;
}

ReportObject boxObject(const QString &name, double left, double top, double width, double height)
{
    ReportObject o = lineObject(name, left, top, width, height);
    o.Kind = ObjectKind::Box;
    return o;
}

ReportObject pictureObject(const QString &name, double left, double top, double width, double height)
{
    ReportObject o = lineObject(name, left, top, width, height);
    o.Kind = ObjectKind::Picture;
    // Until the logo is set, the picture is one white pixel.
    o.picture = QImage(1, 1, QImage::Format_RGB32);
    o.picture.fill(Qt::white);
    return o;
}

// Leaves the group level and group field unset; callers making group headers or footers must fill
// them in.
Section section(const QString &name, SectionRole role, double height, QList<ReportObject> objects)
{
    Section s;
    s.Name = name;
    s.role = role;
    s.Height = height;
    s.objects = std::move(objects);
    return s;
}

// Takes the margin off both sides: 11900 - 1134 = 10766 in portrait and 16840 - 1134 = 15706 in
// landscape.
double printableWidth(Orientation orientation)
{
    return (orientation == Orientation::Landscape ? 16840.0 : 11900.0) - 2 * kMargin;
}

ReportDefinition baseLayout(const LayoutBase &base)
{
    ReportDefinition d;
    d.name = base.name;
    d.title = base.title;
    d.templateName = base.name;
    d.orientation = base.orientation;
    d.fields = parseFields(base.fields);
    const double w = printableWidth(base.orientation);

    QList<ReportObject> header;
    header.append(boxObject(QStringLiteral("boxNaglowek"), 0, 0, w, 1420));
    header.append(pictureObject(QStringLiteral("picLogo"), 60, 60, 1700, 1300));
    for (int i = 0; i < 6; ++i) {
        ReportObject line = textObject(QStringLiteral("nagRap%1").arg(i + 1), 1900, 60 + i * 220, w - 5600, 220, {},
                                       i == 0 ? 10 : 8, i == 0);
        header.append(line);
    }
    ReportObject packageText = textObject(QStringLiteral("rapPakiet"), w - 3600, 60, 3540, 220, {}, 7);
    packageText.alignment = Align::Right;
    packageText.Font.italic = true;
    header.append(packageText);
    ReportObject ident = textObject(QStringLiteral("rapIdent"), w - 3600, 280, 3540, 220, {}, 7);
    ident.alignment = Align::Right;
    header.append(ident);
    ReportObject title = textObject(QStringLiteral("tytRaport"), 0, 1500, w, 380, base.title, 14, true);
    title.alignment = Align::Center;
    header.append(title);
    if (base.registerLine) {
        ReportObject reg = textObject(QStringLiteral("ptyRejestr"), 0, 1880, w, 260, {}, 10, true);
        reg.alignment = Align::Center;
        header.append(reg);
    }
    // The filter keeps its place with or without the register line. It ends at 2410, just above
    // the headings at 2450, and must not grow into them.
    ReportObject filter = textObject(QStringLiteral("rapFiltr"), 0, 2150, w, 260, {}, 7);
    filter.Font.italic = true;
    filter.canGrow = false;
    header.append(filter);

    ReportObject page = fieldObject(QStringLiteral("opiStrona"), w - 3000, 60, 3000, 220, {}, 7);
    page.source = ValueSource::PageNofM;
    page.alignment = Align::Right;
    // Indexes 1 to 4 are used directly by listLayout and the layout functions, so further sections
    // are appended after these five. The report header and footer start with height 0 and take no
    // room until something is put into them.
    d.sections = {
        section(QStringLiteral("Section1"), SectionRole::ReportHeader, 0),
        section(QStringLiteral("Section2"), SectionRole::PageHeader, kHeadingsTop, header),
        section(QStringLiteral("Section3"), SectionRole::Details, kRowHeight),
        section(QStringLiteral("Section4"), SectionRole::ReportFooter, 0),
        section(QStringLiteral("Section5"), SectionRole::PageFooter, 340,
                {lineObject(QStringLiteral("linStopka"), 0, 30, w), page}),
    };
    return d;
}

ReportDefinition listLayout(const ListLayout &spec)
{
    ReportDefinition d = baseLayout(spec.base);
    d.formulas = spec.formulas;
    const double w = printableWidth(spec.base.orientation);

    struct Column {
        QString heading, source, name;
        double weight = 1;
    };
    QList<Column> columns;
    double total = 0;
    // Each entry is split at its colons and missing parts read as empty: "Lp:#:4" becomes a column
    // named Lp, and "::8:Pusta" a blank one without heading, weight 8, named Pusta. A heading
    // cannot contain a colon or a bar.
    for (const QString &entry : spec.columns.split(QLatin1Char('|'))) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        Column c;
        c.heading = parts.value(0).trimmed();
        c.source = parts.value(1).trimmed();
        c.weight = parts.value(2).toDouble();
        c.name = parts.value(3).trimmed();
        if (c.name.isEmpty())
            c.name = c.source == QLatin1String("#") ? QStringLiteral("Lp")
                     : c.source.isEmpty()          ? identifier(c.heading)
                                                   : identifier(c.source.startsWith(QLatin1Char('@')) ? c.source.mid(1) : c.source);
        total += c.weight;
        columns.append(c);
    }

    // These references point into d.sections, so no section may be appended while they are in use.
    Section &header = d.sections[1];
    Section &details = d.sections[2];
    header.Height = kHeadingsTop + 420;
    double left = 0;
    for (const Column &c : columns) {
        // Weights need not add up to 100, because each is divided by their total. Rounding down
        // keeps the columns within the page: weight 9 of 100 in portrait gives 968 of 10766. Each
        // column starts where the previous one ended, so no gaps appear.
        const double width = std::floor(w * c.weight / total);
        ReportObject heading = textObject(QStringLiteral("kol") + c.name, left, kHeadingsTop, width, 420, c.heading, 8, true);
        heading.alignment = Align::Center;
        heading.FillColor = kHeadingFill;
        heading.canGrow = true;  // a heading of three lines makes the header taller
        cellBorders(heading);
        header.objects.append(heading);

        ReportObject value;
        if (c.source == QLatin1String("#")) {
            value = fieldObject(QStringLiteral("numLp"), left, 0, width, kRowHeight, {});
            value.source = ValueSource::RecordNumber;
            value.alignment = Align::Right;
        } else if (c.source.startsWith(QLatin1Char('@'))) {
            value = formulaObject(QStringLiteral("txt") + c.name, left, 0, width, kRowHeight, c.source.mid(1));
            value.canGrow = true;
        } else if (c.source.isEmpty()) {
            value = textObject(QStringLiteral("txt") + c.name, left, 0, width, kRowHeight);
            value.canGrow = true;
        } else {
            // A source that is not declared counts as text. The comparison ignores case, so the
            // spelling in the column string may differ from the field list.
            FieldType type = FieldType::Text;
            for (const FieldDef &f : d.fields)
                if (f.name.compare(c.source, Qt::CaseInsensitive) == 0)
                    type = f.type;
            // The prefix must stay three characters long, because columnSpan cuts exactly three to
            // recover the column's name. It also decides the behaviour: numbers align right, dates
            // are centred, and text may grow in height.
            QString prefix = QStringLiteral("txt");
            if (type == FieldType::DateTime)
                prefix = QStringLiteral("dat");
            else if (type != FieldType::Text && type != FieldType::Memo && type != FieldType::YesNo)
                prefix = QStringLiteral("num");
            value = fieldObject(prefix + c.name, left, 0, width, kRowHeight, c.source);
            if (prefix == QLatin1String("num"))
                value.alignment = Align::Right;
            else if (prefix == QLatin1String("dat"))
                value.alignment = Align::Center;
            else
                value.canGrow = true;
        }
        cellBorders(value);
        details.objects.append(value);
        left += width;
    }

    if (!spec.sums.isEmpty()) {
        Section &footer = d.sections[3];
        footer.Height = 600;
        footer.objects.append(textObject(QStringLiteral("opiRazem"), 0, 60, 2500, 260, QStringLiteral("Razem:"), 8, true));
        for (const QString &field : spec.sums) {
            // A summed field needs a column of its own; otherwise columnSpan returns 0, 0 and the
            // sum gets no width.
            const auto [x, width] = columnSpan(d, field);
            ReportObject s = sumObject(QStringLiteral("sum") + identifier(field), x, 60, width, field, SummaryScope::Report);
            s.TopLineStyle = 1;
            footer.objects.append(s);
        }
    }
    return d;
}

// A column matches through its data field, ignoring case, or through its object name without the
// prefix, where case counts. The first match in a details section wins.
std::pair<double, double> columnSpan(const ReportDefinition &layout, const QString &key)
{
    const QString name = identifier(key.startsWith(QLatin1Char('@')) ? key.mid(1) : key);
    for (const Section &s : layout.sections) {
        if (s.role != SectionRole::Details)
            continue;
        for (const ReportObject &o : s.objects)
            if ((o.source == ValueSource::DataField && o.field.compare(key, Qt::CaseInsensitive) == 0)
                || o.Name.mid(3) == name)
                return {o.Left, o.Width};
    }
    return {0, 0};
}

}  // namespace kv::reports
