#pragma once

// A request for the print dialog and the service that opens it.

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace kv::shell {

// One call of the print dialog: the catalogue codes, the dialog's caption and the report
// parameters. A parameter left out is passed as missing (nullopt), not as an empty value.
struct ReportRequest {
    QString documentCode;  // selects the document templates; empty: none
    QString reportCode;    // selects the report and list templates
    QString caption;       // the print dialog's caption
    std::array<std::optional<QVariant>, 8> parRap;  // ParRap1 to ParRap8
    // The identity of the list's current row as its page read it: a printout of that row alone
    // takes the row stored under its number only where it is this one.
    std::optional<qint64> currentIdentity;
    int noShow = 0;        // 0: show the dialog
};

// Opens the print dialog non-modally over `owner` and returns at once.
using ReportPrintService = std::function<void(QWidget *owner, const ReportRequest &request)>;

}  // namespace kv::shell
