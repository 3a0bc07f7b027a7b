// The RTF reader's notes: the numbering of footnotes and endnotes and the reference marks that
// show it.
#include "platform/richtext/rtf_parser.h"

#include <algorithm>

namespace kv::richtext::detail {

namespace {

QString romanNumber(int n)
{
    static constexpr std::pair<int, const char *> kDigits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"},
    };
    QString text;
    for (const auto &[value, digits] : kDigits) {
        for (; n >= value; n -= value)
            text += QLatin1StringView(digits);
    }
    return text;
}

// The mark of the n-th note of a series (from 1): 1, 2...; a, b... z, aa, bb...; i, ii...;
// *, †, ‡, §, **...
QString noteNumberText(int n, NoteNumbers numbers)
{
    constexpr int kMostRepeats = 64;
    n = std::max(n, 1);
    switch (numbers) {
    case NoteNumbers::LowerAlpha:
    case NoteNumbers::UpperAlpha: {
        const char16_t first = numbers == NoteNumbers::LowerAlpha ? u'a' : u'A';
        return QString(std::min((n - 1) / 26 + 1, kMostRepeats), QChar(char16_t(first + (n - 1) % 26)));
    }
    case NoteNumbers::LowerRoman:
    case NoteNumbers::UpperRoman:
        if (n < 4000)
            return numbers == NoteNumbers::LowerRoman ? romanNumber(n) : romanNumber(n).toUpper();
        break;
    case NoteNumbers::Chicago: {
        static constexpr char16_t kSigns[] = {u'*', u'\u2020', u'\u2021', u'\u00A7'};
        return QString(std::min((n - 1) / 4 + 1, kMostRepeats), QChar(kSigns[(n - 1) % 4]));
    }
    case NoteNumbers::Arabic: break;
    }
    return QString::number(n);
}

}  // namespace

QString NoteSeries::take()
{
    const QString mark = noteNumberText(next, numbers);
    next = std::min(next + 1, kMaxNoteNumber);
    return mark;
}

// The numbering of the notes; true when `w` was one of its words.
bool Parser::noteWord(Word w, char16_t value, int param)
{
    switch (w) {
    case Word::Fet: m_endnotesOnly = param == 1; return true;
    case Word::FootnoteNumbers: m_footnotes.numbers = NoteNumbers(value); return true;
    case Word::EndnoteNumbers: m_endnotes.numbers = NoteNumbers(value); return true;
    case Word::FootnoteStart: m_footnotes.next = std::clamp(param, 1, kMaxNoteNumber); return true;
    case Word::EndnoteStart: m_endnotes.next = std::clamp(param, 1, kMaxNoteNumber); return true;
    default: return false;
    }
}

// Whether the note of the reference mark just read is an endnote: the note's group follows the
// mark, and an endnote's group starts with \ftnalt among its first words.
bool Parser::referencedNoteIsEndnote() const
{
    if (m_endnotesOnly)
        return true;
    detail::Tokenizer ahead = m_tokens;
    for (int i = 0; i < kNoteLookahead; ++i) {
        const Token t = ahead.next();
        if (t.kind == Token::Kind::Word) {
            if (t.word != "footnote")
                return false;
            for (int j = 0; j < kNoteHeadWords; ++j) {
                const Token head = ahead.next();
                if (head.kind != Token::Kind::Word)
                    return false;
                if (head.word == "ftnalt")
                    return true;
            }
            return false;
        }
        const bool between = t.kind == Token::Kind::OpenGroup || t.kind == Token::Kind::CloseGroup
            || (t.kind == Token::Kind::Symbol && t.symbol == '*')
            || (t.kind == Token::Kind::Text && t.text.find_first_not_of(' ') == std::string_view::npos);
        if (!between)
            return false;
    }
    return false;
}

}  // namespace kv::richtext::detail
