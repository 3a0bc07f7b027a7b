#pragma once

// The document pickers "Wczytaj dokument zakupu" (dajZADOK) and "Wczytaj z dokumentu sprzedaży"
// (dajFADOK): one window of one design that lets the window which opened it choose a document,
// with its rows, and hands it over through the picker protocol (WpiszZADOK, WpiszFADOK). The
// filter bar narrows the upper list by register, document kind, contractor's name, number and
// issue date; the lower list shows the rows of the current document.

#include "lists/list_window.h"
#include "registers/purchase/document_pickers.h"
#include "shell/pickers.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace kv::controls {
class DrvCombo;
class DrvDate;
}
namespace kv::core {
class Session;
}
namespace kv::grid {
class ListModel;
}
namespace kv::lists {
class BandRows;
}
namespace kv::shell {
class mdiMenu;
class WindowRegistry;
}

namespace kv::registers {

// What a document picker reaches of the program.
struct DocumentPickerServices {
    lists::ListEnvironment list;
    // The loaded windows: the search dialog "dlgZnajdz" goes when the picker hands over or closes.
    shell::WindowRegistry *windows = nullptr;
    // The main window's frame, by which the picker sizes and places itself.
    std::function<QRect()> mainGeometry;
};

class DocumentPicker : public lists::ListWindow, public shell::Picker {
public:
    DocumentPicker(DocumentPickerKind kind, DocumentPickerServices services, QWidget *parent);
    ~DocumentPicker() override;

    // The asking window, told of the choice; it may close before it. A request after the first
    // reads the list again.
    void setParentWindow(shell::PickerReceiver *receiver) override;
    QWidget *askingWindow() const override { return qobject_cast<QWidget *>(m_receiverAlive.data()); }

    // ---- Kartoteka ----
    void KarRefresh(bool useFilter, const grid::Condition &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    void BaseChange() override;
    void GridRefresh() override;

    // Hands the current document over in the mode "dokument" or "pozycje": read again with its
    // rows, given to the asking window, and the picker hides when it accepts. Nothing without a
    // current document or an asking window. The document the row showed alone is handed over:
    // one deleted, replaced, moved or (a sales document) changed since the list was read is told
    // about instead, and the list read again.
    void Wpisz(const QString &mode);
    // The rows of the current document in the lower list.
    void PozRefresh();
    // The columns and the lower list by the chosen register.
    void ShowRegisterColumns();

    controls::DrvCombo *registerCombo() const { return m_register; }
    controls::DrvCombo *kindCombo() const { return m_kindBox; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *numberBox() const { return m_number; }
    controls::DrvDate *dateBox() const { return m_issued; }
    QTableView *rowsGrid() const { return m_rows; }
    grid::ListModel *rowsModel() const { return m_rowsModel.get(); }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *handOverButton() const { return m_handOver; }
    QPushButton *closeButton() const { return m_close; }

protected:
    grid::ListQuery listDefinition() const override;
    QList<lists::FilterPiece> filterBar() const override;
    QString listKind() const override { return QStringLiteral("dajdok"); }
    bool mayEdit() const override { return false; }
    int defaultOrderColumn() const override;
    QString standardOrder() const override;
    void gridDoubleClicked(int column) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFilterBar();
    // The opening steps, run again after another database was opened.
    void open();
    void place();
    void fillKinds();
    // A filter field changed: its register's columns (when the register changed), the kinds, the list.
    void filterChanged(bool registerChanged);
    void closeSearch();
    shell::PickerReceiver *receiver() const;
    bool purchase() const { return m_pickerKind == DocumentPickerKind::Purchase; }
    // A sales document keeps no identity: what became of the row's document when the row stored
    // under its key now shows otherwise than the list read it (or none is stored); nothing when
    // it shows the same.
    std::optional<lists::RowFate> salesRowChanged(int row) const;

    DocumentPickerKind m_pickerKind;
    DocumentPickerServices m_services;
    // The purchase register's columns as ShowRegisterColumns last left them.
    bool m_valueColumns = true;
    bool m_terms = true;
    bool m_markers = true;

    controls::DrvCombo *m_register = nullptr;
    controls::DrvCombo *m_kindBox = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_number = nullptr;
    controls::DrvDate *m_issued = nullptr;
    QWidget *m_buttonBox = nullptr;
    std::unique_ptr<lists::BandRows> m_bandRows;  // the filter bar's two rows of bands
    QPushButton *m_choose = nullptr;
    QPushButton *m_handOver = nullptr;
    QPushButton *m_close = nullptr;
    QTableView *m_rows = nullptr;
    std::unique_ptr<grid::ListModel> m_rowsModel;
    bool m_rowsWidthsSet = false;

    // The requests the picker was given since it was made.
    int m_requests = 0;
    shell::PickerReceiver *m_receiver = nullptr;
    QPointer<QObject> m_receiverAlive;
    bool m_receiverTracked = false;
};

// "Wczytaj dokument zakupu": a purchase document of this program.
class dajZADOK : public DocumentPicker {
public:
    explicit dajZADOK(DocumentPickerServices services, QWidget *parent = nullptr);
};

// "Wczytaj z dokumentu sprzedaży": a sales document of the suite's sales program.
class dajFADOK : public DocumentPicker {
public:
    explicit dajFADOK(DocumentPickerServices services, QWidget *parent = nullptr);
};

// Registers the pickers by their names ("dajZADOK", "dajFADOK"): one of each while it is loaded,
// owned by the main window, entered among the loaded windows as a list window.
void registerDocumentPickers(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session);

}  // namespace kv::registers
