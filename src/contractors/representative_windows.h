#pragma once

// The representative list (karSWPKO) and the representative picker (dajSWPKO): every
// representative with its group and its contractor's address, under one filter bar; the list
// adds, corrects and deletes, the picker hands a chosen representative over.

#include "contractors/contractor_store.h"
#include "contractors/record_list.h"

namespace kv::contractors {

// The filter bar of both: group, title, "surname first-name", the contractor's name, and in the
// picker the notes.
class RepresentativeListBase : public RecordListBase {
public:
    RepresentativeListBase(ContractorEnvironment env, RecordListSpec spec, QWidget *parent);

    QLineEdit *titleBox() const { return box(0); }
    QLineEdit *surnameBox() const { return box(1); }
    QLineEdit *contractorBox() const { return box(2); }
    QLineEdit *notesBox() const { return box(3); }

protected:
    grid::ListQuery listDefinition() const override { return representativeListQuery(); }
    QList<lists::FilterPiece> filterBar() const override;
    bool stillStored(qint32 id) override;
};

class karSWPKO : public RepresentativeListBase {
public:
    explicit karSWPKO(ContractorEnvironment env, QWidget *parent = nullptr);

protected:
    QString listKind() const override { return QStringLiteral("slownik"); }
    std::optional<QStringList> addressFields(const QVariantList &row) const override;
    bool deleteRow(int row) override;
};

class dajSWPKO : public RepresentativeListBase, public shell::Picker {
public:
    explicit dajSWPKO(ContractorEnvironment env, QWidget *parent = nullptr);

    void setParentWindow(shell::PickerReceiver *receiver) override { setReceiver(receiver); }
    QWidget *askingWindow() const override { return receiverWindow(); }

protected:
    QString listKind() const override { return QStringLiteral("daj"); }
    // A new representative started here is empty, of no contractor, and takes the bar's group.
    void presetNew(QWidget *editor) override;
    bool stillOffered(qint32 id) const override;
    void handOver(shell::PickerReceiver &receiver, qint32 id) override { receiver.WpiszSWPKO(id); }
};

}  // namespace kv::contractors
