#pragma once

// The contractor list (karSWKON) and the contractor picker (dajSWKON): list windows over the
// contractors with one filter bar, the list adding, correcting and deleting, the picker handing
// a chosen contractor to the window that asked for it.

#include "contractors/contractor_store.h"
#include "lists/listwindow.h"
#include "shell/pickers.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QHBoxLayout;

namespace kv::controls {
class DrvCombo;
}

namespace kv::contractors {

// What the contractor windows reach of the program.
struct ContractorEnvironment {
    lists::ListEnvironment list;
    ui::DialogService *dialogs = nullptr;
    // True when the user may only view.
    std::function<bool()> readOnly;
    std::function<QString()> userSymbol;
    std::function<QDateTime()> now;
    // Opens the contractor editor on a contractor (0: a new one, `group` its preset group); the
    // editor calls `opener`'s KarRefreshRow after a save.
    std::function<void(qint32 indkon, shell::Kartoteka *opener, const QVariant &group)> openEditor;
};

// The filter bar and the buttons the contractor list and picker share.
class ContractorListBase : public lists::ListWindow {
public:
    ContractorListBase(ContractorEnvironment env, QString name, QString caption, QWidget *parent);

    controls::DrvCombo *groupCombo() const { return m_group; }
    QLineEdit *symbolBox() const { return m_symbol; }
    QLineEdit *nameBox() const { return m_nazwa; }
    QLineEdit *townBox() const { return m_miejscowosc; }
    QLineEdit *streetBox() const { return m_ulica; }
    // Reads the list again; the first row becomes current.
    void KarRefresh(bool useFilter, const grid::Condition &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    // "Wybierz": the filter bar applied, the saved filter dropped.
    void Wybierz() { KarRefresh(false); }
    // The contractor of the current row, 0 without one.
    qint32 currentId() const;

protected:
    QList<lists::FilterPiece> filterBar() const override;
    int defaultOrderColumn() const override { return -1; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    QPushButton *addButton(const QString &text);
    const ContractorEnvironment &contractorEnvironment() const { return m_cenv; }
    StoreServices storeServices() const;
    // Builds the rest once the derived window is made: reads the list for the first time.
    void start();

private:
    ContractorEnvironment m_cenv;
    controls::DrvCombo *m_group = nullptr;
    QLineEdit *m_symbol = nullptr;
    QLineEdit *m_nazwa = nullptr;
    QLineEdit *m_miejscowosc = nullptr;
    QLineEdit *m_ulica = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};

class karSWKON : public ContractorListBase {
public:
    explicit karSWKON(ContractorEnvironment env, QWidget *parent = nullptr);

    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;

    QPushButton *newButton() const { return m_new; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }

protected:
    grid::ListQuery listDefinition() const override { return contractorListQuery(false); }
    QString listKind() const override { return QStringLiteral("slownik"); }
    bool mayEdit() const override;
    std::optional<QStringList> addressFields(const QVariantList &row) const override;

private:
    void applyRights();

    QPushButton *m_choose = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

class dajSWKON : public ContractorListBase, public shell::Picker {
public:
    explicit dajSWKON(ContractorEnvironment env, QWidget *parent = nullptr);

    void setOknoParent(shell::PickerReceiver *receiver) override { m_receiver = receiver; }
    // Hands the current contractor over when it is still listed and active, then hides.
    void Wpisz();
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override { Wpisz(); }

    QPushButton *handOverButton() const { return m_handOver; }

protected:
    grid::ListQuery listDefinition() const override { return contractorListQuery(true); }
    QString listKind() const override { return QStringLiteral("daj"); }
    bool mayEdit() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    shell::PickerReceiver *m_receiver = nullptr;
    QPushButton *m_handOver = nullptr;
    QPushButton *m_new = nullptr;
};

// Registers "karSWKON" and "dajSWKON" with the window factories; the picker is made once and
// kept hidden between uses.
void registerContractorWindows(const ContractorEnvironment &environment);

}  // namespace kv::contractors
