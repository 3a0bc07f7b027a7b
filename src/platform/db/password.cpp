/*
 * Turns a password into a salted PBKDF2 text and tests a password against such a text. Both ways
 * run the same derivation, and the test takes the salt and the iteration count from the stored
 * text once its form and ranges are checked. A failure of the crypto library is thrown, while a
 * bad stored text is an ordinary result.
 */
#include "platform/db/password.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kv::db {

namespace {
// Used for new hashes alone: a hash stored with another count still checks, as its text names the
// count.
constexpr int kIterations = 120000;
// The iteration counts a stored hash may name: ours, and some room on either side for a
// future change of the cost.
constexpr int kMinIterations = 10000;
constexpr int kMaxIterations = 2000000;
constexpr int kSaltBytes = 16;
constexpr int kMinSaltBytes = 8;
constexpr int kMaxSaltBytes = 64;
// A stored hash must decode to exactly this length, so another value here would make those already
// stored Malformed.
constexpr int kHashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
}  // namespace

QString hashPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a salt");
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, kIterations).toBase64()));
}

PasswordCheck checkPassword(const QString &password, const QString &encoded)
{
    const QStringList parts = encoded.split(u'$');
    // Base64 has no '$', so a text made by hashPassword splits into exactly four parts.
    if (parts.size() != 4 || parts[0] != QStringLiteral("pbkdf2-sha256"))
        return PasswordCheck::Malformed;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations)
        return PasswordCheck::Malformed;
    const auto decoded = [](const QString &text) {
        return QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto salt = decoded(parts[2]);
    const auto expected = decoded(parts[3]);
    if (!salt || !expected || salt.decoded.size() < kMinSaltBytes || salt.decoded.size() > kMaxSaltBytes
        || expected.decoded.size() != kHashBytes)
        return PasswordCheck::Malformed;
    const QByteArray actual = derive(password, salt.decoded, iterations);
    // Compares in a time that does not depend on where the bytes differ; both sides hold
    // kHashBytes bytes by now.
    return CRYPTO_memcmp(expected.decoded.constData(), actual.constData(), size_t(actual.size())) == 0 ? PasswordCheck::Match
                                                                                              : PasswordCheck::Mismatch;
}

bool verifyPassword(const QString &password, const QString &encoded)
{
    return checkPassword(password, encoded) == PasswordCheck::Match;
}

}  // namespace kv::db
