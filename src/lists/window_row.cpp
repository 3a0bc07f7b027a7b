/*
 * Follows one shown row from reading to saving, by calls that build on each other: the row is
 * read, checked inside the write's transaction, read again once written, and taken over as shown
 * after the commit. When the check fails, the stored row it found is kept for the message to the
 * user.
 */
#include "lists/window_row.h"

namespace kv::lists {

void WindowRow::read(const VersionedTable &table, RowKind kind, const QString &where, const db::Params &params,
                     const QString &name)
{
    shown = readRowToShow(*command.database, table, kind, where, params);
    if (shown)
        shown->number = name;
    agreed = {};
    notAsShown.reset();
    m_written = {};
}

bool WindowRow::holds()
{
    notAsShown.reset();
    m_written = {};
    if (!shown)
        return true;
    StoredRow stored = readShownRow(command, *shown);
    // Agreement covers one fingerprint only: if the row is saved once more after the user agreed,
    // the check fails again.
    if (stored.fate.kind == RowFate::Kind::AsSeen
        || (stored.fate.kind == RowFate::Kind::Saved && !agreed.isNull() && stored.version.fingerprint == agreed.fingerprint))
        return true;
    notAsShown = std::move(stored);
    return false;
}

void WindowRow::wrote()
{
    // Kept aside until committed(), so a write rolled back leaves `seen` at the version the window
    // showed.
    if (shown)
        m_written = readRowVersionAt(*command.database, *shown->table, shown->key.constFirst().toLongLong());
}

void WindowRow::committed()
{
    if (shown && !m_written.isNull())
        shown->seen = std::exchange(m_written, {});
    agreed = {};
}

QString WindowRow::message(const QString &notDone) const
{
    if (!shown || !notAsShown)
        return {};
    ShownRowCommand c = command;
    c.notDone = notDone;
    return shownRowMessage(c, *shown, *notAsShown);
}

bool WindowRow::gone() const
{
    return notAsShown
           && (notAsShown->fate.kind == RowFate::Kind::Deleted || notAsShown->fate.kind == RowFate::Kind::Replaced);
}

}  // namespace kv::lists
