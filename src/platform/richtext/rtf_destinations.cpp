// The RTF reader's destinations that gather tables rather than text: the font and colour tables,
// the list table and its overrides, and what each keeps when its group ends; the list a
// paragraph belongs to.
#include "platform/richtext/rtf_parser.h"

#include <QTextListFormat>

#include <algorithm>

namespace kv::richtext::detail {

namespace {

// The kind of a list level's number format (\levelnfc).
ListKind listKindOfFormat(int format)
{
    switch (format) {
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23:
    case 255: return ListKind::Bullet;
    default: return ListKind::Decimal;
    }
}

QTextListFormat::Style listStyle(ListKind kind)
{
    switch (kind) {
    case ListKind::Decimal: return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

}  // namespace

void Parser::popGroup()
{
    if (m_stack.size() <= 1) {
        // The outermost group ends the text; its state stays for the last paragraph.
        m_done = true;
        return;
    }
    Group inner = std::move(m_stack.back());
    m_stack.pop_back();
    Group &outer = top();
    if (inner.dest == outer.dest && inner.dest != Dest::FontTable)
        return;
    switch (inner.dest) {
    case Dest::FontTable:
        // An entry may end with its group instead of ";".
        if (!m_fontName.trimmed().isEmpty())
            commitFont();
        break;
    case Dest::Pn:
        if (outer.dest == Dest::Text)
            outer.para.pn = inner.para.pn;
        break;
    case Dest::ListText:
        if (outer.dest == Dest::Text) {
            m_listText = m_listTextRead;
            m_itemMarked = true;
        }
        break;
    case Dest::ListLevel:
        if (m_listLevels.size() < kMaxLevels)
            m_listLevels.push_back(m_levelKind);
        break;
    case Dest::List:
        if (m_listId >= 0 && (m_lists.size() < kMaxLists || m_lists.count(m_listId) > 0))
            m_lists[m_listId] = std::move(m_listLevels);
        m_listLevels.clear();
        break;
    case Dest::Override:
        if (m_overrideLs >= 0 && m_overrideList >= 0
            && (m_overrides.size() < kMaxLists || m_overrides.count(m_overrideLs) > 0))
            m_overrides[m_overrideLs] = m_overrideList;
        break;
    default: break;
    }
}

// The words of the list table and its overrides; true when `w` was taken as one of them.
bool Parser::listTableWord(Word w, int param)
{
    Group &g = top();
    switch (w) {
    case Word::List:
        if (g.dest != Dest::ListTable)
            return false;
        g.dest = Dest::List;
        m_listId = -1;
        m_listLevels.clear();
        return true;
    case Word::ListLevel:
        if (g.dest != Dest::List)
            return false;
        g.dest = Dest::ListLevel;
        m_levelKind = ListKind::Decimal;
        return true;
    case Word::LevelNfc:
        if (g.dest == Dest::ListLevel)
            m_levelKind = listKindOfFormat(param);
        return true;
    case Word::ListOverride:
        if (g.dest != Dest::OverrideTable)
            return false;
        g.dest = Dest::Override;
        m_overrideList = m_overrideLs = -1;
        return true;
    case Word::ListId:
        if (g.dest == Dest::List)
            m_listId = param;
        else if (g.dest == Dest::Override)
            m_overrideList = param;
        return true;
    case Word::Ls:
        if (g.dest != Dest::Override)
            return false;
        m_overrideLs = param;
        return true;
    default: return false;
    }
}

void Parser::commitFont()
{
    m_formats.clear();
    QString name = m_fontName;
    repairSurrogates(name);
    name = detail::fontTableName(name);
    m_fonts[m_fontEntry] = FontEntry{name, m_fontCodePage};
    m_fontName.clear();
}

void Parser::commitColor()
{
    m_formats.clear();
    m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

std::optional<ListMembership> Parser::listMembership(const ParaState &p) const
{
    if (p.pn != ListKind::None)
        return ListMembership{listStyle(p.pn)};
    if (p.listId < 0)
        return std::nullopt;
    ListKind kind = ListKind::None;
    if (const auto o = m_overrides.find(p.listId); o != m_overrides.end()) {
        if (const auto l = m_lists.find(o->second); l != m_lists.end() && std::size_t(p.listLevel) < l->second.size())
            kind = l->second[std::size_t(p.listLevel)];
    }
    if (kind == ListKind::None) {
        // Without a list table the shown number tells numbers from bullets.
        const bool numbered = std::any_of(m_listText.begin(), m_listText.end(), [](QChar c) { return c.isDigit(); });
        kind = numbered ? ListKind::Decimal : ListKind::Bullet;
    }
    return ListMembership{listStyle(kind)};
}

}  // namespace kv::richtext::detail
