#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kv::report {

// A failure of the report engine: a name the layout lacks, a record source that does not suit
// the declared fields, a formula that does not parse, an export that could not be written.
class ReportError : public std::exception {
public:
    explicit ReportError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

}  // namespace kv::report
