/*
 * Gives access to the current session's main window link and database chooser, and keeps a plain
 * list of database choices with one selected position. The setters only store the pointer in the
 * session.
 */
#include "core/main_link.h"

#include "core/session.h"

namespace kv::core {

MainWindowLink &mainLink() { return currentSession().mainLink(); }

void setMainLink(MainWindowLink *link) { currentSession().link = link; }

DatabaseChooser &databaseChooser() { return currentSession().databaseChooser(); }

void setDatabaseChooser(DatabaseChooser *chooser) { currentSession().chooser = chooser; }

bool DatabaseChoices::exists(const QString &code) const
{
    for (const Item &item : m_items)
        if (item.code == code)
            return true;
    return false;
}

// Item takes the text first, the reverse of the parameters. Duplicate codes are not refused.
void DatabaseChoices::addEntry(const QString &code, const QString &text) { m_items.append({text, code}); }

// The first match wins; an unknown code leaves the earlier selection in place.
void DatabaseChoices::selectCode(const QString &code)
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).code == code) {
            m_current = i;
            return;
        }
}

void DatabaseChoices::selectText(const QString &text)
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).text == text) {
            m_current = i;
            return;
        }
}

QString DatabaseChoices::currentText() const
{
    // A negative position means that nothing is selected.
    return m_current >= 0 ? m_items.at(m_current).text : QString();
}

QString DatabaseChoices::currentCode() const
{
    return m_current >= 0 ? m_items.at(m_current).code : QString();
}

}  // namespace kv::core
