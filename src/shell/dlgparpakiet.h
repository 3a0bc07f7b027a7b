#pragma once

#include "shell/suite_params.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}
namespace kv::controls {
class DrvClick;
class DrvColor;
class DrvCombo;
class DrvUpDown;
}  // namespace kv::controls

namespace kv::shell {

// Fills a combo with the windows the program may open at start ("Okno start").
void WypelnijOknoStart(controls::DrvCombo &combo);

// "Parametry programu": the program's per-user settings on four tabs. A save checks the folders
// first and writes nothing when one of them does not exist.
class dlgParPakiet : public QDialog {
    Q_OBJECT
public:
    // `database` (may be null) lists the users; `settings` is read and updated by a save.
    dlgParPakiet(db::Database *database, core::ProgramSettings &settings, SuiteParamsApply apply,
                 ui::DialogService &dialogs, QWidget *parent = nullptr);

    // Saves; true when everything was saved.
    bool Zapisz();
    // The controls' values as a save would write them.
    SuiteParams values() const;

    QTabWidget *tabPar = nullptr;
    QCheckBox *cbZapiszWyjscie = nullptr;
    controls::DrvCombo *cmbUzyt = nullptr;
    controls::DrvClick *folders[6] = {};
    controls::DrvColor *kolTlo = nullptr;
    QPlainTextEdit *txtPole = nullptr;
    controls::DrvCombo *cmbKarFontSize = nullptr;
    controls::DrvCombo *cmbSloFontSize = nullptr;
    controls::DrvCombo *cmbRozmiar = nullptr;
    controls::DrvCombo *cmbOkno = nullptr;
    QCheckBox *cbInstancje = nullptr;
    QCheckBox *cbPopraw = nullptr;
    QCheckBox *cbNieZamykaj = nullptr;
    QCheckBox *cbAutoRefresh = nullptr;
    controls::DrvUpDown *txtAutoRefresh = nullptr;
    controls::DrvCombo *cmbPoczta = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

private:
    QWidget *buildGeneralPage(db::Database *database);
    QWidget *buildFoldersPage();
    QWidget *buildLookPage();
    QWidget *buildApplicationPage();
    void load();
    void changed();
    void paintPreview();
    void autoRefreshClicked();
    void browse(int folder);

    core::ProgramSettings &m_settings;
    SuiteParamsApply m_apply;
    ui::DialogService &m_dialogs;
};

}  // namespace kv::shell
