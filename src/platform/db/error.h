#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kv::db {

// The failures callers branch on. Each has a number in the range the program's error texts
// ("Errormsg.txt") are keyed by.
enum class ErrorCode {
    FileNotFound,     // the database file does not exist or cannot be opened
    WrongPassword,    // the database password does not match
    FileLocked,       // another program holds the file exclusively
    TableLocked,      // another user holds a write lock longer than the wait allows
    NotADatabase,     // the file is not a database of this format
    Corrupt,          // the file is damaged
    ReadOnly,         // a write on a database opened read-only
    Duplicate,        // a unique key refused a duplicate
    Required,         // a required field left empty (Null)
    ZeroLength,       // an empty text in a field that takes none
    TooLong,          // a text longer than its field
    ValidationRule,   // a field's validation rule refused the value
    ForeignKey,       // a referenced row is missing, or a row still referenced was deleted
    NoCurrentRecord,  // a field read or write with no current row
    NoSuchField,
    NoSuchTable,
    Syntax,           // the statement itself is wrong
    NotUpdatable,     // a write on a read-only record set
    Io,               // disk full, input/output error
    Other,
};

class Error : public std::exception {
public:
    Error(ErrorCode code, QString message, int engineCode = 0);

    ErrorCode code() const { return m_code; }
    // The error's number, stable across versions: the key of its plain-language text.
    int number() const;
    QString message() const { return m_message; }
    int engineCode() const { return m_engineCode; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    ErrorCode m_code;
    QString m_message;
    int m_engineCode;
    QByteArray m_what;
};

int errorNumber(ErrorCode code);

}  // namespace kv::db
