#pragma once

// The correspondence list of register 1 (incoming), March 2024, as the print run finds it among
// the open windows: its query and filter, and what it was told of marked rows a printout missed.

#include "registers/correspondence/entry_list.h"
#include "shell/kartoteka.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

namespace kv::test {

class FakeCorrespondenceList : public QWidget, public shell::Kartoteka {
public:
    FakeCorrespondenceList()
    {
        registers::KorListRegister r;
        r.Indrko = 1;
        r.rodzaj = QStringLiteral("O");
        query = registers::korListQuery(r, 3, 2024, QDate(2024, 4, 1));
        query.order = query.defaultOrder;
    }
    QString FiltrOpis() const override { return QStringLiteral("Dotyczy = Oferta; "); }
    const grid::ListQuery *KarQuery() const override { return &query; }
    void KarMarkedRowsMissing(const QList<shell::MarkedRow> &missing, const QString &notDone) override
    {
        for (const shell::MarkedRow &row : missing)
            told << row.text + QStringLiteral(": ") + notDone;
    }
    grid::ListQuery query;
    QStringList told;
};

}  // namespace kv::test
