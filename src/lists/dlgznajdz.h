#pragma once

// "Znajdź w tablicy": looks for a text in the rows of a list or picker window's grid, in one
// column or in all, going down from the current row. A match becomes the current row and joins
// the selected rows; the next search goes on after it.

#include "lists/find_environment.h"

#include <QDialog>
#include <QPointer>
#include <QVariantList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::controls {
class DrvCombo;
}

namespace kv::lists {

class ListWindow;

class dlgZnajdz : public QDialog {
public:
    // The target is chosen now and kept while the dialog is loaded.
    explicit dlgZnajdz(FindEnvironment env, QWidget *owner = nullptr);
    ~dlgZnajdz() override;

    // One search ("Znajdź").
    void findNext();
    bool running() const { return m_running; }
    // A stop request while a search runs, else closing ("Anuluj", Esc).
    void reject() override;

    QLineEdit *txtSzukaj = nullptr;
    controls::DrvCombo *cmbKolumna = nullptr;
    QCheckBox *cbUkryj = nullptr;
    QPushButton *cmdSzukaj = nullptr;
    QPushButton *cmdAnuluj = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void finish();

    FindEnvironment m_env;
    QPointer<QWidget> m_target;
    bool m_running = false;
    bool m_stop = false;
    // A search ran to the end without a match, and the current row was then this one.
    bool m_pastEnd = false;
    QVariantList m_endKey;
    // The row the last search found: while it is the current row, "Znajdź" goes on after it and
    // adds its matches to the marked rows; a search from any other row marks its match alone.
    QVariantList m_foundKey;
};

}  // namespace kv::lists
