#pragma once

// The parts every report layout of the program shares, and the builder of tabular layouts from
// a short description of their columns.
//
// Every layout has Section1 (report header), Section2 (page header: logo, header lines, title,
// register, filter, identifier and the column headings), Section3 (details), Section4 (report
// footer) and Section5 (page footer).

#include "platform/report/definition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::reports {

// A field list in short form: "Name:type, ..." with the types L long, I integer, B byte,
// N number, C currency, Y yes/no, D date-time, T<size> text, M memo; a trailing "?" marks a field
// a record source may leave out.
QList<report::FieldDef> parseFields(const QString &spec);

// Objects.
report::ReportObject textObject(const QString &name, double left, double top, double width, double height,
                                const QString &text = {}, double fontSize = 8, bool bold = false);
report::ReportObject fieldObject(const QString &name, double left, double top, double width, double height,
                                 const QString &field, double fontSize = 8);
report::ReportObject formulaObject(const QString &name, double left, double top, double width, double height,
                                   const QString &formula, double fontSize = 8);
report::ReportObject sumObject(const QString &name, double left, double top, double width, const QString &field,
                               report::SummaryScope scope, int groupLevel = 1);
report::ReportObject lineObject(const QString &name, double left, double top, double width, double height = 0);
report::ReportObject boxObject(const QString &name, double left, double top, double width, double height);
report::ReportObject pictureObject(const QString &name, double left, double top, double width, double height);
// Rules on all four sides, as a table cell.
void cellBorders(report::ReportObject &object);
report::Section section(const QString &name, report::SectionRole role, double height,
                        QList<report::ReportObject> objects = {});

// The printable width of A4 in the orientation, less the designed margins.
double printableWidth(report::Orientation orientation);

// A layout with the five standard sections; the page header holds the logo, the header lines,
// the title (`tytRaport`), `rapPakiet`, `rapIdent`, `rapFiltr`, `boxNaglowek` and, when asked,
// `ptyRejestr`. Section2's height leaves room for column headings from headingsTop.
struct LayoutBase {
    QString name;
    QString title;
    report::Orientation orientation = report::Orientation::Portrait;
    QString fields;  // short form, see parseFields
    bool registerLine = true;
};
report::ReportDefinition baseLayout(const LayoutBase &base);
constexpr double kHeadingsTop = 2450;

// A tabular layout: one column per entry of "heading:source:weight[:name]" joined by "|".
// source: a declared field, "@Formula" a formula of `formulas`, "#" the record number, empty a
// blank column (for a signature). Widths are the weights scaled to the printable width. The
// objects are named by role and column: "kol<name>" for the heading, "txt", "num" or "dat" +
// name for the value; name defaults to the source with its dots removed (or the heading).
struct ListLayout {
    LayoutBase base;
    QString columns;
    QList<report::FormulaDef> formulas;
    QStringList sums;  // fields summed in the report footer as "sum<field>"
};
report::ReportDefinition listLayout(const ListLayout &spec);

// The left edge and width of the column whose source or name is `key`; width 0 when none.
std::pair<double, double> columnSpan(const report::ReportDefinition &layout, const QString &key);

}  // namespace kv::reports
