#pragma once

// A report layout as data: the page, the declared fields of its one data table "dao", the
// sections in layout order and their named objects. Positions and sizes are in twips (1440 per
// inch), relative to the top left corner of the object's section.

#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace kv::report {

enum class FieldType { Long, Integer, Byte, Number, Currency, YesNo, DateTime, Text, Memo };

struct FieldDef {
    QString name;          // as formulas address it: {dao.<name>}
    FieldType type = FieldType::Text;
    int size = 0;          // characters of a text field
    // A trailing field that a record source may leave out; it then reads as Null.
    bool optional = false;
};

enum class ObjectKind { Field = 1, Text = 2, Line = 3, Box = 4, Picture = 5 };

// Where a field object takes its value from.
enum class ValueSource {
    DataField,       // the declared field `field` of the current record
    Formula,         // the formula field named `field`
    Summary,         // see SummarySpec
    PageNumber,
    TotalPageCount,
    PageNofM,        // "Strona N z M"
    RecordNumber,    // the current record's position from 1
    PrintDate,
};

enum class SummaryOp { Sum, Count };
enum class SummaryScope {
    Report,   // from the first record on: a running sum in the details, the total in a footer
    Page,     // the records of the current page
    Carried,  // the records of the pages before the current one
    Group,    // the records of the current group of `groupLevel`
};

struct SummarySpec {
    QString field;
    SummaryOp op = SummaryOp::Sum;
    SummaryScope scope = SummaryScope::Report;
    int groupLevel = 1;
};

enum class Align { Left, Center, Right, Justify };

// Colours are 32-bit values: 0x00BBGGRR, or a system colour with the high bit set. A colour of
// exactly 1 given to a setter keeps the designed colour.
constexpr quint32 kKeepColor = 1;
constexpr quint32 kNoColor = 0xFFFFFFFF;  // transparent fill, no border colour

struct FontSpec {
    QString name = QStringLiteral("Arial");
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class ReportObject {
public:
    QString Name;
    ObjectKind Kind = ObjectKind::Text;

    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Suppress = false;

    // Field and text objects.
    FontSpec Font;
    quint32 TextColor = 0;
    quint32 BorderColor = 0;
    int TopLineStyle = 0;   // 0 no line on that side, 1 a single line
    int BottomLineStyle = 0;
    int LeftLineStyle = 0;
    int RightLineStyle = 0;
    double TextRotationAngle = 0;  // degrees, counter-clockwise
    Align alignment = Align::Left;
    bool canGrow = false;          // a text taller than the object makes its section taller

    // Line and box objects. A line runs from (Left, Top) to (Left + Width, Top + Height).
    int LineStyle = 1;             // 0 none, 1 single, 2 dashed, 3 dotted
    quint32 LineColor = 0;
    int LineThickness = 1;         // in points
    bool HasDropShadow = false;
    quint32 FillColor = kNoColor;

    // Text objects: the text printed. Field objects: where the value comes from.
    QString text;
    ValueSource source = ValueSource::DataField;
    QString field;
    SummarySpec summary;
    // A display format for numbers ("0", "#,##0.00") and dates ("dd.MM.yyyy", "HH:mm"); empty
    // gives the format of the value's type.
    QString format;

    // Picture objects.
    QImage picture;

    void SetText(const QString &value) { text = value; }
    void setTextColor(quint32 c) { if (c != kKeepColor) TextColor = c; }
    void setBorderColor(quint32 c) { if (c != kKeepColor) BorderColor = c; }
    void setLineColor(quint32 c) { if (c != kKeepColor) LineColor = c; }
    void setFillColor(quint32 c) { if (c != kKeepColor) FillColor = c; }

    // Boxes are also placed by their edges.
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    void setRight(double right) { Width = right - Left; }
    void setBottom(double bottom) { Height = bottom - Top; }
};

enum class SectionRole { ReportHeader, PageHeader, Details, ReportFooter, PageFooter, GroupHeader, GroupFooter };

class Section {
public:
    QString Name;
    SectionRole role = SectionRole::Details;
    double Height = 0;
    double Width = 0;              // the printable width of the page; kept by the report
    bool Suppress = false;
    bool newPageAfter = false;     // details: each record on a page of its own
    // Group sections: the group's level from 1 (outermost) and the declared field it breaks on.
    int groupLevel = 0;
    QString groupField;
    QList<ReportObject> objects;

    QList<ReportObject> &ReportObjects() { return objects; }
    ReportObject *find(const QString &name);
};

struct FormulaDef {
    QString name;
    QString text;
};

enum class Orientation { Portrait = 1, Landscape = 2 };

struct ReportDefinition {
    QString name;
    // Summary properties.
    QString title;
    QString keywords;
    QString comments;
    QString templateName;

    int paperSize = 9;  // a paper size code: 9 A4; 0 the printer's default
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 567;   // 1 cm
    double rightMargin = 567;
    double topMargin = 567;
    double bottomMargin = 567;

    QList<FieldDef> fields;
    QList<FormulaDef> formulas;  // addressed by position from 1
    QList<Section> sections;     // Section1, Section2, ... in layout order
};

}  // namespace kv::report
