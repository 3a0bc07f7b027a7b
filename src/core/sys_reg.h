#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

namespace kv::settings {
class Registry;
}

namespace kv::core {

// ---- the store ----

// The settings store of the process: the one set by setRegistry, or else the current user's.
settings::Registry &registry();
// nullptr goes back to the current user's store. The object must outlive its use.
void setRegistry(settings::Registry *registry);

// Sets a store for the lifetime of the object (tests) and puts the previous one back afterwards.
class RegistryOverride {
public:
    explicit RegistryOverride(settings::Registry &registry);
    ~RegistryOverride();
    RegistryOverride(const RegistryOverride &) = delete;
    RegistryOverride &operator=(const RegistryOverride &) = delete;

private:
    settings::Registry *m_previous;
};

// ---- keys ----

// "SOFTWARE\Dravik Software\Welkar Firma": shared by the suite's programs.
QString SuiteKey();
// The program's own key: the suite key, "\" and the program's title.
QString ProgKey();
// The suite key's subkeys.
QString DatabasesKey();   // "Bazy danych": one subkey per registered database
QString FiltersKey();       // "Filtry": saved filters
QString ReportsKey();      // "Raporty": report sections
QString PrintersKey();     // "Drukarki": printer margins

// ---- the registry layer: nothing is reported ----

// Creates the key and every missing key on its path.
void RegKeyCreate(const QString &key);
bool RegKeyExists(const QString &key);
// The names of the key's subkeys, in the store's order, into `names`; true when there is at
// least one. A missing key or one without subkeys leaves `names` as it was.
bool RegKeyEnum(const QString &key, QStringList &names);
// Deletes parent + "\" + name with everything below it. True when it was deleted and also when
// the parent does not exist; false when the key does not exist or cannot be deleted.
bool RegKeyDelete(const QString &parent, const QString &name);
// The value's text. A missing value gives the default, which is then written into the key when
// the key exists (a missing key is not created).
QString RegValueRead(const QString &key, const QString &name, const QString &defaultValue);
QString RegValueRead(settings::Registry &store, const QString &key, const QString &name, const QString &defaultValue);
// Writes the text, creating the key when missing.
void RegValueSave(const QString &key, const QString &name, const QString &text);

// ---- program settings ----

// The settings read at start-up from the program's key; the program parameters dialog writes
// them back.
struct ProgramSettings {
    QString FolderBaza;        // "Folder baza": start folder when choosing a database file
    QString FolderArchiwum;    // "Folder archiwum": default folder of backup copies
    QString FolderRoboczy;     // "Folder roboczy": temporary files
    QString FolderPomoc;       // "Folder pomoc": help file and manual
    QString FolderDokumenty;   // "Folder dokumenty": shared documents folder of attached files
    QString FolderRaport;      // "Folder raport"
    QString FolderPakiet;      // "Folder pakiet": the suite's program folder
    QString Popraw2Click = QStringLiteral("1");
    QString NieZamykaj = QStringLiteral("0");
    QString BezMAPI = QStringLiteral("0");     // mail route
    QString AutoRefresh = QStringLiteral("0");  // minutes between refreshes of list windows
    QString RozmiarCzcionkiKartoteki = QStringLiteral("8");
    QString RozmiarCzcionkiSlownika = QStringLiteral("8");
    QString RozmiarMDI;
    QString PoleOdczytTlo = QStringLiteral("-2147483624");  // "Kolor tla", read with the colours

    // The seven folders with their value names, in the order they are read and written.
    QList<std::pair<QString, QString *>> folders();
};

// The options that windows remember during a run. They reach the registry only at exit and
// only when "Zapisz przy wyjsciu" is "1" then. Names are compared exactly; entries are never
// removed. The first entry is always "Zapisz przy wyjsciu".
class ParProgCache {
public:
    using Entry = std::pair<QString, QString>;

    ParProgCache();
    // Starts again with the one entry "Zapisz przy wyjsciu" = value.
    void start(const QString &saveOnExit);
    // The cached value; on the first read of a name, its value from the program's key in `store`
    // (the default written there when missing), kept from then on.
    QString read(settings::Registry &store, const QString &name, const QString &defaultValue);
    // Sets the cached value only.
    void save(const QString &name, const QString &text);
    // Writes every entry but the first to the program's key, when the registry's
    // "Zapisz przy wyjsciu" is "1".
    void saveAll() const;
    const QList<Entry> &entries() const { return m_entries; }

private:
    qsizetype find(const QString &name) const;
    QList<Entry> m_entries;
};

// The program-wide settings state, reached by every window.
struct ProgramState {
    ProgramSettings settings;
    ParProgCache cache;
};
ProgramState &program();
// Shorthands.
inline ProgramSettings &programSettings() { return program().settings; }

// ---- ModSysReg ----

inline constexpr const char16_t *kSaveOnExit = u"Zapisz przy wyjsciu";

// Start-up, in this order: the suite's keys, the program key and the options cache; then the
// program settings and "Wersja".
void RegPakietKeyCreate();
void RegPakietKeyOpen();
// The seven folders to the program key and then to the suite key.
void RegPakietKeySave();
void RegPakietKeySave(ProgramSettings &settings);

// The entry of a registered database under "Bazy danych", with its maintenance defaults.
void RegBaseKeySave(const QString &name, const QString &path);
// Moves an entry to a new name, keeping its switches and intervals; its two dates start empty.
void RegBaseKeyRename(const QString &oldName, const QString &newName, const QString &path);

struct PrintMargins {
    qint16 standard = 1;
    qint16 top = 15;     // millimetres
    qint16 bottom = 15;
    qint16 left = 20;
};
void RegPrintKeySave(const QString &printer, const QString &widthCode, const PrintMargins &margins);
// Whether the printer's entry exists; the margins read (the defaults for missing values). A value
// that is no number stops the reading with a report: the margins not yet read keep what the
// caller passed.
bool RegPrintKeyRead(const QString &printer, const QString &widthCode, PrintMargins &margins);

void RepReportKeySave(const QString &section, const QString &name, const QString &text);
QString RegReportKeyRead(const QString &section, const QString &name);

void RegProgValueSave(const QString &name, const QString &text);
QString RegProgValueRead(const QString &name, const QString &defaultValue);

// The options cache of the process.
QString RegParProgRead(const QString &name, const QString &defaultValue);
void RegParProgSave(const QString &name, const QString &text);
void RegParProgSaveAll();

}  // namespace kv::core
