#pragma once

// What the contractor and representative lists and pickers share: the filter bar of bands whose
// widths are remembered, the buttons, the keys, opening the record editor for a new or the
// current row (an open editor follows the current row), and the pickers' hand-over.

#include "core/clock.h"
#include "lists/filter_bands.h"
#include "lists/list_window.h"
#include "shell/layout_memory.h"
#include "shell/pickers.h"

#include <QDateTime>
#include <QPointer>
#include <QRect>
#include <QSplitter>

#include <functional>

class QLineEdit;
class QPushButton;
class QHBoxLayout;

namespace kv::controls {
class DrvCombo;
}
namespace kv::mail {
class Desktop;
}
namespace kv::shell {
class WindowRegistry;
}
namespace kv::ui {
class DialogService;
}

namespace kv::contractors {

struct StoreServices;

// What the contractor windows reach of the program.
struct ContractorEnvironment {
    lists::ListEnvironment list;
    ui::DialogService *dialogs = nullptr;
    // The loaded windows by name: the editors register there, so that one instance serves every
    // opener and the representative list can tell whether an editor is loaded.
    shell::WindowRegistry *windows = nullptr;
    // True when the user may only view.
    std::function<bool()> readOnly;
    std::function<QString()> userSymbol;
    const core::Clock *clock = &core::kSystemClock;
    // The colour code of locked fields' background ("Kolor tla").
    std::function<QString()> readOnlyBackground;
    // Gives the loaded window of that name ("dokSWKON", "dajSWKON"), or makes one owned by `owner`.
    std::function<QWidget *(const QString &name, QWidget *owner)> window;
    // Opens the dictionary window of that name ("sloSWGKO") modally over `owner`.
    std::function<void(const QString &name, QWidget *owner)> openDictionary;
    // Reloads every control bound to the dictionary table ("SWPKO") in every open window.
    std::function<void(const QString &table)> dictionaryChanged;
    // The program setting "Bez MAPI": the route of the e-mail buttons.
    std::function<QString()> mailRoute;
    // The desktop that opens web addresses; null: the system's.
    mail::Desktop *desktop = nullptr;
    // The main window's frame, which the pickers size and place themselves by.
    std::function<QRect()> mainGeometry;
    // A value directly under the program's key ("Wpisz kontrahenta width").
    std::function<QString(const QString &name, const QString &fallback)> readValue;
    std::function<void(const QString &name, const QString &value)> saveValue;
};

// The filter bar of the lists and pickers.
using FilterBands = lists::FilterBands;

// How a list or picker is made.
struct RecordListSpec {
    QString name;        // "karSWKON"
    QString caption;     // "Kontrahenci": the stored layout and order
    QString regSection;  // the saved filters' section
    bool picker = false;
    QString groupSql;
    QString groupDictionary;
    int groupMinTwips = 0;
    // The filter bar's text boxes after the group: label and minimum width in twips.
    QList<std::pair<QString, int>> boxes;
    int buttonsMinTwips = 0;
    QString editorName;  // "dokSWKON"
    // The picker's width kept under the program's key ("Wpisz kontrahenta width"); empty: the
    // width is computed at every loading.
    QString widthValue;
};

class RecordListBase : public lists::ListWindow {
public:
    RecordListBase(ContractorEnvironment env, RecordListSpec spec, QWidget *parent);
    ~RecordListBase() override;

    controls::DrvCombo *groupCombo() const { return m_group; }
    // The filter bar's text box `index` (0 the first after the group).
    QLineEdit *box(int index) const { return m_boxes.value(index); }
    FilterBands *bands() const { return m_bands; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *handOverButton() const { return m_handOver; }

    // Reads the list again; the first row becomes current.
    void KarRefresh(bool useFilter, const grid::Condition &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    void KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &data = {}) override;
    void KarSetRow(qint32 id) override;
    void KarSaveParam(const QString &opcja) override;
    void BaseChange() override;
    // "Wybierz": the filter bar applied, the saved filter dropped.
    void Wybierz() { KarRefresh(false); }
    // The key of the current row, 0 without one.
    qint32 currentId() const;

    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;

    // ---- pickers ----
    // The window that receives the hand-over; a request after the first reads the list again.
    void setReceiver(shell::PickerReceiver *receiver);
    // The window that receives the hand-over while it is open, when it is a window.
    QWidget *receiverWindow() const { return qobject_cast<QWidget *>(m_receiverAlive.data()); }
    // Hands the current row over when it is still offered, then hides.
    void Wpisz();
    // The editor this window opened, while it is loaded.
    QWidget *editorForm() const { return m_editor.data(); }

protected:
    int defaultOrderColumn() const override { return -1; }
    bool mayEdit() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    const ContractorEnvironment &contractorEnvironment() const { return m_cenv; }
    const RecordListSpec &spec() const { return m_spec; }
    StoreServices storeServices() const;
    // Builds the rest once the derived window is made: layout, order, the first reading.
    void start();

    // The editor's preset for a new record (the contractor list's group).
    virtual void presetNew(QWidget *editor) { (void)editor; }
    // Deletes the current row after asking; true when it went.
    virtual bool deleteRow(int row) { (void)row; return false; }
    // Before the editor opens on the row of that key: true where it is stored still; else the user
    // is told that it was deleted.
    virtual bool stillStored(qint32 id) { (void)id; return true; }
    // Whether the row of that key may still be handed over, and the hand-over itself.
    virtual bool stillOffered(qint32 id) const { (void)id; return false; }
    virtual void handOver(shell::PickerReceiver &receiver, qint32 id) { (void)receiver, (void)id; }

private:
    QPushButton *addButton(const QString &text);
    void applyRights() override;
    void openEditor(bool fresh);
    // The current row moved from `previous`: a shown editor this window opened follows it.
    void followRow(int previous);
    void followNow();
    void placePicker();

    ContractorEnvironment m_cenv;
    RecordListSpec m_spec;
    controls::DrvCombo *m_group = nullptr;
    QList<QLineEdit *> m_boxes;
    FilterBands *m_bands = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_handOver = nullptr;
    QPushButton *m_close = nullptr;
    QPointer<QWidget> m_editor;
    // Above 0 while the list is read again: its row moves then are no choice of the user's, and
    // an open editor does not follow them.
    int m_rereading = 0;
    // An editor's following waits to run, from that row (-1: none was current).
    bool m_followPending = false;
    int m_followFrom = -1;
    // The requests the picker was given since it was made.
    int m_requests = 0;
    shell::PickerReceiver *m_receiver = nullptr;
    QPointer<QObject> m_receiverAlive;
    bool m_receiverTracked = false;
};

}  // namespace kv::contractors
