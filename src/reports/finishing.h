#pragma once

// The last touches of a printout after the style step: the register heading, the department
// column's caption, the post book's sums and row height, the contractor card's sections, the
// calendar captions, and the envelope and label layout. What is set depends on the template name.

#include "reports/report_params.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kv::db {
class Database;
}

namespace kv::reports {

class ReportLayout;

struct FinishContext {
    const ReportParams *params = nullptr;  // the parameters as read back from the grid
    QVariant parRap1;
    QVariant parRap2;
    QVariant parRap6;
    // The active registers.
    QString correspondenceName;
    QString correspondenceKind;
    QString purchaseName;
    QString otherName;
    bool otherForwarded = false;
    QString schedulerName;
    // The calendar's column headers after the band labels' column: in the registers view a
    // register's name, a line break and its day.
    QStringList calendarColumns;
    // The kind ("O", "W") of a correspondence register by its id.
    std::function<QString(qint32)> correspondenceRegisterKind;
    // The envelope: the database (postage signature, shipment kind), the folder holding
    // etykieta.ini and the message shown when it is missing.
    db::Database *database = nullptr;
    QString dataFolder;
    std::function<void(const QString &text)> message;
};

void RepFinishReport(const FinishContext &context, ReportLayout &report, const QString &templateName,
                     const QString &action);

// The envelope and label layout of rapKOKON1, rapKOPKO1 and rapKVDOK1.
void RepEnvelope(const FinishContext &context, ReportLayout &report, const QString &templateName,
                 const QString &action);

// A value of etykieta.ini: at most 9 characters, the number it begins with, rounded to a whole
// number with halves to the even neighbour; nothing for an empty value.
std::optional<int> labelValue(const QString &text);

}  // namespace kv::reports
