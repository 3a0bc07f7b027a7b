/*
 * Turns the text of a report formula into a tree of nodes and computes its value against fields
 * that the caller looks up by name. Parsing is recursive descent with one token of look-ahead:
 * each grammar method handles one level of precedence and calls the next tighter one, and fields
 * met on the way are gathered in a list. Evaluation walks the tree anew on each call and asks the
 * resolver at every field node it reaches. Syntax errors are thrown as ReportError while parsing;
 * evaluation turns cases such as a division by zero into a null value.
 */
#include "platform/report/formula.h"

#include "platform/report/error.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <cmath>

namespace kv::report {

// One node of the parsed tree. The parser fills a node in once and then hands it out only as a
// pointer to const, so evaluation can't change the tree.
struct Formula::Node {
    enum class Type { Literal, Field, Unary, Binary, If, Call };
    Type type = Type::Literal;
    QVariant value;   // Literal
    QString name;     // Field name, operator or function name
    // The operands by position, which eval reads without checking: one for Unary and Call, two for
    // Binary, and for If the condition, the "then" part and, where there is one, the "else" part.
    QList<std::shared_ptr<const Node>> args;
};

namespace {

using NodePtr = std::shared_ptr<const Formula::Node>;
using Node = Formula::Node;

// Keywords and function names are both Ident; the grammar tells them apart by their text.
enum class Tok { End, Number, String, Field, Ident, Op, LParen, RParen, Comma };

struct Token {
    Tok type = Tok::End;
    QString text;
    double number = 0;
};

class Parser {
public:
    // Reads the first token at once, so a bad first character throws from the constructor already.
    explicit Parser(const QString &text) : m_text(text) { next(); }

    NodePtr parseAll(QStringList &fields)
    {
        m_fields = &fields;
        NodePtr root = expression();
        // An expression stops at the first token it can't use, so without this check "1 2" would
        // pass as 1.
        if (m_tok.type != Tok::End)
            fail(QStringLiteral("nieoczekiwany znak \"%1\"").arg(m_tok.text));
        return root;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // Both values go into one arg() call, so a "%2" inside the reported text isn't taken for a
        // placeholder.
        throw ReportError(QStringLiteral("Błąd formuły (%1): %2").arg(what, m_text));
    }

    bool isKeyword(const char *word) const
    {
        return m_tok.type == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *op) const { return m_tok.type == Tok::Op && m_tok.text == QLatin1String(op); }

    // Reads the token at m_pos into m_tok and moves m_pos past it. At the end of the text m_tok
    // stays an End token, however often this is called.
    void next()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('{')) {
            const qsizetype end = m_text.indexOf(QLatin1Char('}'), m_pos);
            if (end < 0)
                fail(QStringLiteral("brak \"}\""));
            QString name = m_text.mid(m_pos + 1, end - m_pos - 1).trimmed();
            // The prefix is dropped in any letter case, so {dao.Town} and {Town} name the same
            // field.
            if (name.startsWith(QLatin1String("dao."), Qt::CaseInsensitive))
                name = name.mid(4);
            m_tok = {Tok::Field, name, 0};
            m_pos = end + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            qsizetype i = m_pos + 1;
            for (;; ++i) {
                if (i >= m_text.size())
                    fail(QStringLiteral("niezakończony tekst"));
                if (m_text.at(i) == c) {
                    // Two quotes of the opening kind stand for one: 'a''b' gives a'b. The other
                    // kind of quote needs no doubling.
                    if (i + 1 < m_text.size() && m_text.at(i + 1) == c) {  // a doubled quote
                        s += c;
                        ++i;
                        continue;
                    }
                    break;
                }
                s += m_text.at(i);
            }
            m_tok = {Tok::String, s, 0};
            m_pos = i + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            qsizetype i = m_pos;
            while (i < m_text.size() && (m_text.at(i).isDigit() || m_text.at(i) == QLatin1Char('.')))
                ++i;
            const QString s = m_text.mid(m_pos, i - m_pos);
            bool ok = false;
            const double v = s.toDouble(&ok);
            if (!ok)
                fail(s);
            m_tok = {Tok::Number, s, v};
            m_pos = i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype i = m_pos;
            while (i < m_text.size() && (m_text.at(i).isLetterOrNumber() || m_text.at(i) == QLatin1Char('_')))
                ++i;
            m_tok = {Tok::Ident, m_text.mid(m_pos, i - m_pos), 0};
            m_pos = i;
        } else if (c == QLatin1Char('(')) {
            m_tok = {Tok::LParen, QStringLiteral("("), 0};
            ++m_pos;
        } else if (c == QLatin1Char(')')) {
            m_tok = {Tok::RParen, QStringLiteral(")"), 0};
            ++m_pos;
        } else if (c == QLatin1Char(',')) {
            m_tok = {Tok::Comma, QStringLiteral(","), 0};
            ++m_pos;
        } else {
            // Tried before the single characters, or "<=" would be read as "<" followed by "=".
            static const char *const twoChar[] = {"<>", "<=", ">="};
            for (const char *op : twoChar) {
                if (m_text.mid(m_pos, 2) == QLatin1String(op)) {
                    m_tok = {Tok::Op, QLatin1String(op), 0};
                    m_pos += 2;
                    return;
                }
            }
            if (QStringLiteral("+-*/&=<>").contains(c)) {
                m_tok = {Tok::Op, QString(c), 0};
                ++m_pos;
                return;
            }
            fail(QStringLiteral("nieoczekiwany znak \"%1\"").arg(c));
        }
    }

    static NodePtr make(Node::Type type, QString name, QList<NodePtr> args = {}, QVariant value = {})
    {
        auto n = std::make_shared<Node>();
        n->type = type;
        n->name = std::move(name);
        n->args = std::move(args);
        n->value = std::move(value);
        return n;
    }

    // The loosest level. Both branches are whole expressions, so in "if a then 1 else 2 + 3" the
    // "else" part is 5, and an "else" belongs to the nearest "if" before it. Since the tighter
    // levels don't know "if", one used as an operand needs parentheses.
    NodePtr expression()
    {
        if (isKeyword("if")) {
            next();
            NodePtr cond = expression();
            if (!isKeyword("then"))
                fail(QStringLiteral("brak \"then\""));
            next();
            NodePtr thenPart = expression();
            NodePtr elsePart;
            if (isKeyword("else")) {
                next();
                elsePart = expression();
            }
            QList<NodePtr> args{cond, thenPart};
            // Without an "else" the node has two arguments, which is how eval notices that it is
            // missing.
            if (elsePart)
                args.append(elsePart);
            return make(Node::Type::If, QStringLiteral("if"), args);
        }
        return orExpr();
    }

    // The loop hangs what is built so far on the left of the next node, so equal operators group
    // from the left; andExpr(), additive() and multiplicative() do the same.
    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (isKeyword("or")) {
            next();
            left = make(Node::Type::Binary, QStringLiteral("or"), {left, andExpr()});
        }
        return left;
    }

    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (isKeyword("and")) {
            next();
            left = make(Node::Type::Binary, QStringLiteral("and"), {left, notExpr()});
        }
        return left;
    }

    // Looser than a comparison: "not a = b" negates the whole of "a = b". It calls itself, so "not
    // not a" parses too.
    NodePtr notExpr()
    {
        if (isKeyword("not")) {
            next();
            return make(Node::Type::Unary, QStringLiteral("not"), {notExpr()});
        }
        return comparison();
    }

    // Takes one comparison at most. In "a < b < c" the second "<" is left over, and the caller
    // refuses it.
    NodePtr comparison()
    {
        NodePtr left = additive();
        for (const char *op : {"=", "<>", "<", ">", "<=", ">="}) {
            if (isOp(op)) {
                next();
                return make(Node::Type::Binary, QLatin1String(op), {left, additive()});
            }
        }
        return left;
    }

    // "&" ranks with "+" and "-", from the left: "1 + 2 & 3" is (1 + 2) & 3, the text "33".
    NodePtr additive()
    {
        NodePtr left = multiplicative();
        while (isOp("+") || isOp("-") || isOp("&")) {
            // Copied, because next() overwrites m_tok before the node is made.
            const QString op = m_tok.text;
            next();
            left = make(Node::Type::Binary, op, {left, multiplicative()});
        }
        return left;
    }

    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (isOp("*") || isOp("/")) {
            const QString op = m_tok.text;
            next();
            left = make(Node::Type::Binary, op, {left, unary()});
        }
        return left;
    }

    // Binds tighter than "*" and "/", and as multiplicative() calls it for both operands, "2 * -3"
    // needs no parentheses.
    NodePtr unary()
    {
        if (isOp("-")) {
            next();
            return make(Node::Type::Unary, QStringLiteral("-"), {unary()});
        }
        return primary();
    }

    NodePtr primary()
    {
        const Token t = m_tok;
        switch (t.type) {
        case Tok::Number:
            next();
            // Number literals are doubles, whole ones too, so 1 / 2 is 0.5.
            return make(Node::Type::Literal, {}, {}, t.number);
        case Tok::String:
            next();
            return make(Node::Type::Literal, {}, {}, t.text);
        case Tok::Field:
            next();
            // Each name is listed once, in the order of first use; names differing only in letter
            // case count as two.
            if (!m_fields->contains(t.text))
                m_fields->append(t.text);
            return make(Node::Type::Field, t.text);
        case Tok::LParen: {
            next();
            NodePtr inner = expression();
            if (m_tok.type != Tok::RParen)
                fail(QStringLiteral("brak \")\""));
            next();
            return inner;
        }
        case Tok::Ident: {
            // Kept in lower case in the node as well, since eval compares function names exactly.
            const QString name = t.text.toLower();
            static const QStringList functions{QStringLiteral("chr"), QStringLiteral("isnull"),
                                               QStringLiteral("trim"), QStringLiteral("totext"),
                                               QStringLiteral("len")};
            if (name == QLatin1String("true") || name == QLatin1String("false")) {
                next();
                return make(Node::Type::Literal, {}, {}, name == QLatin1String("true"));
            }
            if (!functions.contains(name))
                fail(QStringLiteral("nieznana nazwa \"%1\"").arg(t.text));
            next();
            if (m_tok.type != Tok::LParen)
                fail(QStringLiteral("brak \"(\" po %1").arg(t.text));
            next();
            QList<NodePtr> args;
            if (m_tok.type != Tok::RParen) {
                args.append(expression());
                while (m_tok.type == Tok::Comma) {
                    next();
                    args.append(expression());
                }
            }
            if (m_tok.type != Tok::RParen)
                fail(QStringLiteral("brak \")\""));
            next();
            // Each function takes exactly one argument, and eval relies on it when it reads
            // args.at(0). A new function with more arguments needs a change here and there.
            if (args.size() != 1)
                fail(QStringLiteral("%1 przyjmuje jeden argument").arg(t.text));
            return make(Node::Type::Call, name, args);
        }
        default:
            fail(t.type == Tok::End ? QStringLiteral("niepełne wyrażenie") : t.text);
        }
    }

    // A reference, not a copy: the text must outlive the parser.
    const QString &m_text;
    qsizetype m_pos = 0;
    Token m_tok;
    // The caller's list, set by parseAll before any field is parsed; the constructor's next()
    // doesn't touch it.
    QStringList *m_fields = nullptr;
};

// Goes by the stored type, not the content: the text "12" isn't numeric, so "12" + 3 joins to
// "123". A Bool is numeric, so true + 1 is 2.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The one conversion to text for "&", "+", the text functions and formulaText. A double that is
// whole loses its decimals, others get two and a comma: 5.0 gives "5", 2.5 gives "2,50".
QString toText(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // The bound keeps the cast to qint64 within range; larger values take the branch below.
        if (std::floor(d) == d && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The time of day is left out.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    return v.toString();
}

bool truth(const QVariant &v)
{
    if (v.isNull())
        return false;
    // Any text that isn't empty is true, even "0" or "false", which QVariant's own toBool() would
    // take for false.
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty();
    return v.toBool();
}

// Returns a negative number, zero or a positive one. Two numbers compare as doubles; otherwise the
// type of the left value decides between dates and text.
int compare(const QVariant &a, const QVariant &b)
{
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime) {
        // A plain date becomes the midnight its day starts with, so it comes before a time later
        // on that day.
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return toText(a).compare(toText(b));
}

QVariant eval(const Node &n, const FieldResolver &resolve)
{
    switch (n.type) {
    case Node::Type::Literal:
        return n.value;
    case Node::Type::Field:
        return resolve(n.name);
    case Node::Type::If: {
        if (truth(eval(*n.args.at(0), resolve)))
            return eval(*n.args.at(1), resolve);
        if (n.args.size() > 2)
            return eval(*n.args.at(2), resolve);
        // Without "else" the result is the empty value of the "then" branch's kind.
        return QString();
    }
    case Node::Type::Unary: {
        const QVariant v = eval(*n.args.at(0), resolve);
        if (n.name == QLatin1String("not"))
            return !truth(v);
        // A null stays null instead of becoming 0.
        return v.isNull() ? QVariant() : QVariant(-v.toDouble());
    }
    case Node::Type::Call: {
        const QVariant v = eval(*n.args.at(0), resolve);
        if (n.name == QLatin1String("isnull"))
            return v.isNull();
        // Makes a single UTF-16 unit: chr(65) is "A".
        if (n.name == QLatin1String("chr"))
            return QString(QChar(char16_t(v.toInt())));
        if (n.name == QLatin1String("trim"))
            return toText(v).trimmed();
        // Counts the characters of the text form, so len(2.5) is 4, for "2,50".
        if (n.name == QLatin1String("len"))
            return double(toText(v).size());
        return toText(v);  // totext
    }
    case Node::Type::Binary:
        break;
    }
    const QString &op = n.name;
    // "and" and "or" come before both operands are evaluated below, so the right one is skipped,
    // and its fields not asked for, once the left one settles the result.
    if (op == QLatin1String("and"))
        return truth(eval(*n.args.at(0), resolve)) && truth(eval(*n.args.at(1), resolve));
    if (op == QLatin1String("or"))
        return truth(eval(*n.args.at(0), resolve)) || truth(eval(*n.args.at(1), resolve));
    const QVariant a = eval(*n.args.at(0), resolve);
    const QVariant b = eval(*n.args.at(1), resolve);
    // A null operand joins as empty text, so "&" gives text even for two nulls, where "+" gives
    // null.
    if (op == QLatin1String("&"))
        return QString(toText(a) + toText(b));
    if (op == QLatin1String("+")) {
        if (a.isNull() && b.isNull())
            return {};
        // A Null operand counts as empty text or zero, so one empty part of an address does
        // not blank the whole line.
        if ((isNumeric(a) || a.isNull()) && (isNumeric(b) || b.isNull()))
            return a.toDouble() + b.toDouble();
        return QString(toText(a) + toText(b));
    }
    if (op == QLatin1String("-") || op == QLatin1String("*") || op == QLatin1String("/")) {
        // Unlike "+", these give null as soon as one operand is null; a division by zero does so
        // too.
        if (a.isNull() || b.isNull())
            return {};
        const double x = a.toDouble(), y = b.toDouble();
        if (op == QLatin1String("-"))
            return x - y;
        if (op == QLatin1String("*"))
            return x * y;
        if (y == 0)
            return {};
        return x / y;
    }
    // A comparison with null is false for every operator, "<>" included, so null = null is false
    // as well; isnull() is the test for it.
    if (a.isNull() || b.isNull())
        return false;
    const int c = compare(a, b);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    // Only ">=" is left here, as the parser makes no other binary operators.
    return c >= 0;
}

}  // namespace

// Leaves the tree unset; evaluate then gives a null value.
Formula::Formula() = default;

Formula Formula::parse(const QString &text)
{
    Formula f;
    // Blank text becomes a literal of empty text, because the parser would refuse it as an
    // incomplete expression.
    if (text.trimmed().isEmpty()) {
        auto n = std::make_shared<Node>();
        n->value = QString();
        f.m_root = n;
        return f;
    }
    Parser parser(text);
    f.m_root = parser.parseAll(f.m_fields);
    return f;
}

// Every field the text mentions, including those in branches that an evaluation may not reach.
QStringList Formula::fields() const
{
    return m_fields;
}

// Nothing is kept between calls: a field used twice in the formula can be asked for twice, so the
// resolver should answer alike within one evaluation.
QVariant Formula::evaluate(const FieldResolver &resolve) const
{
    if (!m_root)
        return {};
    return eval(*m_root, resolve);
}

// Gives the same text for a value as totext() does inside a formula.
QString formulaText(const QVariant &value)
{
    return toText(value);
}

}  // namespace kv::report
