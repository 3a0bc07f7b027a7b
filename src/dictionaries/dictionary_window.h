#pragma once

// The dictionary window: the list of a code table's entries on the left, the frame of the chosen
// entry's properties on the right, and the buttons "&Nowy", "&Usuń", "&Zapisz", "Anuluj" and
// "Z&amknij". One class shows every dictionary from its description; it is named after it
// ("sloSWGPK"). The rules live in DictionaryStore; the window lays out the controls, passes the
// user's actions on and shows the store's state.

#include "dictionaries/dictionary_store.h"
#include "lists/dictionary_open.h"
#include "shell/editors.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kv::controls {
class DrvList;
class DrvNumber;
}  // namespace kv::controls

namespace kv::dictionaries {

class DictionaryWindow : public QDialog, public shell::BaseChangeTarget, public lists::ProgramDictionary {
    Q_OBJECT

public:
    // `readOnlyBackground` is the colour setting of locked boxes ("Kolor tla"). The window reads
    // its list and shows the current entry at once.
    DictionaryWindow(DictionaryDescription description, DictionaryServices services,
                     QString readOnlyBackground, QWidget *owner = nullptr);

    DictionaryStore &store() { return m_store; }

    // Another database was opened: the list is read from it; changes are dropped.
    void BaseChange() override;
    // A dictionary of sets shows the set `indprg` under the caption `title` (kept when empty).
    // Setting the property "UstawProgram" to a set does the same and keeps the caption.
    void UstawProgram(const QString &indprg, const QString &title) override;

    controls::DrvList *list() const { return m_list; }
    QGroupBox *frame() const { return m_frame; }
    QLineEdit *keyBox() const { return m_keyBox; }
    // The property control of a field ("txtNazwa", "cbAutoRozlicz", "txtWartosc").
    QWidget *control(const QString &name) const;
    QPushButton *button(const QString &name) const;

public Q_SLOTS:
    void reject() override;  // Esc: "Anuluj"

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    QWidget *makeControl(const DictionaryField &field, int index);
    void connectActions();
    // Shows the store's state: the list's rows and current row, the frame and the buttons.
    void showState();
    void focusFirstBox();
    void chosenInList();
    void userChanged(int index, const QVariant &value);
    // Edits the rich text of field `index` in the rich-text window; its save is a change.
    void editRichText(int index);
    bool eventFilter(QObject *watched, QEvent *event) override;

    DictionaryStore m_store;
    QString m_readOnlyBackground;
    controls::DrvList *m_list = nullptr;
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_keyBox = nullptr;
    QList<QWidget *> m_controls;  // one per field of the description
    QPushButton *m_cmdNowy = nullptr;
    QPushButton *m_cmdUsun = nullptr;
    QPushButton *m_cmdZapisz = nullptr;
    QPushButton *m_cmdAnuluj = nullptr;
    QPushButton *m_cmdZamknij = nullptr;
    QList<ListRow> m_shownRows;
};

}  // namespace kv::dictionaries
