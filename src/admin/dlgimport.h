#pragma once

#include "admin/admin_environment.h"
#include "admin/contractor_import.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace kv::controls {
class DrvCombo;
class DrvParam;
}  // namespace kv::controls

namespace kv::admin {

// The simulation grid's rows: the row's number, then one column per letter. The rows stay in
// the simulation's temporary file; the grid shows those announced so far.
class ImportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ImportGridModel(const SimulatedRows &rows, QObject *parent = nullptr);

    // The headers of the columns after the number's; an empty list leaves one empty column.
    void setColumns(const QStringList &headers);
    // Shows no row (call before the rows are cleared).
    void clear();
    // Shows the rows added to the store since the last call.
    void showAdded();
    ImportRow row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const SimulatedRows &m_rows;
    QStringList m_headers;
    int m_shown = 0;
};

// "Import danych słownikowych": reads a delimited text file into the simulation grid and writes
// the simulated rows into the chosen dictionary (the contractors).
class dlgImport : public QDialog {
    Q_OBJECT
public:
    explicit dlgImport(AdminEnvironment env, QWidget *parent = nullptr);

    // Lays out the parameter rows and the grid columns of the chosen dictionary.
    void UstawSlownik();
    // Reads the file into the grid; "Importuj" comes on when it read the file to its end.
    void Symulacja();
    // Writes the simulated rows into the contractors (the confirmation is asked before).
    void ImportKontrahentow();
    bool running() const { return m_running; }
    const ImportGridModel &grid() const { return *m_model; }

    QLabel *labSlownik = nullptr;
    controls::DrvCombo *cmbSlownik = nullptr;
    QLineEdit *txtPlik = nullptr;
    QPushButton *cmdPrzegladaj = nullptr;
    QRadioButton *rbPrzecinek = nullptr;
    QRadioButton *rbSrednik = nullptr;
    QRadioButton *rbTabulator = nullptr;
    QRadioButton *rbInny = nullptr;
    QLineEdit *txtSeparator = nullptr;
    QTabWidget *SSTab1 = nullptr;
    // The encoding the file is read in: found when a file is first simulated unless the user chose
    // it before, changed by the user (which simulates the file again).
    QComboBox *cmbEncoding = nullptr;
    // What was decided of the file's encoding and why, where it is not plain UTF-8, or that the
    // encoding was chosen by hand.
    QLabel *labKodowanie = nullptr;
    controls::DrvParam *tabParam = nullptr;
    QCheckBox *cbRoznice = nullptr;
    QTableView *gridSym = nullptr;
    QLabel *labLicznik = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *cmdStop = nullptr;
    QPushButton *cmdSymulacja = nullptr;
    QCheckBox *cbUsun = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdAnuluj = nullptr;

public Q_SLOTS:
    void reject() override;

private:
    QWidget *buildRemarks();
    QWidget *buildParameters();
    QWidget *buildSimulation();
    void browse();
    void runImport();
    void applyDifferences();
    QString separator() const;
    QString slownik() const;
    ImportEncoding encoding() const;
    void encodingChosen();
    void showCounter(const ImportRow *last);
    // Widens the row number's column to the highest number shown.
    void fitNumberColumn();
    void inform(const QString &text);
    bool ask(const QString &text);

    AdminEnvironment m_env;
    std::unique_ptr<SimulatedRows> m_rows;
    ImportGridModel *m_model = nullptr;
    QString m_encodingFile;  // the file whose encoding the combo shows
    bool m_encodingChosen = false;  // chosen by the user for the next file simulated
    bool m_chosenByHand = false;    // the encoding shown was chosen by the user for this file
    // What was found of that file's encoding; whether its page is in doubt until the user chooses.
    ImportEncodingFound m_found;
    bool m_doubtful = false;
    // The lines the last simulation left out, named again when its rows are imported.
    SimulationResult m_simulated;
    ImportEncoding m_simulatedEncoding = ImportEncoding::Utf8;
    bool m_running = false;
    bool m_stop = false;
    bool m_closeWhenDone = false;
};

}  // namespace kv::admin
