#pragma once

#include "core/base_db.h"
#include "lists/window_row.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::admin {

// The company's row of dbfir as "Dane firmy" edits it. Empty texts are stored as Null.
struct CompanyData {
    bool OsobaFizyczna = false;
    QString nazwa;
    QString Skrot;
    QString NIP;
    QString NIPU;
    QString Regon;
    QString PESEL;
    QDate Dataur;  // invalid: none
    QString DokRodzaj;
    QString DokNumer;
    QString Kraj;
    QString Wojewodztwo;
    QString Powiat;
    QString Gmina;
    QString Ulica;
    QString Nrdomu;
    QString Nrlokalu;
    QString Kod;
    QString Miejscowosc;
    QString Poczta;
    QVariant Indusk;  // Null: no tax office
    QString Telefon;
    QString Faks;
    QString Www;
    QString Email;
    QString Naglowek1;
    QString Naglowek2;
    QString Naglowek3;
};

// The three database parameters kept with the company data: the postage-paid signature and the
// two department restrictions of correspondence ("T" or "N").
struct CompanyParameters {
    QString SYGOPLATY;
    QString KVOTRZYM = QStringLiteral("N");
    QString KVPRZEKAZ = QStringLiteral("N");
    bool operator==(const CompanyParameters &) const = default;
};

// What happens to the stored logo on a save.
struct LogoChange {
    enum class Kind { None, File, Remove };
    Kind kind = Kind::None;
    QString path;  // Kind::File: the chosen picture file, stored byte for byte
};

// The first company row; nothing when the table is empty. Raises db::Error.
std::optional<CompanyData> readCompany(db::Database &database);
// The three parameters; a missing one is stored with its default (as any parameter read does).
CompanyParameters readCompanyParameters(db::Database &database);
// The three parameters with their defaults, in the order companyParameters takes their values.
QList<core::ParameterDefault> companyParameterDefaults();
CompanyParameters companyParameters(const QStringList &values);

// The company data as "Dane firmy" showed them: the company's row, kept with its version (none
// where the table was empty), and the three parameters as read.
struct CompanyShown {
    lists::WindowRow row;
    CompanyParameters parameters;
    // The parameters as another user saved them since, where the user agreed to write over them.
    std::optional<CompanyParameters> agreedParameters;
    // Reads the company's row as shown, before its fields are read. Database errors are thrown.
    void readRow(db::Database &database);
    // In the save's transaction, once it wrote: the row and parameters as written.
    void wrote(const CompanyParameters &written);
    // Once the save is committed: what it wrote is what is shown, and nothing is agreed any more.
    void committed();

private:
    std::optional<lists::WindowRow> m_writtenRow;
    CompanyParameters m_writtenParameters;
};

struct CompanySave {
    bool logoUnreadable = false;  // the chosen logo file could not be read: the logo stayed as it was
    // Nothing written: the data are not stored as shown (another user saved them since); the
    // parameters as stored then.
    bool savedSince = false;
    CompanyParameters storedParameters;
};
// Saves the row (adding it to an empty table), the three parameters and the logo in one
// transaction: a failure of any write raises db::Error and leaves all of them as they were. The
// logo file is read before the transaction; one that cannot be read keeps the stored logo and is
// told in the result, an empty one keeps it too; Remove clears the logo of every row. With
// `shown`, nothing is written where the row or the parameters are not stored as shown nor as
// agreed (`savedSince`), and once written they are the ones shown.
CompanySave saveCompany(db::Database &database, const CompanyData &company, const CompanyParameters &parameters,
                        const LogoChange &logo, CompanyShown *shown = nullptr);
// The question asked before a save writes over the company data another user saved since.
QString companySavedQuestion();

}  // namespace kv::admin
