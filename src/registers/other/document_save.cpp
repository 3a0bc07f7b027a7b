#include "registers/other/document_save.h"

#include "core/period_check.h"
#include "core/rights.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "schema/table_builders.h"
#include "shell/stored_register.h"

#include <QStringList>

namespace kv::registers {

namespace {

using Kind = UpoRefusal::Kind;
constexpr auto kOther = shell::RegisterKind::OtherDocuments;

QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// A text written as typed: an empty box is an empty text, never Null.
QVariant asTyped(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }

lists::FieldValues rowFields(const UpoSaveInput &in, const QString &number, const QString &content)
{
    const UpoDocument &d = in.doc;
    const QVariant files = in.files.items.isEmpty() ? QVariant() : QVariant(qint64(in.files.items.size()));
    return {
        {QStringLiteral("Indrup"), in.Indrup},
        {QStringLiteral("Numer"), textOrNull(number)},
        {QStringLiteral("Data"), dateOrNull(d.Data)},
        {QStringLiteral("Numdok"), textOrNull(d.Numdok)},
        {QStringLiteral("Datawaz"), dateOrNull(d.Datawaz)},
        {QStringLiteral("Dotyczy"), textOrNull(d.Dotyczy)},
        {QStringLiteral("Indkom"), d.Indkom.isNull() || d.Indkom.toString().isEmpty() ? QVariant() : QVariant(d.Indkom.toLongLong())},
        {QStringLiteral("Indszu"), d.Indszu.isNull() || d.Indszu.toString().isEmpty() ? QVariant() : QVariant(d.Indszu.toLongLong())},
        {QStringLiteral("Indkon"), d.Indkon < 1 ? QVariant() : QVariant(d.Indkon)},
        // As typed: an empty box is an empty text.
        {QStringLiteral("Osokon"), asTyped(d.Osokon)},
        {QStringLiteral("Idekon"), asTyped(d.Idekon)},
        {QStringLiteral("Nazkon"), asTyped(d.Nazkon)},
        {QStringLiteral("Adrkon"), asTyped(d.Adrkon)},
        {QStringLiteral("Tresc"), asTyped(content)},
        {QStringLiteral("Edycja"), d.Edycja ? -1 : 0},
        {QStringLiteral("ZatwMer"), asTyped(d.ZatwMer)},
        {QStringLiteral("ZatwZap"), asTyped(d.ZatwZap)},
        {QStringLiteral("Uwagi"), textOrNull(d.Uwagi)},
        {QStringLiteral("Miesiac"), d.Data.month()},
        {QStringLiteral("Rok"), d.Data.year()},
        {QStringLiteral("Indoso"), textOrNull(d.Indoso)},
        {QStringLiteral("Datazap"), in.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("Zalacznik"), files},
    };
}

UpoSaveResult refused(Kind kind, const QString &text = {}, UpoField field = UpoField::None)
{
    UpoSaveResult r;
    r.refusal = UpoRefusal{kind, text, field};
    return r;
}

// The register as the editor took it; nothing where it holds.
std::optional<UpoRefusal> registerNotAsTaken(db::Database &database, const UpoSaveInput &in)
{
    const shell::RegisterCheck check = shell::checkRegister(database, kOther, in.Indrup, in.registerStored);
    if (check.holds())
        return std::nullopt;
    return UpoRefusal{Kind::RegisterDeleted, check.atSaveMessage(in.registerName), UpoField::None};
}

}  // namespace

QString upoEmptyNumberMessage() { return QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie."); }
QString upoEmptyDateMessage() { return QStringLiteral("Wprowadź datę wystawienia dokumentu i spróbuj ponownie."); }
QString upoNotOwnMessage()
{
    return QStringLiteral("Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony.");
}
QString upoNoTemplateQuestion() { return QStringLiteral("Brak nazwy dokumentu. Chcesz zdefiniować teraz nazwy dokumentów?"); }
QString upoEarlierDateQuestion(const QDate &last)
{
    return QStringLiteral("Data dokumentu jest wcześniejsza od daty ostanio zapisanego dokumentu. Ostatni dokument zapisano z "
                          "datą: ") +
           last.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(". Zapisać dokument?");
}
QString upoReplaceContentQuestion()
{
    return QStringLiteral("Zawartość pól dokumentu została zmieniona. Zmiany będą widoczne w treści dokumentu po powtórnym "
                          "wczytaniu szablonu. Zastąpić treść dokumentu zawartością szablonu?");
}

std::optional<UpoRefusal> checkUpoDocument(db::Database &database, ui::DialogService &dialogs, const UpoSaveInput &in,
                                           const shell::NumberingReport &report)
{
    if (std::optional<UpoRefusal> refusal = registerNotAsTaken(database, in))
        return refusal;
    if (in.doc.Numer.trimmed().isEmpty())
        return UpoRefusal{Kind::Information, upoEmptyNumberMessage(), UpoField::Number};
    if (!in.doc.Data.isValid())
        return UpoRefusal{Kind::Information, upoEmptyDateMessage(), UpoField::Date};
    qint16 year = 0;
    quint8 month = 0;
    if (!core::OkresCheck(database, dialogs, in.doc.Data, year, month))
        return UpoRefusal{Kind::Told, QString(), UpoField::Date};
    if (shell::ZamknietyRejestr(database, kOther, in.Indrup, month, year, report))
        return UpoRefusal{Kind::Exclamation, shell::closedPeriodMessage(database, kOther, in.Indrup, in.doc.Data),
                          UpoField::Date};
    return std::nullopt;
}

std::optional<QDate> earlierThanLast(db::Database &database, const UpoSaveInput &in, const shell::NumberingReport &report)
{
    if (!in.isNew)
        return std::nullopt;
    qint32 sequence = 0;
    QDate last;
    shell::NumerOstatni(database, kOther, in.Indrup, in.doc.Data, sequence, last, report);
    if (last.isValid() && in.doc.Data < last && !(in.earlierAgreed.isValid() && last <= in.earlierAgreed))
        return last;
    return std::nullopt;
}

namespace {

// `gone`: set when the corrected document is no longer stored under its loaded number (moved or
// deleted since); nothing is written then.
UpoSaveResult writeUpoDocument(db::Database &database, ui::DialogService &dialogs, const UpoSaveInput &in,
                               const shell::NumberingReport &report, bool &gone)
{
    // The record check asks nothing of the database: it runs before the write lock is taken, on
    // the row as it will be written (a number taken at the save is never empty).
    if (!database.catalog() ||
        !lists::RstCheck(*database.catalog(), QStringLiteral("kvupo"), rowFields(in, in.doc.Numer, in.doc.Tresc), dialogs))
        return refused(Kind::Told);

    db::Transaction t(database);
    if (std::optional<UpoRefusal> refusal = registerNotAsTaken(database, in)) {
        UpoSaveResult notAsTaken;
        notAsTaken.refusal = std::move(refusal);
        return notAsTaken;
    }
    // Once the user agreed to save a deleted document again, it is a new one; another document
    // stored under its number since it was deleted is none of this save's.
    const bool again = in.loaded.againAsNew;
    lists::RowVersion version =
        in.isNew || again ? lists::RowVersion() : readUpoDocumentVersion(database, in.Indrup, in.staryNumer);
    if (lists::anotherRow(in.loaded, version))
        version = {};
    const std::optional<UpoDocument> stored =
        version.isNull() ? std::nullopt : readUpoDocument(database, in.Indrup, in.staryNumer);
    UpoSaveResult result;
    QString number = in.doc.Numer;
    if (!stored) {
        // Looked up by its identity once the transaction has ended.
        if (lists::deletedSince(in.loaded, version)) {
            gone = true;
            return result;
        }
        // What the question before the save rested on, read again under the write lock.
        if (const std::optional<QDate> last = earlierThanLast(database, in, report)) {
            result.askEarlier = *last;
            return result;
        }
        shell::NumerSzablon settings;
        if (shell::NumerSzablonOdczyt(database, kOther, in.Indrup, settings, report) && settings.NumAuto &&
            (!settings.NumEdycja || again))
            number = shell::NumerNastepny(database, kOther, in.Indrup, in.doc.Data, report);
        result.path = QStringLiteral("Nowy");
    } else {
        if (stored->wskzam)
            return refused(Kind::Exclamation, shell::closedDocumentMessage(database, kOther, in.Indrup, in.staryNumer));
        if (in.editOwnOnly && stored->Indoso != in.doc.Indoso)
            return refused(Kind::Information, upoNotOwnMessage());
        if (lists::mustAskWriteOver(lists::RowKind::Document, in.staryNumer, in.loaded, version, in.doc.Indoso)) {
            result.askWriteOver = version;
            return result;
        }
        result.path = QStringLiteral("Popraw");
    }
    if (!shell::isValidNumber(number))
        return refused(Kind::Information, upoEmptyNumberMessage(), UpoField::Number);
    // A month closed since the checks before the save.
    if (shell::ZamknietyRejestr(database, kOther, in.Indrup, quint8(in.doc.Data.month()), qint16(in.doc.Data.year()), report))
        return refused(Kind::Exclamation, shell::closedPeriodMessage(database, kOther, in.Indrup, in.doc.Data),
                       UpoField::Date);

    if (stored) {
        database.execute(QStringLiteral("DELETE FROM kvupo WHERE Indrup = ? AND Numer = ?"), {in.Indrup, in.staryNumer});
        // Links stay with their document: a renumbered one takes them along below.
        if (number != in.staryNumer)
            shell::ZrodloKasuj(database, {QStringLiteral("KVUPO"), in.Indrup, in.staryNumer, 0});
    }
    PlaceholderValues values = in.placeholders;
    values.UpowaznienieNumer = number;
    const QString content = in.fillContent ? FillPlaceholders(in.doc.Tresc, values) : in.doc.Tresc;
    lists::FieldValues fields = rowFields(in, number, content);
    // The corrected document stays the row it was.
    if (stored && version.identity)
        fields.append({QString::fromUtf16(schema::kRowIdentity), *version.identity});
    QStringList names, marks;
    db::Params params;
    for (const auto &[name, value] : fields) {
        names << name;  // the program's own column names
        marks << QStringLiteral("?");
        params << value;
    }
    // A number taken in the register fails on the document key and rolls everything back.
    database.execute(QStringLiteral("INSERT INTO kvupo (") + names.join(u", ") + QStringLiteral(") VALUES (") + marks.join(u", ") +
                         u')',
                     params);
    if (!shell::ZrodloZapisz(database, in.files, {QStringLiteral("KVUPO"), in.Indrup, number, 0}, in.registerName))
        return refused(Kind::Reported);
    result.version = readUpoDocumentVersion(database, in.Indrup, number);
    t.commit();
    result.saved = true;
    result.number = number;
    return result;
}

}  // namespace

UpoSaveResult saveUpoDocument(db::Database &database, ui::DialogService &dialogs, const UpoSaveInput &in,
                              const shell::NumberingReport &report)
{
    if (in.readOnly)
        return refused(Kind::Information, core::viewOnlySaveMessage());
    // What numbering reports under the write lock is said once the lock is given back.
    shell::HeldNumberingReport held(report);
    UpoSaveResult result;
    try {
        for (;;) {
            bool goneFromNumber = false;
            result = writeUpoDocument(database, dialogs, in, held.report(), goneFromNumber);
            if (!goneFromNumber)
                break;
            // A document moved since it was loaded is not saved here again; one deleted is saved
            // again only when the user agrees.
            const lists::GoneRow gone = findGoneUpoDocument(database, in.loaded, in.Indrup, in.staryNumer);
            if (gone.fate == lists::GoneRow::Fate::Back)
                continue;
            if (gone.fate == lists::GoneRow::Fate::Moved)
                result.movedTo = gone.place;
            result.askDeleted = !result.movedTo;
            result.numberTaken = result.askDeleted && !readUpoDocumentVersion(database, in.Indrup, in.staryNumer).isNull();
            break;
        }
    } catch (...) {
        held.release();
        throw;
    }
    held.release();
    return result;
}

QString upoDeleteNotLastQuestion()
{
    return QStringLiteral("Usunięte może zostać tylko ostatnie upoważnienie. Możesz poprawić dokument z niezamkniętego "
                          "miesiąca. Chcesz poprawić dokument teraz?");
}

DocumentDeleteOutcome deleteUpoDocument(const UpoDeleteServices &s, const lists::ShownRow &shown)
{
    DocumentDelete d;
    d.database = s.database;
    d.dialogs = s.dialogs;
    d.kind = kOther;
    d.readOnly = s.readOnly;
    d.numbersEditable = s.numbersEditable;
    d.editOwnOnly = s.editOwnOnly;
    d.userSymbol = s.userSymbol;
    d.notLastQuestion = [](const QString &) { return upoDeleteNotLastQuestion(); };
    d.deleteRows = [](db::Database &database, const lists::ShownRow &row) {
        database.execute(QStringLiteral("DELETE FROM kvupo WHERE Indrup = ? AND Numer = ?"), row.key);
        // The links go with their document, so a later document of that number starts without them.
        shell::ZrodloKasuj(database, {QStringLiteral("KVUPO"), row.key.at(0).toInt(), row.number, 0});
    };
    return deleteShownDocument(d, shown);
}

}  // namespace kv::registers
