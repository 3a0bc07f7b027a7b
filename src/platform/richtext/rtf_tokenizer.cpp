/*
 * Cuts RTF bytes into tokens, one for each call of next(). All methods share one cursor, m_pos,
 * which only moves forward: next() picks the kind from a byte and leaves the rest to controlWord()
 * or hexByte(), and the skip methods move the cursor between two calls. The tokens' views point
 * into the input, so its bytes must outlive them. Once the input is used up, next() keeps
 * returning End.
 */
#include "platform/richtext/rtf_tokenizer.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kv::richtext::detail {

namespace {

constexpr int kMaxWordLength = 32;  // letters of a control word; longer words are unknown
constexpr int kMaxDigits = 10;      // digits of a parameter; more are read and dropped

// The bytes that end a run of text, and those among them that end a skipped one.
enum Stop : unsigned char { None, Control, Break };
// Indexed by unsigned char, as a plain char may be negative from 0x80 on. next() ends text at
// either kind of stop, skipToControl() only at Control.
constexpr std::array<unsigned char, 256> kStops = [] {
    std::array<unsigned char, 256> stops{};
    stops['\\'] = stops['{'] = stops['}'] = Control;
    stops['\r'] = stops['\n'] = stops['\0'] = Break;
    return stops;
}();

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Token token(Token::Kind kind)
{
    Token t;
    t.kind = kind;
    return t;
}

}  // namespace

Tokenizer::Tokenizer(QByteArrayView in) : m_in(in)
{
    while (m_pos < m_in.size() && m_in[m_pos] != '{')
        ++m_pos;
}

Token Tokenizer::next()
{
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos++];
        switch (c) {
        case '{': return token(Token::Kind::OpenGroup);
        case '}': return token(Token::Kind::CloseGroup);
        case '\r':
        case '\n':
        case '\0': continue;
        case '\\': {
            if (m_pos >= m_in.size())
                return Token{};
            const char s = m_in[m_pos];
            if (isLetter(s)) {
                const Token t = controlWord();
                // The space after the count is already eaten, so the data starts at m_pos: "\bin3
                // abc}" goes on at "}". A negative count skips nothing.
                if (t.word == "bin") {
                    // Binary data is never text; a count past the end stops at the end.
                    m_pos += t.hasParam ? std::clamp<qsizetype>(t.param, 0, m_in.size() - m_pos) : 0;
                    continue;
                }
                return t;
            }
            // Taken whatever it is, so "\{" gives a symbol and opens no group.
            ++m_pos;
            if (s == '\'')
                return hexByte();
            Token t = token(Token::Kind::Symbol);
            t.symbol = s;
            return t;
        }
        default: {
            const qsizetype start = m_pos - 1;
            while (m_pos < m_in.size() && kStops[static_cast<unsigned char>(m_in[m_pos])] == None)
                ++m_pos;
            Token t = token(Token::Kind::Text);
            t.text = std::string_view(m_in.data() + start, static_cast<std::size_t>(m_pos - start));
            return t;
        }
        }
    }
    return Token{};
}

Token Tokenizer::controlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
        ++m_pos;
    const qsizetype length = m_pos - start;
    bool negative = false;
    // A minus without a digit after it stays in the text: "\li-x" gives the word "li", then the
    // text "-x".
    if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    Token t = token(Token::Kind::Word);
    qint64 value = 0;
    int digits = 0;
    while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
        t.hasParam = true;
        // Ten digits fit in qint64. Further ones are still consumed, or they would turn up as
        // text.
        if (digits++ < kMaxDigits)
            value = value * 10 + (m_in[m_pos] - '0');
        ++m_pos;
    }
    // Only one space belongs to the word; a second one is text.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ')
        ++m_pos;
    // Clamped before the sign is applied, so the lowest result is -2147483647.
    value = std::min<qint64>(value, std::numeric_limits<int>::max());
    t.param = static_cast<int>(negative ? -value : value);
    if (length <= kMaxWordLength)
        t.word = std::string_view(m_in.data() + start, static_cast<std::size_t>(length));
    return t;
}

// Expects the cursor after the quote. "\'e9" gives 14 * 16 + 9 = 233; "\'4g" gives one digit and
// leaves "g" unread.
Token Tokenizer::hexByte()
{
    Token t = token(Token::Kind::Hex);
    int value = 0;
    while (t.digits < 2 && m_pos < m_in.size()) {
        const int digit = hexValue(m_in[m_pos]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
        ++t.digits;
        ++m_pos;
    }
    t.byte = static_cast<unsigned char>(value);
    return t;
}

void Tokenizer::skipText(int count)
{
    for (; count > 0 && m_pos < m_in.size(); --count) {
        const char c = m_in[m_pos];
        if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n')
            return;
        ++m_pos;
    }
}

void Tokenizer::skipToControl()
{
    while (m_pos < m_in.size() && kStops[static_cast<unsigned char>(m_in[m_pos])] != Control)
        ++m_pos;
}

void Tokenizer::skipEscapedLineFeed()
{
    // m_pos never passes the end, so the slice is valid, if perhaps empty.
    const QByteArrayView rest = m_in.sliced(m_pos);
    if (rest.size() >= 4 && rest.startsWith("\\'0") && (rest[3] == 'a' || rest[3] == 'A'))
        m_pos += 4;
}

}  // namespace kv::richtext::detail
