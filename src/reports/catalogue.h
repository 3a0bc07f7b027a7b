#pragma once

// The report catalogue: for each of the 17 catalogue codes, the parameters the print dialog
// asks for and the templates it offers, in their fixed order (the queries, the finishing step
// and the envelope read the parameters by position). No widgets here.

#include "reports/report_params.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace kv::reports {

// What the catalogue reads when it fills: the active registers and the dialog's first caller
// parameter.
struct CatalogueContext {
    QString correspondenceKind;        // the active correspondence register's kind: "O", "W" or "" for none
    bool correspondencePostal = false;   // it records postal data
    qint32 correspondenceRegister = 0;    // the active registers' ids, 0 for none
    qint32 purchaseRegister = 0;
    qint32 otherRegister = 0;
    qint32 schedulerRegister = 0;
    QString userSymbol;       // the current user's symbol
    QVariant parRap1;         // the register id of "KVKOR" and "ZADOK"
};

struct CatalogueEntry {
    QList<ReportParam> params;
    QList<TemplateEntry> templates;
};

// The parameters and templates of a code (exact case); nothing for any other code.
CatalogueEntry RepCatalogue(const QString &code, const CatalogueContext &context);

}  // namespace kv::reports
