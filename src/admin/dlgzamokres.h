#pragma once

#include "admin/admin_environment.h"
#include "admin/period_closing.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kv::controls {
class DrvCombo;
class DrvList;
}  // namespace kv::controls

namespace kv::admin {

// The closing and reopening of periods of a register group, shared by the day and the month
// dialog. The open periods are listed oldest first and the closed ones newest first; the two
// buttons between the lists act on the first row of each (the period shown on the button),
// whatever row the user has clicked. Esc and the close box only close the dialog.
class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    ~PeriodDialog() override;

    // Fills both lists for the chosen group and sets the periods and captions of the buttons.
    void OdczytOkresy();
    // Closes the oldest open period; true when done. A failure is reported under the caption +
    // ":Zamknij" and leaves the flags, the lists and the buttons as they were.
    bool Zamknij();
    // Reopens the newest closed period, as Zamknij.
    bool Otworz();
    // Brings the registers of the chosen group in step in the open windows.
    void OdswiezRejestry();

    const Period &periodToClose() const { return m_toClose; }
    const Period &periodToReopen() const { return m_toReopen; }

    QLabel *labOpis1 = nullptr;
    controls::DrvCombo *cmbRejestry = nullptr;
    QLabel *labOtwMies = nullptr;
    controls::DrvList *lstOtwMies = nullptr;
    QLabel *labZamMies = nullptr;
    controls::DrvList *lstZamMies = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdOtworz = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *labOpis2 = nullptr;
    QPushButton *cmdOk = nullptr;

protected:
    PeriodDialog(PeriodUnit unit, const QString &caption, AdminEnvironment env, QWidget *parent);
    // The period of a list code (the first row of a list).
    virtual Period periodOf(const QVariant &code) = 0;
    // The load: binds the lists, fills the group chooser, opens on its first group and fills the
    // lists. Run by the twins once they are built.
    void load();

private:
    bool change(bool close);

    PeriodUnit m_unit;
    AdminEnvironment m_env;
    Period m_toClose;
    Period m_toReopen;
};

// "Zamknięcie dnia": the periods are the dates of the documents.
class dlgZamDzien : public PeriodDialog {
    Q_OBJECT
public:
    explicit dlgZamDzien(AdminEnvironment env, QWidget *parent = nullptr);

    // A list code into a date: a code that is not Null sets `dzien`, Null leaves it; a code that
    // is no date gives an invalid date.
    void DekodDzien(const QVariant &value, QDate &dzien);

protected:
    Period periodOf(const QVariant &code) override;
};

// "Zamknięcie miesiąca": the periods are the months of the documents that have their accounting
// period.
class dlgZamMies : public PeriodDialog {
    Q_OBJECT
public:
    explicit dlgZamMies(AdminEnvironment env, QWidget *parent = nullptr);

protected:
    Period periodOf(const QVariant &code) override;
};

}  // namespace kv::admin
