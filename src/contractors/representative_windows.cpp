/*
 * Builds two windows, a list and a picker, from one specification function and one filter bar, and
 * leaves the reading, buttons and editor handling to the record list base. The specification fixes
 * the order of the text boxes, which the filter relies on. Each window's constructor ends with
 * start(), after which the base calls back into the overrides here. Whether a single row may still
 * be opened or handed over is asked anew, not judged from the rows already read.
 */
#include "contractors/representative_windows.h"

#include "contractors/dokswpko.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"

#include <QLineEdit>

namespace kv::contractors {

namespace {

RecordListSpec representativeSpec(bool picker)
{
    RecordListSpec s;
    s.picker = picker;
    s.name = picker ? QStringLiteral("dajSWPKO") : QStringLiteral("karSWPKO");
    s.caption = picker ? QStringLiteral("Wpisz przedstawiciela kontrahenta") : QStringLiteral("Przedstawiciele kontrahentów");
    s.regSection = QStringLiteral("Przedstawiciele kontrahentów");
    s.groupSql = QStringLiteral("SELECT Indgpk, Nazwa FROM swgpk ORDER BY Nazwa");
    s.groupDictionary = QStringLiteral("SWGPK");
    s.groupMinTwips = picker ? 1005 : 1095;
    // The order counts: titleBox(), surnameBox() and contractorBox() read boxes 0, 1 and 2, and
    // the picker's notes must come last to be box 3. The list has no box 3, so its notesBox() is
    // null.
    s.boxes = {{QStringLiteral("Tytuł/Stanowisko"), picker ? 0 : 1095},
               {QStringLiteral("Nazwisko, Imię"), picker ? 1395 : 1095},
               // Beside its label the list's box keeps room for a name (the picker's label
               // stands above its box).
               {QStringLiteral("Nazwa kontrahenta"), picker ? 0 : 3600}};
    if (picker)
        s.boxes.append({QStringLiteral("Uwagi"), 0});
    s.buttonsMinTwips = picker ? 5805 : 5205;
    s.editorName = QStringLiteral("dokSWPKO");
    return s;
}

}  // namespace

RepresentativeListBase::RepresentativeListBase(ContractorEnvironment env, RecordListSpec spec, QWidget *parent)
    : RecordListBase(std::move(env), std::move(spec), parent)
{
}

QList<lists::FilterPiece> RepresentativeListBase::filterBar() const
{
    RepresentativeFilter filter;
    filter.group = groupCombo()->Value();
    filter.groupName = groupCombo()->ItemText();
    filter.jobTitle = titleBox()->text();
    filter.surname = surnameBox()->text();
    filter.name = contractorBox()->text();
    if (notesBox() != nullptr)
        filter.notes = notesBox()->text();
    QList<lists::FilterPiece> pieces;
    for (const BarCondition &c : representativeFilterConditions(filter))
        pieces << lists::FilterPiece{c.label, c.value, c.condition};
    return pieces;
}

// ---- karSWPKO ----

bool RepresentativeListBase::stillStored(qint32 id)
{
    try {
        return representativeToOpen(storeServices(), id);
    } catch (const std::exception &) {
        return true;  // the editor reports what it cannot read
    }
}

karSWPKO::karSWPKO(ContractorEnvironment env, QWidget *parent)
    : RepresentativeListBase(std::move(env), representativeSpec(false), parent)
{
    // Called here and not in a base constructor, because virtual calls made while a base is under
    // construction would not reach this class's overrides.
    start();
}

bool karSWPKO::deleteRow(int row)
{
    const qint32 id = model()->value(row, 0).toInt();
    const DeleteOutcome outcome = deleteRepresentative(storeServices(), id);
    // Gone or changed since the list was read: the list shows the rows as they stand now.
    if (outcome == DeleteOutcome::Gone || outcome == DeleteOutcome::Changed)
        KarRefreshRow(QStringLiteral("popraw"), id);
    return outcome == DeleteOutcome::Deleted;
}

std::optional<QStringList> karSWPKO::addressFields(const QVariantList &row) const
{
    // The highest column used below is 12, so a row needs 13 values; a shorter one gives no
    // address.
    if (row.size() < 13)
        return std::nullopt;
    const auto t = [&row](int i) { return row.at(i).toString(); };
    // Trimming the joined pairs drops the space an empty half leaves: "A" with "" gives "A".
    return QStringList{t(3).trimmed(), t(8), QString(t(11) + QLatin1Char(' ') + t(12)).trimmed(),
                       QString(t(9) + QLatin1Char(' ') + t(10)).trimmed()};
}

// ---- dajSWPKO ----

dajSWPKO::dajSWPKO(ContractorEnvironment env, QWidget *parent)
    : RepresentativeListBase(std::move(env), representativeSpec(true), parent)
{
    start();
}

void dajSWPKO::presetNew(QWidget *editor)
{
    if (auto *representativeEditor = dynamic_cast<dokSWPKO *>(editor))
        representativeEditor->startEmpty(groupCombo()->Value());
}

bool dajSWPKO::stillOffered(qint32 id) const
{
    // The rows on screen may be older than the table, so the key is looked up afresh; EXISTS gives
    // 1 or 0.
    return contractorEnvironment()
        .list.database->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM swpko WHERE Indpko = ?)"), {id})
        .toBool();
}

}  // namespace kv::contractors
