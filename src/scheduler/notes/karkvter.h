#pragma once

#include "lists/list_window.h"
#include "scheduler/notes/card_list.h"
#include "scheduler/notes/environment.h"
#include "shell/editors.h"

#include <functional>
#include <optional>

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
    karKVTER(const SchedulerEnvironment &environment, lists::ListEnvironment env, QWidget *parent = nullptr);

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
    void ZmienDate(int days) override;
    void PokazMenuStatus(const QPoint &where);
    void PokazMenuPrzesun(const QPoint &where);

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
    bool mayEdit() const override { return !readOnly(); }
    bool hasSums() const override { return true; }
    int defaultOrderColumn() const override { return ColNumber; }
    bool columnPopup(int column, const QPoint &globalPos) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // "Nowy", "Popraw" and "Usuń" by the rights; "Nowy" stays on without a register.
    void applyRights() override;
    // The active scheduler register, and the rights level's view only for every register.
    qint32 activeRegister() const override;
    bool registerReadOnly(qint32 registerId) const override;

private:
    void buildBar();
    void Load();
    bool readOnly() const;
    qint32 rejestr() const;
    QString currentNumber() const;
    // The note the list's row shows: its register, number, identity and version.
    lists::ShownRow shownNote(int row) const;
    // The commands' check and messages (noteCommand).
    lists::ShownRowCommand command(const QString &notDone) const;
    // Runs a command's step; false, the failure reported under `procedure`, where the database
    // failed.
    bool run(const QString &procedure, const std::function<void()> &step);
    // A status or date change of the current row's note, written only on the note the row showed.
    void changeShown(const QString &procedure,
                     const std::function<NoteChange(const lists::ShownRowCommand &, const lists::ShownRow &)> &write);
    // The note editor, loaded when it is not, owned by the main window.
    shell::NoteEditor *editor(shell::EditorMode mode);
    // The note editor opened in `mode` on the current row's note, the one the row showed alone
    // (ListWindow::openShownRow).
    void openShown(shell::EditorMode mode);
    void afterChange(const QString &numer);
    void close();

    SchedulerEnvironment m_s;
};

}  // namespace kv::scheduler
