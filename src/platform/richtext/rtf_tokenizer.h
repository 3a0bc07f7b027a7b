#pragma once

// The tokens of an RTF text: group braces, control words with their parameters, control
// symbols, escaped bytes ("\'hh") and runs of the text itself. Binary data ("\binN") is stepped
// over here, line breaks and NUL bytes of the source are dropped. What a word means is the
// reader's business. Used by the reader alone.

#include <QByteArrayView>

#include <string_view>

namespace kv::richtext::detail {

struct Token {
    enum class Kind { End, OpenGroup, CloseGroup, Word, Symbol, Hex, Text };
    Kind kind = Kind::End;
    // Kind::Word: its letters; empty for a word longer than any the reader knows.
    std::string_view word;
    // Kind::Text: bytes of text up to the next backslash, brace, line break or NUL.
    std::string_view text;
    bool hasParam = false;
    int param = 0;        // clamped to the range of int
    char symbol = 0;      // Kind::Symbol: the character after the backslash
    unsigned char byte = 0;  // Kind::Hex
    // Kind::Hex: the hex digits read; fewer than two make a broken escape, and none no byte.
    int digits = 0;
};

class Tokenizer {
public:
    // Starts at the first "{" of `in`.
    explicit Tokenizer(QByteArrayView in);

    Token next();
    // Steps over up to `count` characters of plain text (no backslash, brace or line break):
    // the rest of a broken "\'" escape that a reader drops whole.
    void skipText(int count);
    // Steps over everything up to the next backslash or brace: the text of a destination that
    // is not read, in one pass over its bytes.
    void skipToControl();
    // Steps over an escaped line feed ("\'0a") that stands next.
    void skipEscapedLineFeed();

private:
    Token controlWord();
    Token hexByte();

    QByteArrayView m_in;
    qsizetype m_pos = 0;
};

}  // namespace kv::richtext::detail
