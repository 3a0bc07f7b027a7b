#pragma once

#include "platform/controls/entries.h"

#include <QList>
#include <QListWidget>
#include <QString>

namespace kv::controls {

// A list of entries with a tick box each, bound like DrvCombo (`sql`, Database, Refresh,
// AddEntry, Clear, `Slownik`). Value is the ticked codes in list order, each followed by ";"
// ("3;13;"), and an empty text when nothing is ticked; setting it ticks exactly the codes it
// names (whole codes: "3;" never ticks 13). Space ticks the current entry.
//
// valueChanged is raised when the user ticks or unticks an entry and when code sets a Value that
// changes the ticks.
class DrvListCheck : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString sql READ sql WRITE setSql)
    Q_PROPERTY(QString Slownik READ Slownik WRITE setSlownik)

public:
    explicit DrvListCheck(QWidget *parent = nullptr);

    QString sql() const { return m_source.sql; }
    void setSql(const QString &sql, const db::Params &params = {});
    db::Database *Database() const { return m_source.database; }
    void setDatabase(db::Database *database) { m_source.database = database; }

    // Reads the entries again; the codes ticked before stay ticked when still listed. A failing
    // query raises db::Error and leaves the entries as they were.
    void Refresh();

    QString Value() const;
    void setValue(const QString &codes);

    void AddEntry(const QVariant &code, const QString &text);
    void Clear();
    const QList<Entry> &entries() const { return m_entries; }

    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }

Q_SIGNALS:
    void valueChanged();

private:
    void rebuild(const QString &ticked);
    void appendRow(const Entry &entry, bool ticked);

    EntrySource m_source;
    QList<Entry> m_entries;
    QString m_slownik;
};

}  // namespace kv::controls
