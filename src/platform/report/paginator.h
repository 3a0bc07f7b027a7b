#pragma once

// Lays a report's rows out on pages: report header, page header once per page, group headers
// and footers where the group's field changes, the details once per record, page footer at the
// foot of every page, report footer after the last record. Sums are kept per object as the
// records are placed.

#include "platform/report/document.h"
#include "platform/report/render.h"

#include <QHash>
#include <QVariant>

#include <optional>

namespace kv::report {

class Report;
class ReportObject;
class Section;

class Paginator {
public:
    // The pages go into a document spooled in `spoolFolder`; with `records` the details'
    // records too.
    Paginator(Report &report, const QString &spoolFolder, bool records);
    // Lays the rows out until `pages` pages are complete or every row is placed; true once the
    // whole report is laid out (the total page count then filled in on every page). Can be
    // called again to go on where it stopped.
    bool layOut(int pages);
    bool finished() const { return m_finished; }
    // The pages complete so far.
    const Document &document() const { return m_doc; }
    Document take() { return std::move(m_doc); }
    // The rows placed so far.
    int rowsPlaced() const { return m_row; }
    // The value a field object shows for the instance being laid out.
    QVariant valueOf(const ReportObject &object) const;

private:
    struct Sum {
        qint64 money = 0;
        double number = 0;
        qint64 count = 0;
        bool isMoney = false;
        void add(const QVariant &value);
        QVariant value(bool count) const;
        Sum minus(const Sum &other) const;
    };
    struct Accumulator {
        Sum report;
        Sum page;
        Sum group;
    };

    void startPage();
    void endPage();
    void place(Section &section);
    void placeAll(int roleValue, int groupLevel = 0);
    void accumulate();
    void resetGroups(int fromLevel);
    // What a field object shows for the instance being placed. Measuring, recording the row and
    // drawing ask for it in turn; a field or a formula gives the same until the row changes, so
    // it is worked out once per instance (by the object's index in its section).
    struct Shown {
        QVariant value;
        QString text;
    };
    using ShownValues = QList<std::optional<Shown>>;
    Shown shown(const ReportObject &object, qsizetype index, ShownValues &values) const;
    // The section's height for this instance; keeps the grown texts' heights for snapshot.
    double measure(Section &section, ShownValues &values);
    void snapshot(Section &section, double top, double height, ShownValues &values);
    void runHandlers(Section &section);
    void recordRow(Section &section, ShownValues &values);
    bool isFirstDetails(const Section &section) const;
    void begin();
    void placeRow(int row);
    void finish();
    QVariant groupValue(int row, int level);

    Report &m_report;
    Document m_doc;
    Page m_page;
    int m_pageNumber = 0;
    double m_y = 0;            // from the top of the printable area
    double m_bodyHeight = 0;   // printable height less the page footer
    bool m_pageHasBody = false;
    bool m_accumulated = false;
    bool m_breakAfter = false;
    bool m_headingsTaken = false;
    QHash<const ReportObject *, Accumulator> m_sums;
    QList<double> m_textHeights;
    FontCache m_fonts;
    // The items of the page being laid out that show the page count.
    QList<PageCountMark> m_pageCountMarks;
    qsizetype m_lastPageItems = 0;
    bool m_started = false;
    bool m_finished = false;
    int m_row = 0;  // the next row to place
    int m_levels = 0;
    QHash<int, QString> m_groupField;
};

}  // namespace kv::report
