#include "platform/db/functions.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

namespace kv::db {

// --- val ----------------------------------------------------------------------------------

QVariant val(QStringView text)
{
    QString digits;
    digits.reserve(text.size());
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        digits += text[i++];
    bool seenDigit = false;
    bool seenPoint = false;
    bool isReal = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= text.size())
            break;
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits += c;
            seenPoint = true;
            isReal = true;
        } else {
            break;
        }
    }
    if (seenDigit && i < text.size() && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            exponent += text[j++];
        bool expDigit = false;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
            exponent += text[j++];
            expDigit = true;
        }
        if (expDigit) {
            digits += exponent;
            isReal = true;
        }
    }
    if (!seenDigit)
        return QVariant(qint64(0));
    if (!isReal) {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        if (ok)
            return QVariant(n);
    }
    return QVariant(digits.toDouble());
}

// --- Polish collation ------------------------------------------------------------------------

namespace {

constexpr char32_t kPolishLetters[] = {U'ą', U'ć', U'ę', U'ł', U'ń', U'ó', U'ś', U'ź', U'ż'};
constexpr char kPolishBases[] = {'a', 'c', 'e', 'l', 'n', 'o', 's', 'z', 'z'};

// Weight of one code point. ASCII signs and digits keep their code; letters a..z weigh
// 1000 + 4 × index, a letter with a foreign accent one more than its base, a Polish letter two
// more (ź three, so that it sorts before ż); anything else sorts after the Latin letters.
quint32 weight(char32_t c)
{
    if (c < 128) {
        if (c >= 'A' && c <= 'Z')
            c += 32;
        if (c >= 'a' && c <= 'z')
            return 1000 + 4 * (c - 'a');
        return c;
    }
    const char32_t lower = QChar::toLower(c);
    for (size_t i = 0; i < std::size(kPolishLetters); ++i) {
        if (lower == kPolishLetters[i])
            return 1000 + 4 * quint32(kPolishBases[i] - 'a') + (lower == U'ż' ? 3 : 2);
    }
    const QString decomposition = QChar::decomposition(lower);
    if (!decomposition.isEmpty()) {
        const char32_t base = decomposition.at(0).unicode();
        if (base < 128 && QChar::isLetter(base))
            return weight(base) + 1;
    }
    return 0x200000 + lower;
}

// Steps through UTF-8 or UTF-16 code points.
struct Utf8Reader {
    const unsigned char *p;
    const unsigned char *end;
    bool atEnd() const { return p >= end; }
    char32_t next()
    {
        const unsigned char b = *p++;
        if (b < 0x80)
            return b;
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = b & (0x3F >> extra);
        while (extra-- > 0 && p < end)
            c = (c << 6) | (*p++ & 0x3F);
        return c;
    }
};

struct Utf16Reader {
    QStringView s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    char32_t next()
    {
        const QChar c = s[i++];
        if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate())
            return QChar::surrogateToUcs4(c, s[i++]);
        return c.unicode();
    }
};

template<typename Reader>
int compareWith(Reader a, Reader b)
{
    while (!a.atEnd() && !b.atEnd()) {
        const quint32 wa = weight(a.next());
        const quint32 wb = weight(b.next());
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.atEnd() && b.atEnd())
        return 0;
    return a.atEnd() ? -1 : 1;
}

int collatePolish(void *, int lenA, const void *a, int lenB, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    // ASCII fast path: fold case byte by byte while both sides are ASCII.
    int i = 0;
    const int n = lenA < lenB ? lenA : lenB;
    for (; i < n; ++i) {
        const unsigned char ca = pa[i];
        const unsigned char cb = pb[i];
        if ((ca | cb) & 0x80)
            break;
        if (ca == cb)
            continue;
        const quint32 wa = weight(ca);
        const quint32 wb = weight(cb);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i == n && !(i < lenA && (pa[i] & 0x80)) && !(i < lenB && (pb[i] & 0x80)))
        return lenA == lenB ? 0 : (lenA < lenB ? -1 : 1);
    return compareWith(Utf8Reader{pa + i, pa + lenA}, Utf8Reader{pb + i, pb + lenB});
}

// --- like -------------------------------------------------------------------------------------

char32_t fold(char32_t c) { return c < 128 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : QChar::toCaseFolded(c); }

QList<char32_t> codePoints(QStringView s, bool folded)
{
    QList<char32_t> out;
    out.reserve(s.size());
    Utf16Reader r{s};
    while (!r.atEnd()) {
        const char32_t c = r.next();
        out.append(folded ? fold(c) : c);
    }
    return out;
}

// The folded code points of UTF-8 text appended to `out`; false, and `out` as it may have been
// left, when the bytes are no valid UTF-8 (Qt then reads a replacement sign where they are).
bool appendFoldedUtf8(const unsigned char *p, qsizetype length, std::vector<char32_t> &out)
{
    const unsigned char *const end = p + length;
    while (p < end) {
        const unsigned char b = *p++;
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? b + 32 : b);
            continue;
        }
        // The lead byte gives the length; the second byte's range rules out overlong forms,
        // surrogates and code points beyond U+10FFFF.
        int extra = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p < extra || *p < low || *p > high)
            return false;
        char32_t c = b & (0x3F >> extra);
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (*p & 0x3F);
        }
        out.push_back(fold(c));
    }
    return true;
}

// The folded code points of a value's text.
void appendFolded(sqlite3_value *v, std::vector<char32_t> &out)
{
    const auto *text = sqlite3_value_text(v);
    const qsizetype length = sqlite3_value_bytes(v);
    const size_t at = out.size();
    if (text && !appendFoldedUtf8(text, length, out)) {
        out.resize(at);
        for (const char32_t c : codePoints(QString::fromUtf8(reinterpret_cast<const char *>(text), length), true))
            out.push_back(c);
    }
}

bool likeCodePoints(std::span<const char32_t> pattern, std::span<const char32_t> text, char32_t escape)
{
    // Iterative wildcard match with backtracking to the last %.
    qsizetype p = 0, t = 0, starP = -1, starT = -1;
    const qsizetype textSize = qsizetype(text.size()), patternSize = qsizetype(pattern.size());
    while (t < textSize) {
        if (p < patternSize) {
            char32_t pc = pattern[p];
            if (escape && pc == escape && p + 1 < patternSize) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == U'%') {
                starP = ++p;
                starT = t;
                continue;
            } else if (pc == U'_' || pc == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < patternSize && pattern[p] == U'%')
        ++p;
    return p == patternSize;
}

QString argText(sqlite3_value *v)
{
    const auto *s = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return s ? QString::fromUtf8(s, sqlite3_value_bytes(v)) : QString();
}

void sqlVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0])); return;
    case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return;
    default: break;
    }
    const QVariant v = val(argText(argv[0]));
    if (v.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(ctx, v.toLongLong());
    else
        sqlite3_result_double(ctx, v.toDouble());
}

void sqlDigits(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The digits are ASCII, so the UTF-8 bytes can be filtered as they stand.
    const auto *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    QByteArray out;
    out.reserve(size);
    for (int i = 0; s != nullptr && i < size; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            out += s[i];
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// The argument's UTF-8 text, not copied: valid until the argument changes.
QByteArray argBytes(sqlite3_value *v)
{
    const auto *s = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return s ? QByteArray::fromRawData(s, sqlite3_value_bytes(v)) : QByteArray();
}

// What names_of keeps while one statement runs (SQLite drops it when the statement is reset):
// the lookup prepared once and the names of the code lists met so far. A list's rows read one
// row after another mostly repeat a few code lists, so most rows cost one hash lookup.
struct NamesOfLookup {
    QByteArray table, key, name;
    sqlite3_stmt *statement = nullptr;
    QHash<QByteArray, QByteArray> shown;

    ~NamesOfLookup() { sqlite3_finalize(statement); }
    bool isFor(sqlite3_value **argv) const
    {
        return argBytes(argv[1]) == table && argBytes(argv[2]) == key && argBytes(argv[3]) == name;
    }
    QByteArray namesOf(const QByteArray &codes);
};

QByteArray NamesOfLookup::namesOf(const QByteArray &codes)
{
    // Code lists held at most; a statement over a whole register may meet many.
    constexpr qsizetype kHeld = 512;
    const auto it = shown.constFind(codes);
    if (it != shown.cend())
        return *it;
    QStringList names;
    for (const QByteArray &part : codes.split(';')) {
        const QByteArray code = part.trimmed();
        if (code.isEmpty())
            continue;
        bool number = false;
        const qint64 id = code.toLongLong(&number);
        if (number)
            sqlite3_bind_int64(statement, 1, id);
        else
            sqlite3_bind_text(statement, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                       sqlite3_column_bytes(statement, 0));
        sqlite3_reset(statement);
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return polishCompare(a, b) < 0; });
    const QByteArray out = names.join(QStringLiteral(", ")).toUtf8();
    if (shown.size() >= kHeld)
        shown.clear();
    shown.insert(QByteArray(codes.constData(), codes.size()), out);
    return out;
}

void sqlNamesOf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto *lookup = static_cast<NamesOfLookup *>(sqlite3_get_auxdata(ctx, 1));
    const bool kept = lookup && lookup->isFor(argv);
    std::unique_ptr<NamesOfLookup> made;
    if (!kept) {
        made = std::make_unique<NamesOfLookup>();
        const QString table = argText(argv[1]), key = argText(argv[2]), name = argText(argv[3]);
        made->table = table.toUtf8();
        made->key = key.toUtf8();
        made->name = name.toUtf8();
        if (!isPlainIdentifier(table) || !isPlainIdentifier(key) || !isPlainIdentifier(name)) {
            sqlite3_result_error(ctx, "names_of: a table or column name is no identifier", -1);
            return;
        }
        // The list's own connection, inside the statement that calls the function: reads only.
        const QByteArray sql = (QStringLiteral("SELECT ") + name + QStringLiteral(" FROM ") + table +
                                QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"))
                                   .toUtf8();
        if (sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), sql.constData(), int(sql.size()), &made->statement,
                               nullptr) != SQLITE_OK) {
            sqlite3_result_error(ctx, "names_of: the names cannot be read", -1);
            return;
        }
        lookup = made.get();
    }
    const QByteArray out = lookup->namesOf(argBytes(argv[0]));
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
    // Kept for the statement's next rows: SQLite may delete it at once, so it is handed over last.
    if (made)
        sqlite3_set_auxdata(ctx, 1, made.release(), [](void *p) { delete static_cast<NamesOfLookup *>(p); });
}

void sqlLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const auto *e = sqlite3_value_text(argv[2]);
        if (e && sqlite3_value_bytes(argv[2]) == 1 && e[0] < 0x80) {
            escape = fold(e[0]);
        } else {
            const QString text = argText(argv[2]);
            if (text.size() != 1) {
                sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
                return;
            }
            escape = fold(text.at(0).unicode());
        }
    }
    // The pattern's code points are kept with the statement while its value stays (a bound
    // filter is tested against every row); the text's go into a buffer of the thread's.
    using Points = std::vector<char32_t>;
    const auto *kept = static_cast<const Points *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<Points> made;
    if (!kept) {
        made = std::make_unique<Points>();
        appendFolded(argv[0], *made);
    }
    thread_local Points text;
    text.clear();
    appendFolded(argv[1], text);
    const bool matched = likeCodePoints(kept ? *kept : *made, text, escape);
    if (text.capacity() > 4096)
        Points().swap(text);  // a long text's room is not kept
    if (made)
        sqlite3_set_auxdata(ctx, 0, made.release(), [](void *points) { delete static_cast<Points *>(points); });
    sqlite3_result_int(ctx, matched ? 1 : 0);
}

void sqlCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QString s = argText(argv[0]);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

int polishCompare(QStringView a, QStringView b) { return compareWith(Utf16Reader{a}, Utf16Reader{b}); }

void appendPolishSortKey(const char *utf8, qsizetype length, QByteArray &key)
{
    // One byte for each weight of a sign, a digit or a letter (0-127 as they are, the letters'
    // 1000-1103 as 128-231), four for the rest (232, then the weight above 0x200000 in three bytes):
    // the bytes keep the weights' order, and no key is the beginning of another's code.
    Utf8Reader r{reinterpret_cast<const unsigned char *>(utf8), reinterpret_cast<const unsigned char *>(utf8) + length};
    while (!r.atEnd()) {
        const quint32 w = weight(r.next());
        if (w < 128) {
            key.append(char(w));
        } else if (w < 0x200000) {
            key.append(char(128 + (w - 1000)));
        } else {
            const quint32 rest = w - 0x200000;
            key.append(char(232));
            key.append(char(rest >> 16));
            key.append(char((rest >> 8) & 0xff));
            key.append(char(rest & 0xff));
        }
    }
}

bool polishRangeHoldsOnlyPrefix(QStringView prefix)
{
    Utf16Reader r{prefix};
    while (!r.atEnd()) {
        const char32_t c = r.next();
        if (c < 128)
            continue;
        const char32_t lower = QChar::toLower(c);
        if (std::find(std::begin(kPolishLetters), std::end(kPolishLetters), lower) == std::end(kPolishLetters))
            return false;
    }
    return true;
}

bool likeMatch(QStringView pattern, QStringView text, QChar escape)
{
    const QList<char32_t> p = codePoints(pattern, true), t = codePoints(text, true);
    return likeCodePoints({p.constData(), size_t(p.size())}, {t.constData(), size_t(t.size())},
                          escape.isNull() ? 0 : fold(escape.unicode()));
}

bool isPlainIdentifier(QStringView name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        if (!(c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

void registerFunctions(sqlite3 *handle)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    static int upperTag = 1;
    sqlite3_create_function_v2(handle, "val", 1, flags, nullptr, sqlVal, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "digits", 1, flags, nullptr, sqlDigits, nullptr, nullptr, nullptr);
    // Reads a table: not deterministic.
    sqlite3_create_function_v2(handle, "names_of", 4, SQLITE_UTF8, nullptr, sqlNamesOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "like", 3, flags, nullptr, sqlLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "upper", 1, flags, &upperTag, sqlCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "lower", 1, flags, nullptr, sqlCase, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(handle, "PL", SQLITE_UTF8, nullptr, collatePolish, nullptr);
}

}  // namespace kv::db
