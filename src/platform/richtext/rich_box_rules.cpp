/*
 * Plain string and counting rules, with no state kept between calls: splitting a menu definition
 * into captions and fields, tagging a field name, measuring a text against a limit and renaming a
 * font in RTF source.
 */
#include "platform/richtext/rich_box_rules.h"

#include <QTextDocument>

namespace kv::richtext {

FieldMenu parseFieldMenu(const QString &definition)
{
    FieldMenu menu;
    const QStringList entries = definition.split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        if (entry.size() < 2)
            continue;
        const QChar group = entry.at(0);
        const QString name = entry.mid(2);
        if (group == QLatin1Char('0')) {
            if (menu.groupNames.size() < kFieldGroups)
                menu.groupNames.append(name);
        } else if (group >= QLatin1Char('1') && group <= QLatin1Char('0' + kFieldGroups)) {
            // Group '3' lands in fields[2].
            menu.fields[std::size_t(group.unicode() - '1')].append(name);
            menu.dropDown.append(name);
        }
    }
    return menu;
}

QString fieldTag(const QString &name) { return QLatin1Char('@') + name; }

qsizetype textLength(const QTextDocument &document)
{
    // toPlainText gives one character for a paragraph break, so each break adds one more:
    // paragraphs "ab" and "c" count 4 + 2 - 1 = 5.
    return document.toPlainText().size() + document.blockCount() - 1;
}

std::optional<QString> textLengthRefusal(qsizetype length, qint64 limit)
{
    // A text exactly at the limit still fits.
    if (limit <= 0 || length <= limit)
        return std::nullopt;
    return QStringLiteral("Przekroczony rozmiar tekstu. Do pola można wprowadzić tekst o długości do %1 znaków. "
                          "Edytowany tekst ma %2 znaków")
        .arg(limit)
        .arg(length);
}

QString renameShellDialogFont(QString rtf)
{
    return rtf.replace(QStringLiteral("MS Shell Dlg;"), QStringLiteral("MS Sans Serif;"));
}

}  // namespace kv::richtext
