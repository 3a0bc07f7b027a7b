#pragma once

// The small rules of the entry editor that need no window: the contractor's address line, the
// reply key and the texts of linked entries, the serial recipients, the deadline in days, the
// receipt stamp, the scan file name and the editor's captions. No widgets here.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::registers {

// The no-break space that parts the town line from the street line of an address.
inline constexpr QChar kAddressBreak = QChar(0x00A0);

// Postal code, a blank, town, the no-break space, street, a blank, house number; a missing
// piece is empty, the separators always stand.
QString contractorAddress(const QString &postcode, const QString &town, const QString &street, const QString &houseNumber);

// The contractor's name and address line as the editor takes them from the picker; nothing when
// the contractor does not exist.
struct ContractorPick {
    qint32 indkon = 0;
    QString nazwa;
    QString address;
};
std::optional<ContractorPick> readContractorPick(db::Database &database, qint32 indkon);

// The key of a linked entry: its register id, "#" and its number as stored.
QString replyKey(qint32 indrko, const QString &number);
// Splits a reply key; false (and both outputs untouched) for an empty key or one without "#".
bool SplitReplyKey(const QString &key, qint32 &indrko, QString &number);

// The entries a new or corrected entry may answer: every entry of the registers of the other
// kind, of the contractor when one is chosen (above 0); newest year first, then by the number's
// value. Code: the reply key; text: number, " z ", date, " - ", document number.
struct ReplyComboQuery {
    QString sql;
    QList<QVariant> params;
};
ReplyComboQuery replyComboQuery(const QString &kind, qint32 indkon);

// The text of the entry that answered the loaded one: its number, " z ", date, " - " and
// document number; "[R" + id + "]Lp. " + number + " - brak w bazie" when it is gone; empty
// when no reply is recorded (empty id).
QString ReplyText(db::Database &database, const QString &indrko, const QString &number);

// The recipients of a serial entry: "K" every contractor, anything else every representative,
// of the group when one is given.
struct SerialRecipient {
    std::optional<qint32> indkon;  // contractors only; representatives are stored without one
    QString nazwa;
    QString address;  // code, town, street and number joined by single blanks
};
QList<SerialRecipient> serialRecipients(db::Database &database, const QString &kind, const QVariant &group);
qint32 CountSerialRecipients(db::Database &database, const QString &kind, const QVariant &group);

// The deadline `days` after the registration date; invalid when either is missing.
QDate deadlineFromDays(const QDate &data, const QString &days);
// The days between the registration date and a later deadline; nothing for a deadline on or
// before the date, or a missing date.
std::optional<qint64> daysToDeadline(const QDate &data, const QDate &termin);

// The receipt stamp: the user's symbol, the date "dd.MM.yyyy" and the time "HH:mm".
QString receiptStamp(const QString &userSymbol, const QDateTime &now);

// The name proposed for a scanned page: "kor" + register + "_" + number [+ "_" + document
// number] + "_s" + the next attachment's position, with "/", "\" and "*" made "-".
QString scanFileName(qint32 indrko, const QString &number, const QString &numdok, int attachments);

// "Korespondencja otrzymana" for an incoming register, "Korespondencja wysłana" otherwise,
// followed by " [Nowa]" or " [Poprawa]".
QString editorCaption(const QString &kind, bool correction);

}  // namespace kv::registers
