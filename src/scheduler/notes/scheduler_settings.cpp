/*
 * Moves the look and reminder settings between the store and a record of texts, and splits a
 * stored look into its colour and letters. One table of member pointers, names and defaults drives
 * both loading and saving, so a setting added there travels both ways. The store knows looks by
 * name and the record by id; the dictionary rows, read anew on each load and save, join the two.
 */
#include "scheduler/notes/scheduler_settings.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"

#include <QList>

namespace kv::scheduler {

namespace {

// One plain setting: its place in the record, its value name and the text used when the value is
// missing.
struct SettingField {
    QString TerminarzUstawienia::*field;
    const char16_t *name;
    const char16_t *fallback;
};

// The single values in the order they are read and written.
const QList<SettingField> &fields()
{
    using T = TerminarzUstawienia;
    static const QList<SettingField> durations = {
        {&T::KolorSobota, u"Kolor Sobota", u"0"},
        {&T::KolorNiedziela, u"Kolor Niedziela", u"0"},
        {&T::KolorObcy, u"Kolor Obcy", u"1"},
        {&T::KolorWiersz, u"Kolor Wiersz", u"0"},
        {&T::AktualnyDzien, u"Aktualny dzien", u"0"},
        {&T::AktualnaGodzina, u"Aktualna godzina", u"0"},
        {&T::ZawszeGodzina, u"Zawsze godzina", u"0"},
        {&T::ZalegleStatus, u"Zalegle - status", u""},
        {&T::ZalegleRodzaj, u"Zalegle - rodzaj", u""},
        {&T::Przypominaj, u"Przypominaj", u"0"},
        {&T::PrzypominajRodzaj, u"Przypominaj rodzaj", u""},
        {&T::PrzypominajStatus, u"Przypominaj status", u""},
        {&T::PrzypominajPlik, u"Przypominaj plik", u""},
        {&T::PrzypominajPrzed, u"Przypominaj przed", u"10"},
        {&T::MinimalizujDoIkony, u"Minimalizuj do ikony", u"0"},
    };
    return durations;
}

// The two look tables: the dictionary, its key and the prefix of the value names.
struct Slownik {
    const char16_t *table;
    const char16_t *key;
    // Ends with a blank, since the row's name is appended to it directly.
    const char16_t *prefix;
    QMap<qint32, QString> TerminarzUstawienia::*look;
};

const QList<Slownik> &dictionaries()
{
    static const QList<Slownik> durations = {
        {u"swstt", u"Indstt", u"Status ", &TerminarzUstawienia::StatusWyglad},
        {u"swrnt", u"Indrnt", u"Rodzaj ", &TerminarzUstawienia::RodzajWyglad},
    };
    return durations;
}

// A missing value gives the default, written there when the key exists.
QString read(settings::Registry &registry, const QString &key, const QString &name, const QString &fallback)
{
    // A stored empty text counts as a value and is returned as it is; the default replaces only an
    // absent one.
    if (std::optional<QString> v = registry.value(key, name))
        return *v;
    registry.setValue(key, name, fallback, settings::Registry::KeyCreation::ExistingOnly);
    return fallback;
}

struct DictionaryEntry {
    qint32 id;
    QString name;
};

// The rows of a dictionary; the table and key come from the fixed list above.
QList<DictionaryEntry> entries(db::Database &database, const Slownik &s)
{
    QList<DictionaryEntry> durations;
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT %1, nazwa FROM %2")
                                              .arg(QString::fromUtf16(s.key), QString::fromUtf16(s.table)));
    for (; !rs.eof(); rs.moveNext())
        durations.append({rs.field(0).toInt(), rs.field(1).toString()});
    return durations;
}

}  // namespace

void TerminarzKeyOpen(const SettingsPlace &place, db::Database &database, TerminarzUstawienia &u,
                      const ReportError &report)
{
    try {
        const QString key = place.key();
        for (const SettingField &p : fields())
            u.*p.field = read(place.registry, key, QString::fromUtf16(p.name), QString::fromUtf16(p.fallback));
        // Needed besides the table's default, because read passes a stored empty text through.
        if (u.PrzypominajPrzed.isEmpty())
            u.PrzypominajPrzed = QStringLiteral("10");
        for (const Slownik &s : dictionaries()) {
            const QList<DictionaryEntry> durations = entries(database, s);
            if (durations.isEmpty())
                continue;  // an empty dictionary keeps the looks as they were
            // Built aside and assigned after the last row, so an exception midway leaves the
            // previous looks of this dictionary whole; ids no longer in the dictionary drop out.
            QMap<qint32, QString> look;
            for (const DictionaryEntry &w : durations)
                look.insert(w.id, read(place.registry, key, QString::fromUtf16(s.prefix) + w.name,
                                           QStringLiteral("0")));
            u.*s.look = look;
        }
    } catch (const std::exception &) {
        if (report)
            report(QStringLiteral("TerminarzKeyOpen"));
    }
}

bool TerminarzKeySave(const SettingsPlace &place, db::Database &database, const TerminarzUstawienia &u,
                      const ReportError &report)
{
    try {
        const QString key = place.key();
        for (const SettingField &p : fields())
            place.registry.setValue(key, QString::fromUtf16(p.name), u.*p.field);
        for (const Slownik &s : dictionaries()) {
            const QMap<qint32, QString> &look = u.*s.look;
            // A status added since the load has no entry in the map, so an empty text is written
            // for it, and the next load returns that text instead of "0".
            for (const DictionaryEntry &w : entries(database, s))
                place.registry.setValue(key, QString::fromUtf16(s.prefix) + w.name, look.value(w.id));
        }
        return true;
    } catch (const std::exception &) {
        if (report)
            report(QStringLiteral("TerminarzKeySave"));
        return false;
    }
}

StatusLook statusLook(const QString &save)
{
    StatusLook w;
    qsizetype i = 0;
    if (i < save.size() && save[i] == u'-')
        ++i;
    while (i < save.size() && save[i].isDigit())
        ++i;
    // For "255BU" the scan stops at 3 and the colour is 255; for "BU" it stops at 0, and the empty
    // text converts to 0.
    w.colour = save.left(i).toLongLong();
    // The letters are searched for in the whole text, capitals only, so their order does not
    // matter.
    w.bold = save.contains(u'B');
    w.italic = save.contains(u'I');
    w.underline = save.contains(u'U');
    w.strikeOut = save.contains(u'S');
    return w;
}

}  // namespace kv::scheduler
