#pragma once

// The contractor list (karSWKON) and the contractor picker (dajSWKON): the contractors with their
// group under one filter bar; the list adds, corrects and deletes, the picker hands a chosen
// active contractor to the window that asked for it.

#include "contractors/contractor_store.h"
#include "contractors/record_list.h"

namespace kv::contractors {

// The filter bar of both: group, symbol, name or identification number, town, street.
class ContractorListBase : public RecordListBase {
public:
    ContractorListBase(ContractorEnvironment env, RecordListSpec spec, QWidget *parent);

    QLineEdit *symbolBox() const { return box(0); }
    QLineEdit *nameBox() const { return box(1); }
    QLineEdit *townBox() const { return box(2); }
    QLineEdit *streetBox() const { return box(3); }

protected:
    QList<lists::FilterPiece> filterBar() const override;
    // A new contractor takes the group chosen in the filter bar while the editor's name is empty.
    void presetNew(QWidget *editor) override;
    bool stillStored(qint32 id) override;
};

class karSWKON : public ContractorListBase {
public:
    explicit karSWKON(ContractorEnvironment env, QWidget *parent = nullptr);

protected:
    grid::ListQuery listDefinition() const override { return contractorListQuery(false); }
    QString listKind() const override { return QStringLiteral("slownik"); }
    std::optional<QStringList> addressFields(const QVariantList &row) const override;
    bool deleteRow(int row) override;
};

class dajSWKON : public ContractorListBase, public shell::Picker {
public:
    explicit dajSWKON(ContractorEnvironment env, QWidget *parent = nullptr);

    void setParentWindow(shell::PickerReceiver *receiver) override { setReceiver(receiver); }
    QWidget *askingWindow() const override { return receiverWindow(); }
    void KarSetGrupa(qint32 group) override;

protected:
    grid::ListQuery listDefinition() const override { return contractorListQuery(true); }
    QString listKind() const override { return QStringLiteral("daj"); }
    bool stillOffered(qint32 id) const override;
    void handOver(shell::PickerReceiver &receiver, qint32 id) override { receiver.WpiszSWKON(id); }
};

// Registers the contractor and representative lists ("karSWKON", "karSWPKO"), pickers
// ("dajSWKON", "dajSWPKO") and editors ("dokSWKON", "dokSWPKO") with the window factories. The
// pickers and editors are made once and kept hidden between uses; the editors and pickers are
// entered in the registry of loaded windows when they are made.
void registerContractorWindows(const ContractorEnvironment &environment);

}  // namespace kv::contractors
