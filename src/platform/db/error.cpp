/*
 * Builds the exception that carries a database failure and maps its code to the number used for it
 * in error texts. The number is worked out from the code on request and not stored.
 */
#include "platform/db/error.h"

#include <utility>

namespace kv::db {

// The UTF-8 copy is taken from m_message because the parameter has been moved from by then; what()
// points into that copy, so the pointer lives as long as the Error.
Error::Error(ErrorCode code, QString message, int engineCode)
    : m_code(code), m_message(std::move(message)), m_engineCode(engineCode), m_what(m_message.toUtf8())
{
}

int Error::number() const { return errorNumber(m_code); }

int errorNumber(ErrorCode code)
{
    // The numbers the program's error texts and older logs use for these failures.
    switch (code) {
    case ErrorCode::FileNotFound: return 3024;
    case ErrorCode::WrongPassword: return 3031;
    case ErrorCode::FileLocked: return 3045;
    case ErrorCode::TableLocked: return 3008;
    case ErrorCode::NotADatabase: return 3343;
    case ErrorCode::Corrupt: return 3049;
    case ErrorCode::ReadOnly: return 3027;
    case ErrorCode::Duplicate: return 3022;
    case ErrorCode::Required: return 3314;
    case ErrorCode::ZeroLength: return 3315;
    case ErrorCode::TooLong: return 3163;
    case ErrorCode::ValidationRule: return 3317;
    case ErrorCode::ForeignKey: return 3200;
    case ErrorCode::NoCurrentRecord: return 3021;
    case ErrorCode::NoSuchField: return 3265;
    case ErrorCode::NoSuchTable: return 3078;
    case ErrorCode::Syntax: return 3075;
    case ErrorCode::NotUpdatable: return 3326;
    case ErrorCode::Io: return 3043;
    case ErrorCode::Other: return 3146;
    }
    // Reached only by a value outside the enumeration, which then counts as Other.
    return 3146;
}

}  // namespace kv::db
