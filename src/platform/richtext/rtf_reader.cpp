// Reading RTF: the groups, control words and text of the source, and the characters' looks;
// the destinations, tables and notes are read in the files beside it (rtf_parser.h).
#include "platform/richtext/rtf_reader.h"

#include "platform/richtext/rtf_parser.h"

#include <QTextDocument>

#include <algorithm>

namespace kv::richtext::detail {

namespace {

// A paragraph end or a frame marker inside a run would change the document's structure.
void dropStructureCharacters(QString &text)
{
    text.removeIf(detail::isStructureCharacter);
}

}  // namespace

// Replaces unpaired surrogates (from "\u" values) by U+FFFD.
void repairSurrogates(QString &text)
{
    // A high half followed by a low half is kept, and the extra step past the low half keeps it
    // from being judged alone on the next round. The replacement is one unit long too, so
    // positions stay valid: D83D DE00 stays, while D83D 0041 becomes FFFD 0041.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
}

// Meant to run once per parser: it uses up the token position and moves the gathered items out at
// the end. The source has to begin with "{", as rtfStart makes sure, because text and words look
// at the innermost group and would find none before the first brace.
std::vector<Item> Parser::parse()
{
    bool afterBrace = false;
    while (!m_done) {
        // The text of a skipped destination (pictures, objects) is stepped over in one pass.
        if (m_skipDepth > 0)
            m_tokens.skipToControl();
        const Token t = m_tokens.next();
        if (t.kind == Token::Kind::End)
            break;
        // "\*" marks an optional destination only as the first thing of its group.
        const bool starred = std::exchange(m_star, false);
        // Both flags last for one token. Whatever comes between "{" and "\*", or between "\*" and
        // the word, drops them, and the word is then read as an ordinary one.
        const bool first = std::exchange(afterBrace, false);
        switch (t.kind) {
        case Token::Kind::OpenGroup:
            openGroup();
            afterBrace = true;
            break;
        case Token::Kind::CloseGroup: closeGroup(); break;
        case Token::Kind::Word:
            // Gathered bytes become text with the looks in force when they are decoded, so they
            // have to go out before the word changes those looks. In "\'e9\b" the accented letter
            // would otherwise turn bold.
            flushBytes();
            word(t, starred);
            break;
        case Token::Kind::Symbol: symbol(t.symbol, first); break;
        case Token::Kind::Hex: hexByte(t); break;
        case Token::Kind::Text: plainText(t.text); break;
        case Token::Kind::End: break;
        }
    }
    flushBytes();
    // Ending the last paragraph reads the format of the innermost group, so a default group stands
    // in once all braces are closed. A truncated text still has its open groups here and uses the
    // innermost one.
    if (m_stack.empty())
        m_stack.emplace_back();
    m_skipDepth = 0;
    endParagraph(End::Document);
    return std::move(m_items);
}

void Parser::openGroup()
{
    flushBytes();
    m_unicodePending = 0;
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    // With 200 groups on the stack, the next brace is only counted. Formatting words inside it
    // then change the 200th group itself and stay in force after the flat group closes.
    if (m_stack.size() >= kMaxDepth) {
        ++m_flatDepth;
        return;
    }
    Group inner = m_stack.empty() ? Group{} : m_stack.back();
    m_stack.push_back(std::move(inner));
}

void Parser::closeGroup()
{
    flushBytes();
    m_unicodePending = 0;
    if (m_skipDepth > 0) {
        // The count reaches 0 at the brace of the destination's own group, which was open before
        // the skip began. In "{\*\foo{x}}" beginSkip sets 1, the inner braces go to 2 and back to
        // 1, and the last brace gives 0 and pops the outer group.
        if (--m_skipDepth > 0)
            return;
        // That group was never pushed when it was a flat one, so its brace lowers the flat count;
        // popping here would close a group that is still open.
        if (m_skipFlat) {
            m_skipFlat = false;
            --m_flatDepth;
            return;
        }
        popGroup();
        return;
    }
    if (m_flatDepth > 0) {
        --m_flatDepth;
        return;
    }
    popGroup();
}

// Whether a token is a fallback character of a preceding "\u" and is therefore dropped.
bool Parser::swallowed()
{
    if (m_unicodePending <= 0)
        return false;
    --m_unicodePending;
    return true;
}

void Parser::symbol(char c, bool afterBrace)
{
    flushBytes();
    if (m_skipDepth > 0)
        return;
    if (c == '*') {
        // Elsewhere "\*" means nothing.
        m_star = afterBrace;
        return;
    }
    // A control symbol counts as one fallback character, as do an escaped byte in hexByte and a
    // control word in word().
    if (swallowed())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const QChar ch = QLatin1Char(c);
        text(QStringView(&ch, 1));
        break;
    }
    case '~': text(u"\u00A0"); break;
    case '_': text(u"\u2011"); break;
    case '\r':
    case '\n': paraWord(Word::Par, 0); break;
    case '\t': text(u"\t"); break;
    default: break;  // "\-", "\|", "\:" and unknown symbols show nothing
    }
}

void Parser::hexByte(const Token &t)
{
    if (t.digits == 0 || m_skipDepth > 0)
        return;
    if (swallowed()) {
        // A broken escape standing as the fallback of "\u" is dropped whole.
        m_tokens.skipText(2 - t.digits);
        return;
    }
    if (t.digits == 2 && (t.byte == '\r' || t.byte == '\n')) {
        // An escaped line end ends the paragraph, as other readers have it; CR LF ends one.
        if (t.byte == '\r')
            m_tokens.skipEscapedLineFeed();
        paraWord(Word::Par, 0);
        return;
    }
    // The byte is only gathered, not decoded: a character of a multi-byte code page can come as
    // several escapes in a row, and its bytes must reach the decoder together.
    bytes(std::string_view(reinterpret_cast<const char *>(&t.byte), 1), textCodePage());
}

void Parser::plainText(std::string_view run)
{
    if (m_skipDepth > 0)
        return;
    // The fallback characters of "\u", a byte each.
    const auto skipped = std::min<std::size_t>(std::size_t(std::max(m_unicodePending, 0)), run.size());
    // The count carries over to the next token when the run is too short: with 3 pending and the
    // run "ab", both letters are dropped and 1 remains. With 1 pending, "?x" leaves "x".
    m_unicodePending -= int(skipped);
    run.remove_prefix(skipped);
    switch (dest()) {
    case Dest::Text:
    case Dest::ListText:
    case Dest::FontTable: break;
    case Dest::ColorTable:
        // ";" ends an entry.
        for (const char c : run) {
            if (c == ';')
                commitColor();
        }
        return;
    default: return;  // no text of its own
    }
    // Only unescaped bytes are taken as UTF-8; escaped ones keep the page of their font. When the
    // two kinds meet, bytes() sees the page change and decodes the earlier ones first.
    const int codePage = m_rawUtf8 ? kCodePageUtf8 : textCodePage();
    const auto at = [&run](std::size_t i) { return static_cast<unsigned char>(run[i]); };
    const auto shown = [](unsigned char c) { return c >= 0x20 || c == '\t'; };
    // The run is cut into stretches: bytes from 0x80 up are gathered for decoding, ASCII goes
    // straight to the text, and both may continue in the next token. For "Arial;" in the font
    // table the first stretch is the five letters, and the second round finds the ";" and commits
    // the entry.
    for (std::size_t i = 0; i < run.size();) {
        std::size_t end = i + 1;
        if (at(i) >= 0x80) {
            while (end < run.size() && at(end) >= 0x80)
                ++end;
            bytes(run.substr(i, end - i), codePage);
        } else if (at(i) == ';' && dest() == Dest::FontTable) {
            // The last bytes of the name may still be undecoded and must reach m_fontName before
            // the entry is taken.
            flushBytes();
            commitFont();
        } else if (shown(at(i))) {
            while (end < run.size() && at(end) < 0x80 && shown(at(end)) && !(at(end) == ';' && dest() == Dest::FontTable))
                ++end;
            flushBytes();
            text(QLatin1StringView(run.data() + i, qsizetype(end - i)));
        } else {
            flushBytes();  // other control characters show nothing
        }
        i = end;
    }
}

void Parser::beginSkip()
{
    // Depth 1 stands for the group that is already open. Whether it is a flat one has to be noted
    // now, as closeGroup needs it when the skip ends.
    m_skipDepth = 1;
    m_skipFlat = m_flatDepth > 0;
}

void Parser::word(const Token &t, bool starred)
{
    const WordEntry *entry = t.word.empty() ? nullptr : detail::findWord(t.word);
    const Word w = entry ? entry->word : Word::Unknown;
    const bool hasParam = t.hasParam;
    const int param = t.param;
    if (m_skipDepth > 0)
        return;
    // Comes before the fallback test, so an unknown optional destination is skipped as a whole
    // rather than dropped as a single word with its group's text left to show.
    if (starred) {
        // An optional destination is read only when it is one of the reader's own.
        switch (w) {
        case Word::Pn:
        case Word::ListText:
        case Word::FldRslt:
        case Word::ListTable:
        case Word::ListOverrideTable:
        case Word::NestTableProps: break;
        default: beginSkip(); return;
        }
    }
    if (swallowed())
        return;
    // These two see the word first, and what they claim never reaches the switch below. A word
    // missing from the table comes as Unknown with the value 0.
    if (listTableWord(w, param) || noteWord(w, entry ? entry->value : 0, param))
        return;

    Group &g = top();
    switch (w) {
    case Word::SkipDest: beginSkip(); return;
    case Word::FontTable: g.dest = Dest::FontTable; return;
    case Word::ColorTable: g.dest = Dest::ColorTable; return;
    case Word::Pn:
        g.dest = Dest::Pn;
        g.para.pn = ListKind::None;
        return;
    case Word::ListText:
        g.dest = Dest::ListText;
        m_listTextRead.clear();
        return;
    case Word::PnText:
        // The shown number of a paragraph of the older lists; the paragraph's own \pn tells it.
        m_itemMarked = true;
        beginSkip();
        return;
    case Word::FldRslt: return;  // the shown result of a field is read as text
    case Word::ListTable: g.dest = Dest::ListTable; return;
    case Word::ListOverrideTable: g.dest = Dest::OverrideTable; return;
    case Word::NestTableProps: g.dest = Dest::NestTableProps; return;
    case Word::AnsiCpg:
        if (param > 0)
            m_docCodePage = param;
        return;
    case Word::Mac: m_docCodePage = kCodePageMacRoman; return;
    case Word::Pc: m_docCodePage = 437; return;
    case Word::Pca: m_docCodePage = 850; return;
    // The kind is found by reading ahead on a copy of the tokenizer, so the parser's own position
    // does not move. take() counts the series on, which is why a mark outside the document's text
    // must not call it: the next visible note would skip a number.
    case Word::Chftn:
        // A note's reference mark shows its number in the series of its kind.
        if (dest() == Dest::Text)
            text(referencedNoteIsEndnote() ? m_endnotes.take() : m_footnotes.take());
        return;
    // Formats made for characters without a font of their own were built with the old default
    // font, so the kept ones are thrown away.
    case Word::Deff:
        m_defaultFont = std::max(param, 0);
        m_formats.clear();
        return;
    case Word::Uc: g.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip); return;
    case Word::U: {
        const int code = param < 0 ? param + 0x10000 : param;
        const QChar ch(code >= 0 && code <= 0xFFFF ? char16_t(code) : char16_t(QChar::ReplacementCharacter));
        text(QStringView(&ch, 1));
        m_unicodePending = g.unicodeSkip;
        return;
    }
    case Word::FCharset:
        // Fonts of the ANSI set in a Macintosh document take the document's page.
        if (g.dest == Dest::FontTable)
            m_fontCodePage = param == 0 && isMacCodePage(m_docCodePage) ? std::nullopt : codePageOfCharset(param);
        return;
    case Word::Cpg:
        if (g.dest == Dest::FontTable && param > 0)
            m_fontCodePage = param;
        return;
    case Word::Red:
    case Word::Green:
    case Word::Blue: {
        int &component = w == Word::Red ? m_red : (w == Word::Green ? m_green : m_blue);
        component = std::clamp(param, 0, 255);
        m_colorSet = true;
        return;
    }
    case Word::F:
        // In the font table "\f" opens a new entry. A name still waiting means that the previous
        // entry had no closing ";", and it is committed before its fields are cleared.
        if (g.dest == Dest::FontTable) {
            if (!m_fontName.trimmed().isEmpty())
                commitFont();
            m_fontEntry = std::max(param, 0);
            m_fontName.clear();
            m_fontCodePage.reset();
            return;
        }
        // Elsewhere the word chooses the font of the text and is left to charWord.
        break;
    case Word::Symbol: {
        const QChar ch(entry->value);
        text(QStringView(&ch, 1));
        return;
    }
    case Word::PnLvlBlt: g.para.pn = ListKind::Bullet; return;
    case Word::PnLvlBody:
        // Sets a plain decimal only where no number kind is known yet, so the order of the words
        // does not matter: a roman kind given before this word is kept.
        if (g.para.pn == ListKind::None || g.para.pn == ListKind::Bullet)
            g.para.pn = ListKind::Decimal;
        return;
    case Word::PnLvlCont: g.para.pn = ListKind::None; return;
    case Word::PnDec: g.para.pn = ListKind::Decimal; return;
    case Word::PnLcLtr: g.para.pn = ListKind::LowerAlpha; return;
    case Word::PnUcLtr: g.para.pn = ListKind::UpperAlpha; return;
    case Word::PnLcRm: g.para.pn = ListKind::LowerRoman; return;
    case Word::PnUcRm: g.para.pn = ListKind::UpperRoman; return;
    default: break;
    }
    // Paragraph words are tried last, and a word that neither function knows has no effect.
    if (charWord(w, hasParam, param))
        return;
    paraWord(w, param);
}

// Character formatting; true when `w` was one of its words.
bool Parser::charWord(Word w, bool hasParam, int param)
{
    CharState &c = top().chars;
    // A bare "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    switch (w) {
    case Word::Plain: c = CharState{}; return true;
    case Word::B: c.bold = on; return true;
    case Word::I: c.italic = on; return true;
    case Word::Ul: c.underline = on; return true;
    case Word::UlNone: c.underline = false; return true;
    case Word::Strike: c.strike = on; return true;
    case Word::F: c.font = std::max(param, 0); return true;
    case Word::Fs:
        if (param > 0)
            c.halfPoints = std::min(param, kMaxHalfPoints);
        return true;
    case Word::Cf: c.foreground = std::max(param, 0); return true;
    case Word::Cb: c.background = std::max(param, 0); return true;
    case Word::Super: c.vertical = QTextCharFormat::AlignSuperScript; return true;
    case Word::Sub: c.vertical = QTextCharFormat::AlignSubScript; return true;
    case Word::NoSuperSub: c.vertical = QTextCharFormat::AlignNormal; return true;
    default: return false;
    }
}

// The page of the font wins over the document's: in a 1250 document, the byte E0 under a font of
// page 1251 is a Cyrillic letter. A font that is not in the table, or has no page, falls back to
// the document's page. Needs an open group.
int Parser::textCodePage() const
{
    if (dest() == Dest::FontTable)
        return m_fontCodePage.value_or(m_docCodePage);
    const int index = m_stack.back().chars.font < 0 ? m_defaultFont : m_stack.back().chars.font;
    const auto it = m_fonts.find(index);
    if (it != m_fonts.end() && it->second.codePage)
        return *it->second.codePage;
    return m_docCodePage;
}

void Parser::bytes(std::string_view b, int codePage)
{
    // The buffer has one code page for all its bytes, so those of the old page are decoded before
    // the first byte of a new one goes in.
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(b.data(), qsizetype(b.size()));
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString decoded = decodeCodePage(m_bytes, m_bytesCodePage);
    m_bytes.clear();
    text(decoded);
}

void Parser::text(QStringView s) { appendText(s); }

void Parser::text(QLatin1StringView s) { appendText(s); }

template <typename View>
void Parser::appendText(View s)
{
    switch (dest()) {
    case Dest::Text:
        // Looks are compared only when text arrives, so "\b\b0" with nothing between does not
        // split a run. The old run must be flushed before m_runChars changes, as flushRun formats
        // it with that state.
        if (m_runChars != top().chars) {
            flushRun();
            m_runChars = top().chars;
        }
        m_runText += s;
        break;
    case Dest::FontTable:
        // Takes what still fits; at the full length this is left(0), and the rest of the name is
        // dropped.
        m_fontName += s.left(kMaxNameLength - m_fontName.size());
        break;
    case Dest::ListText:
        m_listTextRead += s.left(kMaxListText - m_listTextRead.size());
        break;
    default: break;
    }
}

void Parser::flushRun()
{
    if (m_runText.isEmpty())
        return;
    repairSurrogates(m_runText);
    dropStructureCharacters(m_runText);
    if (m_runText.isEmpty())
        return;
    m_paragraph.runs.push_back(TextRun{std::exchange(m_runText, QString()), charFormat(m_runChars)});
}

QColor Parser::color(int index) const
{
    // An invalid colour, for index 0 or one past the table, makes newCharFormat leave the property
    // unset.
    return index > 0 && std::size_t(index) < m_colors.size() ? m_colors[std::size_t(index)] : QColor();
}

QTextCharFormat Parser::charFormat(const CharState &chars)
{
    constexpr std::size_t kMostFormats = 32;
    const auto kept = std::find_if(m_formats.begin(), m_formats.end(), [&chars](const auto &f) { return f.first == chars; });
    if (kept != m_formats.end())
        return kept->second;
    // The search is linear, so the list is kept short; when full it is emptied as a whole, and
    // formats are simply made again on demand.
    if (m_formats.size() >= kMostFormats)
        m_formats.clear();
    m_formats.emplace_back(chars, newCharFormat(chars));
    return m_formats.back().second;
}

QTextCharFormat Parser::newCharFormat(const CharState &chars) const
{
    QTextCharFormat format;
    const auto font = m_fonts.find(chars.font < 0 ? m_defaultFont : chars.font);
    if (font != m_fonts.end() && !font->second.name.isEmpty())
        format.setFontFamilies(QStringList{font->second.name});
    // Sizes are in half points: "\fs25" gives 12.5 points.
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.bold)
        format.setFontWeight(QFont::Bold);
    if (chars.italic)
        format.setFontItalic(true);
    if (chars.underline)
        format.setFontUnderline(true);
    if (chars.strike)
        format.setFontStrikeOut(true);
    if (const QColor fg = color(chars.foreground); fg.isValid())
        format.setForeground(fg);
    if (const QColor bg = color(chars.background); bg.isValid())
        format.setBackground(bg);
    if (chars.vertical != QTextCharFormat::AlignNormal)
        format.setVerticalAlignment(chars.vertical);
    return format;
}

}  // namespace kv::richtext::detail

namespace kv::richtext {

namespace {

// Gives the position of the opening brace, or -1 when the bytes are not RTF; two line-end bytes
// ahead of "{\rtf1" give 2.
qsizetype rtfStart(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf") ? i : -1;
}

}  // namespace

bool isRtf(QByteArrayView bytes) { return rtfStart(bytes) >= 0; }

bool readRtf(QByteArrayView rtf, QTextDocument &document, RawBytes rawBytes)
{
    const qsizetype start = rtfStart(rtf);
    if (start < 0)
        return false;
    detail::Parser parser(rtf.sliced(start), rawBytes);
    // The text is parsed completely before the document is handed over to be built.
    detail::buildDocument(parser.parse(), document);
    return true;
}

bool readRtfText(const QString &rtf, QTextDocument &document)
{
    // The UTF-8 copy is a temporary that lives until the call returns, which is long enough for
    // the view the parser reads from.
    return readRtf(rtf.toUtf8(), document, RawBytes::Utf8);
}

}  // namespace kv::richtext
