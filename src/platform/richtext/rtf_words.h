#pragma once

// The control words the RTF reader knows, by name. Used by the reader alone.

#include <string_view>

namespace kv::richtext::detail {

enum class Word {
    Unknown,
    // destinations: skipped whole, or read by the reader
    SkipDest, FontTable, ColorTable, Pn, PnText, ListText, FldRslt,
    ListTable, List, ListLevel, ListOverrideTable, ListOverride, NestTableProps,
    // document
    AnsiCpg, Mac, Pc, Pca, Deff, Uc, U,
    // notes: the kind of each note and the numbering of the two series
    Fet, FtnAlt, FootnoteNumbers, EndnoteNumbers, FootnoteStart, EndnoteStart,
    // font and colour tables
    FCharset, Cpg, Red, Green, Blue,
    // list tables
    LevelNfc, ListId,
    // characters
    Plain, B, I, Ul, UlNone, Strike, F, Fs, Cf, Cb, Super, Sub, NoSuperSub,
    // paragraphs
    Pard, Par, Line, Tab, Page, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Tx,
    // tables
    Trowd, Cellx, Intbl, Cell, Row, NestCell, NestRow,
    // lists
    Ls, Ilvl, PnLvlBlt, PnLvlBody, PnLvlCont, PnDec, PnLcLtr, PnUcLtr, PnLcRm, PnUcRm,
    // characters by name, and the footnote number
    Symbol, Chftn,
};

// How the notes of a series are numbered (\ftnnar, \aftnnrlc...).
enum class NoteNumbers : char16_t { Arabic, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Chicago };

struct WordEntry {
    std::string_view name;
    Word word;
    // Word::Symbol: the character it stands for; Word::FootnoteNumbers and
    // Word::EndnoteNumbers: the NoteNumbers it sets.
    char16_t value = 0;
};

// The entry of a control word; null for a word the reader does not know.
const WordEntry *findWord(std::string_view name);

}  // namespace kv::richtext::detail
