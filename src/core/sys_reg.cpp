/*
 * Reads and writes the program's settings in the registry store of the current session. The Reg*
 * functions build a key path and go through RegValueRead and RegValueSave, which differ in one
 * point that matters: a read never creates a key, a save does. Start-up calls RegPakietKeyCreate
 * first and RegPakietKeyOpen second, so that the defaults met while reading find a key to be
 * written into. Window options take another path: they stay in ParProgCache during the run and
 * reach the store only through saveAll.
 */
#include "core/sys_reg.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "core/session.h"
#include "platform/settings/registry.h"

#include <tuple>

namespace kv::core {

namespace {

QString subkey(const QString &key, const QString &name) { return key + QLatin1Char('\\') + name; }

QString baseEntryKey(const QString &name) { return subkey(DatabasesKey(), name); }

// Margins are kept per printer and width code, as two nested keys: Drukarki\printer\widthCode.
QString printerKey(const QString &printer, const QString &widthCode)
{
    return subkey(subkey(PrintersKey(), printer), widthCode);
}

}  // namespace

// ---- the store ----

settings::Registry &registry()
{
    // Looked up on every call, so a store set by setRegistry or RegistryOverride counts from the
    // next read or write on.
    return currentSession().settings();
}

void setRegistry(settings::Registry *registry) { currentSession().store = registry; }

// The previous store may be null, and restoring null brings back the session's own registry. Both
// ends act on whichever session is current at that moment, so the override must end under the
// session it began in.
RegistryOverride::RegistryOverride(settings::Registry &registry) : m_previous(currentSession().store)
{
    currentSession().store = &registry;
}

RegistryOverride::~RegistryOverride() { currentSession().store = m_previous; }

// ---- keys ----

QString SuiteKey() { return QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma"); }
QString ProgKey() { return subkey(SuiteKey(), programTitle()); }
QString DatabasesKey() { return subkey(SuiteKey(), QStringLiteral("Bazy danych")); }
QString FiltersKey() { return subkey(SuiteKey(), QStringLiteral("Filtry")); }
QString ReportsKey() { return subkey(SuiteKey(), QStringLiteral("Raporty")); }
QString PrintersKey() { return subkey(SuiteKey(), QStringLiteral("Drukarki")); }

// ---- the registry layer ----

void RegKeyCreate(const QString &key) { registry().createKey(key); }

bool RegKeyExists(const QString &key) { return registry().keyExists(key); }

bool RegKeyEnum(const QString &key, QStringList &names)
{
    const QStringList found = registry().subkeys(key);
    if (found.isEmpty())
        return false;
    names = found;
    return true;
}

bool RegKeyDelete(const QString &parent, const QString &name)
{
    settings::Registry &reg = registry();
    // Asked first because deleteKey alone could not tell a missing parent, which counts as success
    // here, from a missing entry.
    if (!reg.keyExists(parent))
        return true;
    return reg.deleteKey(subkey(parent, name));
}

QString RegValueRead(const QString &key, const QString &name, const QString &defaultValue)
{
    return RegValueRead(registry(), key, name, defaultValue);
}

QString RegValueRead(settings::Registry &reg, const QString &key, const QString &name, const QString &defaultValue)
{
    if (const std::optional<QString> text = reg.value(key, name))
        return *text;
    // ExistingOnly keeps a read from creating entries: RegPrintKeyRead can ask about an unknown
    // printer and leave no key behind. The result of the write is not looked at, so the caller
    // gets the default whether or not it was stored.
    reg.setValue(key, name, defaultValue, settings::Registry::KeyCreation::ExistingOnly);
    return defaultValue;
}

void RegValueSave(const QString &key, const QString &name, const QString &text)
{
    registry().setValue(key, name, text, settings::Registry::KeyCreation::CreateMissing);
}

// ---- program settings ----

QList<std::pair<QString, QString *>> ProgramSettings::folders()
{
    // The pointers lead into this very object, so the list must not outlive it, and a copy of the
    // settings needs its own list.
    return {{QStringLiteral("Folder baza"), &FolderBaza},
            {QStringLiteral("Folder archiwum"), &FolderArchiwum},
            {QStringLiteral("Folder roboczy"), &FolderRoboczy},
            {QStringLiteral("Folder pomoc"), &FolderPomoc},
            {QStringLiteral("Folder dokumenty"), &FolderDokumenty},
            {QStringLiteral("Folder raport"), &FolderRaport},
            {QStringLiteral("Folder pakiet"), &FolderPakiet}};
}

ParProgCache::ParProgCache() { start(QStringLiteral("0")); }

void ParProgCache::start(const QString &saveOnExit)
{
    // Drops everything remembered so far. The switch must stay at index 0, because saveAll skips
    // that position, not that name.
    m_entries = {{QString::fromUtf16(kSaveOnExit), saveOnExit}};
}

qsizetype ParProgCache::find(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == name)
            return i;
    }
    return -1;
}

QString ParProgCache::read(settings::Registry &store, const QString &name, const QString &defaultValue)
{
    const qsizetype i = find(name);
    if (i >= 0)
        return m_entries[i].second;
    // After this first read the cache answers alone: a later change of the value in the store is
    // not noticed until start empties the cache.
    const QString value = RegValueRead(store, ProgKey(), name, defaultValue);
    m_entries.append({name, value});
    return value;
}

void ParProgCache::save(const QString &name, const QString &text)
{
    const qsizetype i = find(name);
    if (i >= 0)
        m_entries[i].second = text;
    else
        m_entries.append({name, text});
}

void ParProgCache::saveAll() const
{
    // The switch as stored now, not as cached at start.
    if (RegValueRead(ProgKey(), QString::fromUtf16(kSaveOnExit), QStringLiteral("0")) != QLatin1String("1"))
        return;
    // Starts at 1 to leave out the switch: its cached text dates from start-up and would overwrite
    // the one just read from the store.
    for (qsizetype i = 1; i < m_entries.size(); ++i)
        RegValueSave(ProgKey(), m_entries[i].first, m_entries[i].second);
}

ProgramState &program()
{
    return currentSession().program;
}

// ---- ModSysReg ----

void RegPakietKeyCreate()
{
    RegKeyCreate(SuiteKey());
    RegKeyCreate(DatabasesKey());
    RegKeyCreate(FiltersKey());
    RegKeyCreate(ProgKey());
    RegKeyCreate(ReportsKey());
    // Comes after the program key is created, so that a missing switch is stored there as "0".
    program().cache.start(RegValueRead(ProgKey(), QString::fromUtf16(kSaveOnExit), QStringLiteral("0")));
}

void RegPakietKeyOpen()
{
    ProgramSettings &s = programSettings();
    const QString key = ProgKey();
    // The field's present content serves as the default, so a folder set before this call survives
    // when the store has no value for it, and is written there.
    for (auto &[name, field] : s.folders())
        *field = RegValueRead(key, name, *field);
    s.Popraw2Click = RegValueRead(key, QStringLiteral("Popraw2Click"), QStringLiteral("1"));
    s.NieZamykaj = RegValueRead(key, QStringLiteral("Nie zamykaj"), QStringLiteral("0"));
    s.BezMAPI = RegValueRead(key, QStringLiteral("Bez MAPI"), QStringLiteral("0"));
    s.AutoRefresh = RegValueRead(key, QStringLiteral("Auto Refresh"), QStringLiteral("0"));
    s.RozmiarCzcionkiKartoteki = RegValueRead(key, QStringLiteral("Rozmiar czcionki kartoteki"), QStringLiteral("8"));
    s.RozmiarCzcionkiSlownika = RegValueRead(key, QStringLiteral("Rozmiar czcionki slownika"), QStringLiteral("8"));
    s.RozmiarMDI = RegValueRead(key, QStringLiteral("Rozmiar MDI"), QString());
    RegValueSave(key, QStringLiteral("Wersja"), versionText());
}

void RegPakietKeySave() { RegPakietKeySave(programSettings()); }

void RegPakietKeySave(ProgramSettings &s)
{
    // Each folder is written twice: under the suite key it is in reach of the suite's other
    // programs.
    for (const QString &key : {ProgKey(), SuiteKey()}) {
        for (const auto &[name, field] : s.folders())
            RegValueSave(key, name, *field);
    }
}

void RegBaseKeySave(const QString &name, const QString &path)
{
    const QString key = baseEntryKey(name);
    RegKeyCreate(key);
    // Every value is written without looking at what is there, so saving an existing name resets
    // its switches, intervals and dates. The copy folder comes from the program settings, which
    // must have been read by then.
    const QList<std::pair<const char *, QString>> values = {
        {"Folder", path},
        {"Aktywna", QStringLiteral("1")},
        {"Defragmentacja", QStringLiteral("0")},
        {"Defragmentacja potwierdz", QStringLiteral("0")},
        {"Defragmentacja co dni", QStringLiteral("30")},
        {"Defragmentacja data", QString()},
        {"Kopia", QStringLiteral("0")},
        {"Kopia potwierdz", QStringLiteral("0")},
        {"Kopia co dni", QStringLiteral("3")},
        {"Kopia data", QString()},
        {"Kopia folder", programSettings().FolderArchiwum},
    };
    for (const auto &[value, text] : values)
        RegValueSave(key, QString::fromUtf8(value), text);
}

// Works by copying: the kept values are collected, a fresh entry is written with its defaults, the
// kept values are laid over it and the old entry goes. An old entry that does not exist yields the
// fallbacks below.
void RegBaseKeyRename(const QString &oldName, const QString &newName, const QString &path)
{
    const QString from = baseEntryKey(oldName);
    const QString to = baseEntryKey(newName);
    const QString archive = programSettings().FolderArchiwum;
    // "Folder" is missing here because the path is passed in, and the two dates because they are
    // to start empty. The "Replika" values are not among those RegBaseKeySave writes, so they
    // reach the new entry only through this list.
    const QList<std::pair<const char *, QString>> kept = {
        {"Aktywna", QStringLiteral("1")},
        {"Defragmentacja", QStringLiteral("0")},
        {"Defragmentacja potwierdz", QStringLiteral("0")},
        {"Defragmentacja co dni", QStringLiteral("30")},
        {"Kopia", QStringLiteral("0")},
        {"Kopia potwierdz", QStringLiteral("0")},
        {"Kopia co dni", QStringLiteral("3")},
        {"Kopia folder", archive},
        {"Replika", QString()},
        {"Replika folder", archive},
        {"Replika aktualizacja", QString()},
        {"Replika aktualizacja potwierdz", QString()},
        {"Replika zapis", QString()},
        {"Replika zapis potwierdz", QString()},
        {"Replika otworz", QString()},
    };
    // The old values are read before anything is written: key names are compared without regard
    // to case, so a new name that differs only in case is the old entry itself.
    QList<std::pair<QString, QString>> values;
    for (const auto &[value, fallback] : kept) {
        const QString name = QString::fromUtf8(value);
        values.append({name, RegValueRead(from, name, fallback)});
    }
    // Renaming "Firma" to "FIRMA" is such a case: the entry must be deleted before the new one is
    // written, as deleting it afterwards would remove the new one.
    const bool sameEntry = oldName.compare(newName, Qt::CaseInsensitive) == 0;
    if (sameEntry)
        RegKeyDelete(DatabasesKey(), oldName);  // written again under the new spelling
    RegBaseKeySave(newName, path);
    // Must follow RegBaseKeySave, whose defaults would otherwise replace the kept values.
    for (const auto &[name, text] : values)
        RegValueSave(to, name, text);
    // With two separate entries the old one is deleted last, so it stays until the writes of the
    // new one have been made.
    if (!sameEntry)
        RegKeyDelete(DatabasesKey(), oldName);
}

void RegPrintKeySave(const QString &printer, const QString &widthCode, const PrintMargins &margins)
{
    const QString key = printerKey(printer, widthCode);
    RegKeyCreate(key);
    RegValueSave(key, QStringLiteral("Standard"), QString::number(margins.standard));
    RegValueSave(key, QStringLiteral("Margines gorny"), QString::number(margins.top));
    RegValueSave(key, QStringLiteral("Margines dolny"), QString::number(margins.bottom));
    RegValueSave(key, QStringLiteral("Margines lewy"), QString::number(margins.left));
}

bool RegPrintKeyRead(const QString &printer, const QString &widthCode, PrintMargins &margins)
{
    const QString key = printerKey(printer, widthCode);
    // Only this decides the result; a value that cannot be read as a number does not turn it into
    // false.
    const bool exists = RegKeyExists(key);
    const QList<std::tuple<const char *, const char *, qint16 *>> values = {
        {"Standard", "1", &margins.standard},
        {"Margines gorny", "15", &margins.top},
        {"Margines dolny", "15", &margins.bottom},
        {"Margines lewy", "20", &margins.left},
    };
    try {
        // The order of the list decides what a bad value spares: with "Standard" = "0" and
        // "Margines gorny" = "abc", standard becomes 0 and the three margins keep the caller's
        // numbers.
        for (const auto &[name, fallback, field] : values) {
            const QString text = RegValueRead(key, QString::fromUtf8(name), QString::fromUtf8(fallback));
            bool ok = false;
            // Blanks around the number are accepted. The text must fit a qint16, so "40000" fails
            // just like "abc" or "12,5".
            const qint16 number = text.trimmed().toShort(&ok);
            if (!ok)
                throw RuntimeError(13, QStringLiteral("Niezgodność typów: \"%1\" = \"%2\".").arg(QString::fromUtf8(name), text));
            *field = number;
        }
    } catch (const std::exception &) {
        ErrorShow(QStringLiteral("RegPrintKeyRead"));
    }
    return exists;
}

void RepReportKeySave(const QString &section, const QString &name, const QString &text)
{
    const QString key = subkey(ReportsKey(), section);
    RegKeyCreate(key);
    RegValueSave(key, name, text);
}

QString RegReportKeyRead(const QString &section, const QString &name)
{
    // An unknown section gives empty text and is not created; an unknown name in an existing
    // section is stored there as empty.
    return RegValueRead(subkey(ReportsKey(), section), name, QString());
}

// Goes straight to the store, past the options cache: a name already cached keeps its old text for
// RegParProgRead, and saveAll may write that text back.
void RegProgValueSave(const QString &name, const QString &text) { RegValueSave(ProgKey(), name, text); }

QString RegProgValueRead(const QString &name, const QString &defaultValue)
{
    return RegValueRead(ProgKey(), name, defaultValue);
}

QString RegParProgRead(const QString &name, const QString &defaultValue)
{
    Session &session = currentSession();
    // Cache and store come from the same session, so options of one session never mix with
    // another's.
    return session.program.cache.read(session.settings(), name, defaultValue);
}

void RegParProgSave(const QString &name, const QString &text) { program().cache.save(name, text); }

void RegParProgSaveAll() { program().cache.saveAll(); }

}  // namespace kv::core
