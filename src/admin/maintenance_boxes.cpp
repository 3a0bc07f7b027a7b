/*
 * Builds the two groups of boxes for a database entry's copy and defragmentation settings and
 * moves the values between them and an EntrySettings. Showing an entry fills the boxes and keeps
 * the whole set of values; reading back starts from that kept set and lays the editable boxes over
 * it. So an entry has to be shown before its values are read, or the dates and the daily copy flag
 * come back empty.
 */
#include "admin/maintenance_boxes.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvclick.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kv::admin {

namespace {

QLineEdit *daysBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    // The limit also cuts a text set by the program: a stored "123456" would show, and be read
    // back, as "12345".
    box->setMaxLength(5);
    box->setMaximumWidth(60);
    return box;
}

QLineEdit *dateBox(QWidget *parent, const QString &readOnlyBackground)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    lists::ControlEnable(*box, false, readOnlyBackground);
    return box;
}

// The row has no parent until the caller adds it to a grid, so the label is given its parent here.
QHBoxLayout *everyDays(QCheckBox *box, QLineEdit *days, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(days);
    row->addWidget(new QLabel(QStringLiteral("dni"), parent));
    row->addStretch();
    return row;
}

}  // namespace

bool flagOn(const QString &value) { return value == u"1"; }

// An empty stored flag shows as an unticked box and comes back as "0", a different text.
// ShownEntrySettings therefore keeps the values as read apart from the values of the boxes.
QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The widgets belong to `parent` through Qt's ownership; the members only point at them and must
// not be used once it is destroyed. Placing the two group boxes in the window is left to the
// caller.
MaintenanceBoxes::MaintenanceBoxes(QWidget *parent, const QString &when, const QString &readOnlyBackground)
{
    fraArchiw = new QGroupBox(QStringLiteral("Archiwizacja"), parent);
    cbKopia = new QCheckBox(QStringLiteral("Wykonuj kopię bazy") + when + QStringLiteral(" co"), fraArchiw);
    txtKopiadni = daysBox(fraArchiw);
    cbKopiaPot = new QCheckBox(QStringLiteral("Wymagaj potwierdzenia operacji"), fraArchiw);
    txtKopiaData = dateBox(fraArchiw, readOnlyBackground);
    txtKopiaFolder = new controls::DrvClick(fraArchiw);
    txtKopiaFolder->setToolbuttext(QStringLiteral("Przeglądaj..."));
    auto *copy = new QGridLayout(fraArchiw);
    copy->addLayout(everyDays(cbKopia, txtKopiadni, fraArchiw), 0, 0, 1, 2);
    copy->addWidget(cbKopiaPot, 1, 0, 1, 2);
    copy->addWidget(new QLabel(QStringLiteral("Kopiuj bazę do folderu"), fraArchiw), 2, 0, 1, 2);
    copy->addWidget(txtKopiaFolder, 3, 0, 1, 2);
    copy->addWidget(new QLabel(QStringLiteral("Data ostatniej kopii bazy"), fraArchiw), 4, 0);
    copy->addWidget(txtKopiaData, 4, 1);

    fraDefrag = new QGroupBox(QStringLiteral("Defragmentacja"), parent);
    cbDefrag = new QCheckBox(QStringLiteral("Defragmenuj bazę") + when + QStringLiteral(" co"), fraDefrag);
    txtDefragDni = daysBox(fraDefrag);
    cbDejragPot = new QCheckBox(QStringLiteral("Wymagaj potwierdzenia operacji"), fraDefrag);
    txtDefragData = dateBox(fraDefrag, readOnlyBackground);
    auto *defrag = new QGridLayout(fraDefrag);
    defrag->addLayout(everyDays(cbDefrag, txtDefragDni, fraDefrag), 0, 0, 1, 2);
    defrag->addWidget(cbDejragPot, 1, 0, 1, 2);
    defrag->addWidget(new QLabel(QStringLiteral("Data ostatniej defragmentacji"), fraDefrag), 2, 0);
    defrag->addWidget(txtDefragData, 2, 1);
}

void MaintenanceBoxes::show(const EntrySettings &values, const QString &archiveFolder)
{
    // Keeps what no box can edit, for values() to hand back.
    m_shown = values;
    cbDefrag->setChecked(flagOn(values.Defragmentacja));
    cbDejragPot->setChecked(flagOn(values.DefragmentacjaPotwierdz));
    txtDefragDni->setText(values.DefragmentacjaCoDni);
    txtDefragData->setText(values.DefragmentacjaData);
    cbKopia->setChecked(flagOn(values.Kopia));
    cbKopiaPot->setChecked(flagOn(values.KopiaPotwierdz));
    txtKopiadni->setText(values.KopiaCoDni);
    txtKopiaData->setText(values.KopiaData);
    // The default folder becomes a real value on reading back: with nothing stored and "D:\Kopie"
    // as `archiveFolder`, values() gives "D:\Kopie".
    txtKopiaFolder->setText(values.KopiaFolder.isEmpty() ? archiveFolder : values.KopiaFolder);
}

EntrySettings MaintenanceBoxes::values() const
{
    EntrySettings v = m_shown;
    v.Defragmentacja = flagText(cbDefrag->isChecked());
    v.DefragmentacjaPotwierdz = flagText(cbDejragPot->isChecked());
    v.DefragmentacjaCoDni = txtDefragDni->text();
    v.Kopia = flagText(cbKopia->isChecked());
    v.KopiaPotwierdz = flagText(cbKopiaPot->isChecked());
    v.KopiaCoDni = txtKopiadni->text();
    v.KopiaFolder = txtKopiaFolder->Text();
    return v;
}

}  // namespace kv::admin
