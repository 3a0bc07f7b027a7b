#pragma once

// The formula language of report layouts: field references {dao.<field>}, text literals in single
// or double quotes, numbers, + - * / and &, comparisons, not / and / or, parentheses,
// if ... then ... [else ...], and the functions Chr, IsNull, Trim, ToText and Len. Keywords and
// function names are compared without regard to case.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace kv::report {

// Gives the value of a field reference (the text between the braces, less "dao.").
using FieldResolver = std::function<QVariant(const QString &field)>;

class Formula {
public:
    Formula();

    // Throws ReportError on a syntax error.
    static Formula parse(const QString &text);

    // The fields the formula refers to, in order of appearance.
    QStringList fields() const;
    QVariant evaluate(const FieldResolver &resolve) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
    QStringList m_fields;
};

// A value as a formula prints it: numbers without needless decimals, dates "dd.MM.yyyy".
QString formulaText(const QVariant &value);

}  // namespace kv::report
