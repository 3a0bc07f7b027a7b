#pragma once

#include "lists/listwindow.h"
#include "scheduler/notes/kartoteka.h"
#include "scheduler/notes/srodowisko.h"
#include "shell/editors.h"

class QLineEdit;
class QPushButton;

namespace kv::controls {
class DrvCombo;
}

namespace kv::scheduler {

// "Kartoteka terminarza": the notes of the active scheduler register in the active month,
// narrowed by the filter bar, with the note commands, the count row and the two pop-ups of the
// status and the day.
class karKVTER final : public lists::ListWindow, public shell::SchedulerCards {
public:
    karKVTER(const SrodowiskoTerminarza &srodowisko, lists::ListEnvironment env, QWidget *parent = nullptr);

    // ---- Kartoteka ----
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override { KarRefresh(false); }

    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void mnuDuplikuj_Click() override;
    void cmdUsun_Click() override;

    // ---- the note commands ----
    void ZmienStatus(int index) override;
    void ZmienDate(int dni) override;
    void PokazMenuStatus(const QPoint &gdzie);
    void PokazMenuPrzesun(const QPoint &gdzie);

    // The filter bar, by the controls' names.
    controls::DrvCombo *cmbRodzaj = nullptr;
    controls::DrvCombo *cmbStatus = nullptr;
    controls::DrvCombo *cmbZakres = nullptr;
    QLineEdit *txtTresc = nullptr;
    QLineEdit *txtUwagi = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    grid::ListQuery listDefinition() const override;
    QList<lists::FilterPiece> filterBar() const override;
    bool mayEdit() const override { return !tylkoDoOdczytu(); }
    bool hasSums() const override { return true; }
    int defaultOrderColumn() const override { return KolNumer; }
    bool columnPopup(int column, const QPoint &globalPos) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void zbudujPasek();
    void Load();
    bool tylkoDoOdczytu() const;
    qint32 rejestr() const;
    QDate dzis() const;
    QString biezacyNumer() const;
    // The note editor, loaded when it is not, owned by the main window.
    shell::NoteEditor *edytor(shell::EditorMode tryb);
    void poZmianie(const QString &numer);
    void zamknij();

    SrodowiskoTerminarza m_s;
};

}  // namespace kv::scheduler
