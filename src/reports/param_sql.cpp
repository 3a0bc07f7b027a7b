/*
 * Walks the parameters once, in position order, and gathers the filter, its bound values, the sort
 * order and the printed description into one ParamSql. Operators, sort codes and document tables
 * become part of the SQL text, so they are checked against lists first, while typed values travel
 * apart as bound parameters. The parameter table changes on the way: an empty Operator is filled
 * in and a NUMDOK parameter gets a new Field. Callers must test failed first, since a failed
 * result has empty conditions, just like a report without a filter.
 */
#include "reports/param_sql.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

#include <exception>
#include <stdexcept>

namespace kv::reports {

namespace {

bool hasValue(const QVariant &v) { return v.isValid() && !v.isNull(); }

// The codes of a "LIST " value list.
QStringList listCodes(const QString &list)
{
    QStringList codes;
    // The prefix takes five characters; "LIST a;First|b;Second" gives the codes "a" and "b". Text
    // without the prefix gives no codes, so nothing passes checkedCode.
    if (list.startsWith(u"LIST "))
        for (const QString &pair : list.mid(5).split(u'|', Qt::SkipEmptyParts))
            codes.append(pair.section(u';', 0, 0));
    return codes;
}

// The default must be in the allowed list too; with neither allowed the result is empty and no
// order is set.
QString checkedCode(const ReportParam &p, const QStringList &allowed)
{
    const QString value = p.Value.toString();
    if (allowed.contains(value))
        return value;
    return allowed.contains(p.Default.toString()) ? p.Default.toString() : QString();
}

// The typed text as a LIKE pattern: "*" and "?" are the wildcards, "%", "_" and "\" are literal.
QString likePattern(const QString &typed)
{
    QString pattern;
    for (const QChar ch : typed) {
        // The escapes match the ESCAPE clause of the LIKE condition: "50%*" becomes "50\%%", a
        // literal percent sign followed by anything.
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            pattern += u'\\' + QString(ch);
        else if (ch == u'*')
            pattern += u'%';
        else if (ch == u'?')
            pattern += u'_';
        else
            pattern += ch;
    }
    return pattern;
}

const QStringList kOperators{QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(">"),
                             QStringLiteral("<"), QStringLiteral("<>"), QStringLiteral("LIKE")};

}  // namespace

ParamSql RepParamsToSql(ReportParams &params, const DocumentKey &documentKey)
{
    ParamSql out;
    QStringList conditions;
    QStringList descriptions;
    for (int position = 1; position <= params.count(); ++position) {
        ReportParam &p = params.at(position);
        try {
            if (p.Operator.isEmpty())
                p.Operator = QStringLiteral("=");
            if (!hasValue(p.Value))
                continue;
            if (p.Kind == u"ORDER") {
                const QString code = checkedCode(p, listCodes(p.ListSql));
                out.order = code.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + code;
                continue;
            }
            if (p.Kind == u"SORT") {
                const QString direction = checkedCode(p, {QStringLiteral("ASC"), QStringLiteral("DESC")});
                // A direction needs an order to follow, so it takes effect only when the ORDER
                // parameter stands at an earlier position.
                if (!out.order.isEmpty() && !direction.isEmpty())
                    out.order += u' ' + direction;
                continue;
            }
            if (p.Kind != u"WHERE")
                continue;
            // The operator is one of the program's own; a field comes from the catalogue.
            if (!kOperators.contains(p.Operator))
                throw std::runtime_error("operator");
            if (p.DataType == u"NUMBER") {
                const QString text = p.Value.toString();
                if (text == u"True" || text == u"False") {
                    // The test is written out whole, without a "?", so no value may be appended
                    // here.
                    conditions.append(p.Field + (text == u"True" ? QStringLiteral(" <> 0") : QStringLiteral(" = 0")));
                } else {
                    bool ok = false;
                    // A decimal comma is accepted: "12,5" is bound as 12.5, and "3,0" as the
                    // integer 3.
                    const double number = QString(text).replace(u',', u'.').toDouble(&ok);
                    if (!ok)
                        throw std::runtime_error("number");
                    conditions.append(p.Field + u' ' + p.Operator + QStringLiteral(" ?"));
                    out.values.append(number == std::floor(number) ? QVariant(qlonglong(number)) : QVariant(number));
                }
            } else if (p.DataType == u"TEXT") {
                if (p.Operator == u"LIKE") {
                    conditions.append(p.Field + QStringLiteral(" LIKE ? ESCAPE '\\'"));
                    out.values.append(likePattern(p.Value.toString()));
                } else {
                    conditions.append(p.Field + u' ' + p.Operator + QStringLiteral(" ?"));
                    out.values.append(p.Value.toString());
                }
            } else if (p.DataType == u"DATE") {
                // A value that converts to a date is used directly; otherwise the text is read day
                // first, so "05.03.2024" is bound as "2024-03-05".
                QDate date = p.Value.toDate();
                if (!date.isValid())
                    date = QDate::fromString(p.Value.toString(), QStringLiteral("dd.MM.yyyy"));
                if (!date.isValid())
                    throw std::runtime_error("date");
                conditions.append(p.Field + u' ' + p.Operator + QStringLiteral(" ?"));
                out.values.append(date.toString(QStringLiteral("yyyy-MM-dd")));
            } else if (p.DataType == u"NUMDOK") {
                const std::optional<QString> key = documentKey ? documentKey(p) : std::nullopt;
                // Four digits of year, two of month and five of number make 11 characters. Without
                // such a key the parameter adds neither condition nor description.
                if (!key || key->size() != 11)
                    continue;
                const QString &t = p.DocTable;
                if (t != u"kvkor" && t != u"zadok" && t != u"kvupo" && t != u"kvter")
                    throw std::runtime_error("table");
                // Zero padding makes text comparison follow year, month and number: 2024, 3 and 17
                // give "20240300017", so ">=" and "<" work as well.
                p.Field = QStringLiteral("printf('%04d%02d%05d', %1.Rok, %1.Miesiac, val(%1.Numer))").arg(t);
                conditions.append(p.Field + u' ' + p.Operator + QStringLiteral(" ?"));
                out.values.append(*key);
            } else {
                continue;
            }
            // Reached only after a condition was added, so the description names just the filters
            // in force.
            descriptions.append(p.Title + u' ' + p.Operator + u' ' + p.ValueText);
        } catch (const std::exception &) {
            out.conditions.clear();
            // Values of earlier parameters go too, as their "?" marks are dropped with the
            // conditions; an order already found stays.
            out.values.clear();
            out.failed = true;
            out.description = QStringLiteral("błąd parametru: ") + p.Title;
            return out;
        }
    }
    out.conditions = conditions.join(QStringLiteral(" AND "));
    out.description = descriptions.join(QStringLiteral("; "));
    return out;
}

}  // namespace kv::reports
