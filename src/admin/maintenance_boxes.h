#pragma once

#include "admin/known_databases.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace kv::controls {
class DrvClick;
}

namespace kv::admin {

// The boxes of a database entry's scheduled copy and compacting, shared by the list of known
// databases and the properties of the open database. `when` goes into the captions ("" or
// " przy starcie programu").
class MaintenanceBoxes {
public:
    MaintenanceBoxes(QWidget *parent, const QString &when, const QString &readOnlyBackground);

    // Shows an entry's values; an empty copy folder shows `archiveFolder`.
    void show(const EntrySettings &values, const QString &archiveFolder);
    // The values as a save writes them ("Kopia dzienna" and the dates as shown last).
    EntrySettings values() const;

    QGroupBox *fraArchiw = nullptr;
    QGroupBox *fraDefrag = nullptr;
    QCheckBox *cbKopia = nullptr;
    QLineEdit *txtKopiadni = nullptr;
    QCheckBox *cbKopiaPot = nullptr;
    QLineEdit *txtKopiaData = nullptr;
    controls::DrvClick *txtKopiaFolder = nullptr;
    QCheckBox *cbDefrag = nullptr;
    QLineEdit *txtDefragDni = nullptr;
    QCheckBox *cbDejragPot = nullptr;
    QLineEdit *txtDefragData = nullptr;

private:
    EntrySettings m_shown;
};

// A flag as a check box shows it: only "1" ticks it.
bool flagOn(const QString &value);
QString flagText(bool on);

}  // namespace kv::admin
