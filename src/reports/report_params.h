#pragma once

// The report parameters and template lists of the print dialog: what the catalogue offers for
// one catalogue code, what the user typed into the parameter grid, and how remembered values
// are written to and read from the settings. No widgets here.

#include "platform/db/database.h"
#include "platform/grid/entry_pages.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace kv::settings {
class Registry;
}

namespace kv::reports {

// One report parameter. Value is the default as the catalogue gives it, the value restored from
// the settings, or (after the grid is read back) what the user chose; an invalid or Null
// QVariant means no value. ValueText is what the grid showed for it.
struct ReportParam {
    bool Remember = false;  // restored from and stored under the dialog's caption
    QString Title;          // the grid row's title, the remembered value's name, the filter label
    QString Kind;           // "WHERE", "PARAM", "ORDER" or "SORT"
    QString Editor;         // "COMBO", "DATE", "CLICK", "TEXT" or "NUMBER"
    QString ValueText;
    QVariant Value;
    QString DataType;  // "TEXT", "NUMBER", "DATE", "NUMDOK" or "NUMER"
    qint16 RowFlags = 0;
    QString Field;     // the SQL expression a "WHERE" row tests
    QString Operator;  // "=", ">=", "<=", ">", "LIKE"; empty means "="
    QString ListSql;   // a COMBO row's query of code and text, or a "LIST " value list
    QString NullText;  // shown for no value
    float NumA = 0;
    float NumB = 0;
    QVariant Register;      // NUMDOK: the register whose numbers are listed
    QString DocTable;       // NUMDOK: the document table
    QString RegisterTable;  // NUMDOK: the register table
    db::Params ListParams;  // the values bound to ListSql's "?"
    // A COMBO row's list too long to read whole (a register's numbers), in place of ListSql: read
    // a page at a time as the user opens it, scrolls or types.
    std::optional<grid::PagedList> ListPages;
    QVariant Default;       // the value the catalogue gave, for an ORDER or SORT that is no code
};

// A template the dialog offers: the layout name it prints, its paper ("A4", or "A4<->" for a
// landscape page) and a short description of its columns.
struct TemplateEntry {
    QString name;
    QString paper;
    QString columns;
};

// The parameter table of one print dialog, numbered from 1 in the order the catalogue added the
// parameters, with the paper and column description of each offered template by its position in
// the template list (from 0).
class ReportParams {
public:
    int count() const { return int(m_params.size()); }
    // Position 1 is the first parameter; out of range is a programming error.
    ReportParam &at(int position) { return m_params.at(std::size_t(position - 1)); }
    const ReportParam &at(int position) const { return m_params.at(std::size_t(position - 1)); }
    // A parameter's value, Null when the position holds none.
    QVariant value(int position) const;

    void add(ReportParam param) { m_params.push_back(std::move(param)); }
    void clear() { m_params.clear(); }

    QStringList TemplatePaper;
    QStringList TemplateColumns;

private:
    std::vector<ReportParam> m_params;
};

// Whether the table holds a parameter.
bool RepHasParams(const ReportParams &params);

// The value a remembered parameter starts with, from the text stored under its title: an empty
// text keeps the default; a NUMBER row takes the number the text begins with ("12,5" is 12.5,
// "abc" is 0); any other type the text itself. A row offering a "LIST " value list keeps its
// default when the text is none of its codes (a stored code comes back as that code).
QVariant restoredValue(const ReportParam &param, const QString &stored);

// A value as it is remembered: empty for none, a number with a decimal comma, a date as
// "dd.MM.yyyy", whatever the locale.
QString rememberedText(const QVariant &value);

// Where a print dialog remembers its choices: "Raporty" + "\" + the dialog's caption.
QString reportKey(const QString &caption);
QString RegReportKeyRead(const settings::Registry &registry, const QString &caption, const QString &name);
void RepReportKeySave(settings::Registry &registry, const QString &caption, const QString &name, const QString &text);

}  // namespace kv::reports
