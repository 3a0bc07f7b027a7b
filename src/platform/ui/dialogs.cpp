/*
 * Turns button sets and "description|patterns" filters into the lists and texts a Qt dialog takes,
 * and answers dialogs where no window can be shown. nameFilters cuts a filter into pairs and
 * passes each to qtFilter, which builds one Qt filter from it. The choosers and input boxes of
 * CancellingDialogs report through the virtual logCancelled, so the derived service decides where
 * the note goes, and then return nothing. NoWindowDialogs answers a message with the button
 * defaultButtonOf picks.
 */
#include "platform/ui/dialogs.h"

#include <QLoggingCategory>

namespace kv::ui {

namespace {

Q_LOGGING_CATEGORY(lcDialogs, "korvelin.dialogs")

// Patterns as Qt matches them: "*.*" of Windows means every file, also one without a dot.
QString qtPattern(const QString &pattern)
{
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

QStringList patternList(const QString &text)
{
    // Semicolons, commas and blanks all separate patterns. "*.db; *.bak" leaves two blanks in a
    // row, and skipping empty parts still gives exactly two patterns.
    QString t = text;
    t.replace(QLatin1Char(';'), QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char(' '));
    return t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString qtFilter(const QString &description, const QString &patterns)
{
    const QStringList given = patternList(patterns);
    QString text = description.trimmed();
    // Without patterns there is nothing to put in brackets, so the description stands alone.
    if (given.isEmpty())
        return text;
    // A description that already names its patterns in brackets loses them here; they come
    // back below in the form Qt reads.
    if (text.endsWith(QLatin1Char(')'))) {
        // For "Baza danych (*.db)" the bracket opens at 12 and the text has 18 characters, so
        // mid(13, 4) gives "*.db". That equals the given list and the description is cut to "Baza
        // danych". Brackets holding anything else are part of the description and stay.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && patternList(text.mid(open + 1, text.size() - open - 2)) == given)
            text = text.left(open).trimmed();
    }
    // Converted only after the comparison above, which needs the patterns as they were written:
    // "(*.*)" matches "*.*" and comes back as "(*)".
    QStringList qt;
    for (const QString &p : given)
        qt.append(qtPattern(p));
    const QString result = text + QStringLiteral(" (") + qt.join(QLatin1Char(' ')) + QLatin1Char(')');
    // An empty description would leave a blank before the bracket; trimming gives "(*.db)".
    return result.trimmed();
}

}  // namespace

QList<Button> buttonList(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {Button::Ok};
    case Buttons::OkCancel: return {Button::Ok, Button::Cancel};
    case Buttons::YesNo: return {Button::Yes, Button::No};
    case Buttons::YesNoCancel: return {Button::Yes, Button::No, Button::Cancel};
    case Buttons::RetryCancel: return {Button::Retry, Button::Cancel};
    case Buttons::AbortRetryIgnore: return {Button::Abort, Button::Retry, Button::Ignore};
    }
    // Reached only by a value outside the enumeration. The list is never empty, which
    // defaultButtonOf needs for its front().
    return {Button::Ok};
}

Button defaultButtonOf(Buttons buttons, std::optional<Button> wanted)
{
    const QList<Button> list = buttonList(buttons);
    return wanted && list.contains(*wanted) ? *wanted : list.front();
}

QString buttonText(Button button)
{
    switch (button) {
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Anuluj");
    case Button::Yes: return QStringLiteral("Tak");
    case Button::No: return QStringLiteral("Nie");
    case Button::Retry: return QStringLiteral("Ponów");
    case Button::Abort: return QStringLiteral("Przerwij");
    case Button::Ignore: return QStringLiteral("Ignoruj");
    }
    return QString();
}

QStringList nameFilters(const QString &filter)
{
    if (filter.trimmed().isEmpty())
        return {};
    // Returned as it stands apart from the trimming, so a "*.*" in it is not rewritten.
    if (!filter.contains(QLatin1Char('|')))
        return {filter.trimmed()};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        // With an odd number of parts the last description has no partner and gets empty patterns.
        const QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        // A closing "|" leaves one empty part at the end, which must not become an empty filter.
        if (parts[i].trimmed().isEmpty() && patterns.trimmed().isEmpty())
            continue;
        filters.append(qtFilter(parts[i], patterns));
    }
    return filters;
}

Button NoWindowDialogs::message(const QString &text, const QString &title, Buttons buttons, Icon,
                               std::optional<Button> defaultButton)
{
    qCWarning(lcDialogs).noquote() << "message without a dialog service:" << title << text;
    return defaultButtonOf(buttons, defaultButton);
}

void NoWindowDialogs::logCancelled(const QString &title, const QString &prompt) const
{
    qCWarning(lcDialogs).noquote() << "question without a dialog service:" << title << prompt;
}

std::optional<QString> CancellingDialogs::inputText(const QString &prompt, const QString &title, const QString &)
{
    // The proposed text is not used as an answer: the caller gets nothing, as after Cancel.
    logCancelled(title, prompt);
    return std::nullopt;
}

std::optional<QString> CancellingDialogs::inputPassword(const QString &prompt, const QString &title)
{
    logCancelled(title, prompt);
    return std::nullopt;
}

std::optional<QString> CancellingDialogs::openFileName(const QString &title, const QString &, const QString &,
                                                       const QString &)
{
    logCancelled(title, QString());
    return std::nullopt;
}

std::optional<QString> CancellingDialogs::saveFileName(const QString &title, const QString &, const QString &,
                                                       const QString &)
{
    logCancelled(title, QString());
    return std::nullopt;
}

std::optional<QString> CancellingDialogs::folder(const QString &title, const QString &)
{
    logCancelled(title, QString());
    return std::nullopt;
}

}  // namespace kv::ui
