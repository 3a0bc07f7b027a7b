#include "core/email.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "platform/ini/ini_file.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <optional>

namespace kv::core {

namespace {

// The number shown when the composer itself cannot be started: the composer's own number for a
// missing tool.
constexpr int kComposerMissing = 3;

// A template value is read as into a buffer of 250 characters.
constexpr qsizetype kTemplateValueLength = 249;

// Fails when an attachment is not a readable file: the composer would refuse it.
void checkAttachments(const QStringList &files)
{
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            throw RuntimeError(53, QStringLiteral("Nie można odnaleźć pliku załącznika: %1").arg(file));
    }
}

// What the user is told when no mail program took a message, now or when the composer ends: the
// number is the composer's own, or the one for a missing tool when it could not start.
mail::Refused mailRefused(ui::DialogService &dialogs)
{
    return [&dialogs](const mail::LaunchResult &ended) {
        MailFailureMessage(dialogs, ended.status == mail::LaunchResult::Status::FailedToStart ? kComposerMissing
                                                                                             : ended.exitCode);
    };
}

// `procedure` names the sender that reports a failed message itself (the two senders of routes
// "2" and "3"); without it the failure only gives false, and the caller decides: the notices of
// the register editors ignore every failure of the default route.
bool compose(const MailServices &mail, const QString &procedure, const mail::Message &message)
{
    try {
        checkAttachments(message.attachments);
    } catch (const std::exception &) {
        if (!procedure.isEmpty())
            ErrorShow(procedure);
        return false;
    }
    return mail::composeMessage(mail.desktop, message, mailRefused(mail.dialogs));
}

}  // namespace

MailRoute MailRouteFor(const QString &mailRoute)
{
    if (mailRoute == QLatin1String("1"))
        return MailRoute::Mailto;
    if (mailRoute == QLatin1String("2"))
        return MailRoute::Outlook;
    if (mailRoute == QLatin1String("3"))
        return MailRoute::Outlook2010;
    return MailRoute::Default;
}

QStringList AttachmentPaths(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1Char(';')))
        return {text};
    QStringList pieces = text.split(QLatin1Char(';'));
    pieces.removeLast();
    return pieces;
}

void MailFailureMessage(ui::DialogService &dialogs, int number)
{
    dialogs.message(
        QStringLiteral("Nie udało się przekazać wiadomości do programu pocztowego: żaden program pocztowy nie "
                       "odpowiedział. Wskaż domyślny program pocztowy w ustawieniach pulpitu albo zmień sposób "
                       "wysyłania poczty (menu Narzędzia, polecenie Parametry programu, zakładka Aplikacja, pole "
                       "\"Uruchom pocztę elektroniczną używając\") i spróbuj ponownie."),
        QStringLiteral("Błąd nr ") + QString::number(number), ui::Buttons::Ok, ui::Icon::Critical);
}

bool OpenMailLink(const MailServices &mail, const QUrl &link)
{
    return mail::handOverUrl(mail.desktop, link, mailRefused(mail.dialogs));
}

bool SendOutlookMail(const MailServices &mail, const QString &subject, const QString &recipient, const QString &body,
                     const QString &attachments)
{
    return compose(mail, QStringLiteral("SendOutlookMail"), {subject, recipient, body, AttachmentPaths(attachments)});
}

bool SendOutlook2010Mail(const MailServices &mail, const QString &subject, const QString &recipient,
                         const QString &body, const QString &attachments)
{
    const QString to = recipient.contains(QLatin1Char('@')) ? recipient : QString();
    return compose(mail, QStringLiteral("SendOutlook2010Mail"), {subject, to, body, AttachmentPaths(attachments)});
}

bool SendDefaultMail(const MailServices &mail, const QString &subject, const QString &recipient, const QString &body,
                     const QStringList &attachments)
{
    return compose(mail, QString(), {subject, recipient, body, attachments});
}

// ---- templates ----

QString emailTemplatePath() { return QDir(programFolder()).filePath(QStringLiteral("email.ini")); }

QString OdczytSzablonEmail(const QString &section, const QString &key)
{
    const QString path = emailTemplatePath();
    if (!QFileInfo(path).isFile())
        return QString();
    const std::optional<ini::IniDocument> doc = ini::IniDocument::load(path);
    if (!doc)
        return QString();
    auto read = [&](const QString &name) {
        return doc->value(section, name, QString()).left(kTemplateValueLength).trimmed();
    };
    const QString value = read(key);
    if (!value.isEmpty())
        return value;
    if (key != QLatin1String("Tresc"))
        return QString();
    QString text;
    for (int n = 1; n <= 30; ++n) {
        QString line = read(QStringLiteral("TrescLinia%1").arg(n, 2, 10, QLatin1Char('0')));
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("."))
            line = QStringLiteral(" ");
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

namespace {

using Placeholder = std::pair<QLatin1String, const QString *>;

std::array<Placeholder, 15> placeholders(const EmailFields &values)
{
    return {{
        {QLatin1String("@RejestrNumer"), &values.RejestrNumer},
        {QLatin1String("@RejestrData"), &values.RejestrData},
        {QLatin1String("@DokumentNazwa"), &values.DokumentNazwa},
        {QLatin1String("@DokumentNumer"), &values.DokumentNumer},
        {QLatin1String("@DokumentData"), &values.DokumentData},
        {QLatin1String("@DokumentDotyczy"), &values.DokumentDotyczy},
        {QLatin1String("@DokumentUwagi"), &values.DokumentUwagi},
        {QLatin1String("@DokumentNetto"), &values.DokumentNetto},
        {QLatin1String("@DokumentVAT"), &values.DokumentVAT},
        {QLatin1String("@DokumentWartosc"), &values.DokumentWartosc},
        {QLatin1String("@DokumentBrutto"), &values.DokumentWartosc},
        {QLatin1String("@PlatnoscForma"), &values.PlatnoscForma},
        {QLatin1String("@PlatnoscTermin"), &values.PlatnoscTermin},
        {QLatin1String("@KontrahentNazwa"), &values.KontrahentNazwa},
        {QLatin1String("@KontrahentAdres"), &values.KontrahentAdres},
    }};
}

// A piece of a filled text: a run of the template's own text, or the value of a placeholder.
struct Piece {
    QString text;
    bool placeholder = false;
};

QList<Piece> pieces(QStringView text, const EmailFields &values)
{
    const std::array<Placeholder, 15> fields = placeholders(values);
    QList<Piece> out;
    const auto literal = [&out](QStringView run) {
        if (run.isEmpty())
            return;
        if (!out.isEmpty() && !out.last().placeholder)
            out.last().text += run;
        else
            out.append({run.toString(), false});
    };
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype at = text.indexOf(QLatin1Char('@'), pos);
        if (at < 0) {
            literal(text.mid(pos));
            break;
        }
        literal(text.mid(pos, at - pos));
        // The longest placeholder written at this place, exactly as spelt.
        const Placeholder *match = nullptr;
        for (const Placeholder &field : fields) {
            if (text.mid(at).startsWith(field.first) && (!match || field.first.size() > match->first.size()))
                match = &field;
        }
        if (match) {
            out.append({*match->second, true});
            pos = at + match->first.size();
        } else {
            literal(text.mid(at, 1));
            pos = at + 1;
        }
    }
    return out;
}

QString joined(const QList<Piece> &filled)
{
    QString result;
    for (const Piece &p : filled)
        result += p.text;
    return result;
}

// One line of a template, without its line end; nothing when its placeholders all came out empty.
std::optional<QString> noticeLine(QStringView line, const EmailFields &values)
{
    QList<Piece> filled = pieces(line, values);
    bool anyPlaceholder = false;
    bool anyValue = false;
    for (const Piece &p : filled) {
        anyPlaceholder = anyPlaceholder || p.placeholder;
        anyValue = anyValue || (p.placeholder && !p.text.trimmed().isEmpty());
    }
    if (anyPlaceholder && !anyValue)
        return std::nullopt;
    for (qsizetype i = filled.size() - 2; i >= 1; --i) {
        const Piece &before = filled.at(i - 1);
        const Piece &after = filled.at(i + 1);
        if (!filled.at(i).placeholder && filled.at(i).text == u", " && before.placeholder && after.placeholder
            && (before.text.trimmed().isEmpty() || after.text.trimmed().isEmpty()))
            filled.removeAt(i);
    }
    return joined(filled);
}

}  // namespace

QString WstawPolaEmail(const QString &text, const EmailFields &values) { return joined(pieces(text, values)); }

QString noticeFromTemplate(const QString &text, const EmailFields &values)
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), pos);
        const qsizetype end = newline < 0 ? text.size() : newline + 1;
        QStringView line = QStringView(text).mid(pos, end - pos);
        QStringView lineEnd;
        if (line.endsWith(u"\r\n"))
            lineEnd = line.last(2);
        else if (line.endsWith(u'\n'))
            lineEnd = line.last(1);
        if (const std::optional<QString> filled = noticeLine(line.chopped(lineEnd.size()), values))
            result += *filled + lineEnd;
        pos = end;
    }
    return result;
}

NoticeText &NoticeText::line(const QString &text)
{
    m_sections.last().append(text);
    return *this;
}

NoticeText &NoticeText::value(const QString &label, const QString &value)
{
    if (!value.trimmed().isEmpty())
        line(label + value);
    return *this;
}

NoticeText &NoticeText::block(const QString &heading, const QStringList &lines)
{
    QStringList shown;
    for (const QString &l : lines) {
        if (!l.trimmed().isEmpty())
            shown.append(QString(12, QLatin1Char(' ')) + l);
    }
    if (!shown.isEmpty())
        m_sections.last() << heading << shown;
    return *this;
}

NoticeText &NoticeText::section()
{
    m_sections.append(QStringList());
    return *this;
}

QString NoticeText::text() const
{
    QStringList parts;
    for (const QStringList &s : m_sections) {
        if (!s.isEmpty())
            parts.append(s.join(QStringLiteral("\r\n")));
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

QString noticeLinkBody(const QString &text, const QString &contractor)
{
    return contractor.trimmed().isEmpty() ? text : text + QStringLiteral(", kontrahent: ") + contractor;
}

}  // namespace kv::core
