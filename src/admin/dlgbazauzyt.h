#pragma once

#include "admin/admin_environment.h"
#include "admin/program_users.h"
#include "core/db_users.h"
#include "lists/window_row.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv::controls {
class DrvCombo;
class DrvList;
}  // namespace kv::controls

namespace kv::admin {

// "Użytkownicy": the users of the open database (tab "Użytkownicy bazy") and the users of this
// program with their rights level, own-documents restriction and register access (tab
// "Użytkownicy programu"). A database user is saved by "Zapisz"; everything on the program tab
// is written at once.
class dlgBazaUzyt : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaUzyt(AdminEnvironment env, QWidget *parent = nullptr);

    // Shows the database user selected in the list; his edits are dropped.
    void OdczytUzytBazy();
    // Saves the shown database user; true when saved.
    bool DodajUzytBazy();
    // Deletes the selected database user.
    void UsunUzytBazy();
    // "Nowy": an empty new user, after saving the shown one's changes.
    void newDatabaseUser();
    // "Hasło": a new password for the shown user.
    void setPassword();
    // Adds the user selected in "Użytkownicy bazy" to the program, removes the selected program user.
    void WpiszUzytProg();
    void UsunUzytProg();
    // Shows the selected program user's level and own-documents box as stored.
    void OdczytUpraw();
    // Whether the shown database user has unsaved changes ("Zapisz" enabled).
    bool changed() const;

    QTabWidget *tabUzyt = nullptr;
    // "Użytkownicy bazy"
    controls::DrvList *lstUzytBazy = nullptr;
    QTabWidget *tabWlas = nullptr;
    QLineEdit *txtIndoso = nullptr;
    QCheckBox *cbAktywny = nullptr;
    QLineEdit *txtImie = nullptr;
    QLineEdit *txtNazwisko = nullptr;
    controls::DrvCombo *cmbIndkom = nullptr;
    QCheckBox *cbAdmin = nullptr;
    QPushButton *cmdHaslo = nullptr;
    QLineEdit *txtTelefon = nullptr;
    QLineEdit *txtEmail = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdDodaj = nullptr;
    // "Użytkownicy programu"
    controls::DrvList *lstUzytBazy2 = nullptr;
    QPushButton *cmdWpiszUrz = nullptr;
    QPushButton *cmdUsunUrz = nullptr;
    controls::DrvList *lstUzytProg = nullptr;
    controls::DrvCombo *cmbUpraw = nullptr;
    QCheckBox *cbWlasne = nullptr;
    QPushButton *cmdRejestry = nullptr;
    QPushButton *cmdZamknij = nullptr;

public Q_SLOTS:
    // Closing asks about unsaved changes of the shown user first.
    void done(int result) override;

private:
    QWidget *buildDatabases();
    QWidget *buildProgram();
    void UstawListyUzyt();
    void setChanged(bool changed);
    void setNewMode(bool isNew);
    // The own-documents box by the level shown; `stored` clears a ticked box of a level without
    // "E" in the database too (while a user is being shown).
    void UstawWlasne(bool stored);
    void levelChosen();
    void ownRightsClicked(bool ticked);
    void openRegisters();
    bool selectedProgramUserIsAdmin() const;
    void reportError(const QString &procedure);
    // Reads what the lists show of every user, then fills the lists of the tab "Użytkownicy
    // programu" and shows the selected program user.
    void refreshUserLists();
    void refreshProgramLists();
    // The users as stored now, the shown user's changes dropped: after a save or delete that found
    // him gone or changed.
    void showUsersAsStored();
    // Every list as stored now, after a command that found its user gone or changed; the shown
    // database user is read again unless he has unsaved changes.
    void showListsAsStored();
    // What the lists showed of the user of that symbol.
    std::optional<lists::ShownRow> listedUser(const QString &symbol);
    // Tells what became of the user the boxes show, not stored as shown, ending in `notDone`.
    void tellNotAsShown(lists::WindowRow &row, const QString &notDone);
    // Tells what became of a user of a list or of the program, not found as shown.
    void tellNotAsShown(const FoundUser &found, const QString &symbol);
    // How the window's checks read the users and name them in what they tell.
    lists::ShownRowCommand command() const;
    lists::WindowRow shownUser() const;
    // One write on the user `row` shows (none: a new user) in one transaction: nothing where he
    // is not stored as shown nor as agreed (`row.notAsShown`), else `write` and its result
    // (`change`). "Ponów" is offered while another user holds the write lock. False when it did
    // not run to its end (cancelled, or a failure reported under `procedure`).
    bool writeShown(const QString &procedure, lists::WindowRow &row, core::UserChange &change,
                    const std::function<core::UserChange(db::Database &)> &write);
    // One write on the program user shown, in one transaction, offering "Ponów" while another user
    // holds the write lock: nothing where he is not stored as shown (told, and every list shown as
    // stored); where his settings were saved since, the question whether to write over them
    // (`asks`), else the message that nothing was changed. After any failure the tab shows him as
    // stored. True when written.
    enum class SavedSince { Ask, Tell };
    bool writeProgramUser(const QString &procedure, SavedSince savedSince,
                          const std::function<void(db::Database &)> &write);

    AdminEnvironment m_env;
    QLabel *m_departmentLabel = nullptr;
    bool m_new = false;
    // The stored user the boxes show, as read when they were filled; a save and a delete act on
    // him alone.
    lists::WindowRow m_shown;
    // What the lists show of him: "Hasło" sets the password of that person alone.
    std::optional<lists::ShownRow> m_shownPerson;
    // What the lists of the tab "Użytkownicy programu" show of each user, as read before they
    // were filled: "->" adds the person shown.
    QHash<QString, lists::ShownRow> m_listed;
    // The program user the tab shows, with his level and own-documents setting as shown.
    ShownProgramUser m_programShown;
};

}  // namespace kv::admin
