#pragma once

// "Definicja filtra": creates or changes a saved filter of a list window. It offers the list's
// columns, the operators and the value control that fit the chosen column, keeps the conditions
// in a numbered list and writes the whole filter under its name.

#include "lists/find_environment.h"
#include "lists/saved_filter.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace kv::controls {
class DrvCombo;
class DrvDate;
class DrvList;
class DrvNumber;
}  // namespace kv::controls
namespace kv::shell {
class Kartoteka;
}

namespace kv::lists {

class dlgFiltrEdycja : public QDialog {
public:
    explicit dlgFiltrEdycja(FindEnvironment env, QWidget *owner = nullptr);

    // "Nowy" prepares a new filter; anything else loads the stored filter `filterName` of the
    // list window.
    void Odczyt(const QString &opcja, shell::Kartoteka *listWindow, const QString &filterName);

    // Stores the controls into the current condition; true when stored.
    bool ZapiszWarunek();
    void NowyWarunek();
    void UsunWarunek();
    // Writes the filter; true when written.
    bool ZapiszFiltr();
    // "Anuluj" and Esc: asks about unsaved changes.
    void reject() override;

    const QList<FiltrWarunek> &conditions() const { return m_conditions; }

    QLineEdit *txtNazwa = nullptr;
    controls::DrvList *lstWarunek = nullptr;
    controls::DrvCombo *cmbOperlog = nullptr;
    controls::DrvCombo *cmbKolumna = nullptr;
    controls::DrvCombo *cmbOperpor = nullptr;
    QLineEdit *txtWartosc = nullptr;
    controls::DrvCombo *cmbWartosc = nullptr;
    controls::DrvNumber *numWartosc = nullptr;
    controls::DrvDate *datWartosc = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdDodaj = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;

private:
    ui::DialogService &dialogs() const;
    const FilterColumn *chosenColumn() const;
    int currentIndex() const;
    void conditionControlsEnable(bool enabled);
    void UstawOperator();
    void columnChanged();
    void operatorChanged();
    void PokazWartosc();
    void showCondition(int index);
    void OdswiezWarunki(int select);
    void changed();
    void conditionError(const QString &text, QWidget *focus);

    FindEnvironment m_env;
    shell::Kartoteka *m_target = nullptr;
    QString m_section;
    QString m_oldName;
    QList<FilterColumn> m_columns;
    QList<FiltrWarunek> m_conditions;
};

}  // namespace kv::lists
