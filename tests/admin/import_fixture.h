#pragma once

// The window "Import danych słownikowych" on a database of its own, and what the import's tests
// share to write files and read what the simulation made of them.

#include "admin/contractor_import.h"
#include "admin/dlgimport.h"

#include "core/clock.h"
#include "core/core_fixture.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "schema/schema.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts as the test's messages show them, not as bytes.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '{';
    for (const QString &text : list) {
        PrintTo(text, out);
        *out << ' ';
    }
    *out << '}';
}

namespace kv::test::import {

inline const QDate kToday(2024, 3, 15);

inline QStringList cells(const admin::ImportRow &row, int count = admin::kImportColumns)
{
    return row.cells.mid(0, count);
}

inline QList<admin::ImportRow> rowsOf(const admin::dlgImport &w)
{
    QList<admin::ImportRow> rows;
    for (int i = 0; i < w.grid().rowCount(); ++i)
        rows << w.grid().row(i);
    return rows;
}

// The first cell of each row with its line of the file: "Firma@3".
inline QStringList namesAtLines(const admin::dlgImport &w)
{
    QStringList read;
    for (const admin::ImportRow &row : rowsOf(w))
        read << row.cells.at(0) + u'@' + QString::number(row.line);
    return read;
}

inline QByteArray encoded(QStringEncoder &&encoder, const QString &text) { return encoder.encode(text); }

inline QString fields(int count)
{
    QStringList f;
    for (int i = 1; i <= count; ++i)
        f << QStringLiteral("f%1").arg(i);
    return f.join(u',');
}

class ImportTest : public CoreTest {
protected:
    core::Clock clock;
    ImportTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        database.setCatalog(&schema::catalog());
        database.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Importowani')"));
        group = database.lastInsertId();
        database.execute(QStringLiteral("INSERT INTO swfpl (Nazwa) VALUES ('Przelew importu')"));
        payment = database.lastInsertId();
        env.database = &database;
        env.dialogs = &dialogs;
        env.userSymbol = QStringLiteral("AD");
        clock.setMoment(QDateTime(kToday, QTime(12, 0)));
        env.clock = &clock;
        env.errorShow = [this](const QString &procedure) { reported << procedure; };
        env.refreshList = [this](const QString &name) { refreshed << name; };
    }
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = dir.file(QStringLiteral("import.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    void addContractor(const QString &name, const QString &numZew)
    {
        database.execute(QStringLiteral("INSERT INTO swkon (nazwa, Indgko, NumZew, Indoso, Datazap) "
                                        "VALUES (?, ?, ?, 'AD', '2024-01-01 00:00:00')"),
                         {name, group, numZew});
    }
    // The window on the file, simulated with the separator chosen.
    std::unique_ptr<admin::dlgImport> simulated(const QByteArray &bytes, QRadioButton *admin::dlgImport::*separator = nullptr)
    {
        auto w = std::make_unique<admin::dlgImport>(env);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->txtPlik->setText(writeFile(bytes));
        if (separator)
            (w.get()->*separator)->setChecked(true);
        w->cmdSymulacja->click();
        return w;
    }
    // Simulates the file, expecting the first cells of its rows and no message; gives the
    // encoding found.
    QString readQuietly(const QByteArray &file, const QStringList &firstCells)
    {
        auto w = simulated(file);
        QStringList read;
        for (const admin::ImportRow &row : rowsOf(*w))
            read << row.cells.at(0);
        EXPECT_EQ(read, firstCells);
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
        dialogs.clear();
        return w->cmbEncoding->currentText();
    }
    // Simulates the file, expecting the question of its page, which names `words` ("„A” lub „B”"
    // as Windows-1250 and ISO-8859-2 read them), and no import until a page is chosen.
    std::unique_ptr<admin::dlgImport> askedAbout(const QByteArray &file, const QString &words,
                                                 QRadioButton *admin::dlgImport::*separator = nullptr)
    {
        auto w = simulated(file, separator);
        EXPECT_FALSE(w->cmdImport->isEnabled());
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Nie można rozpoznać, czy plik jest zapisany w kodowaniu Windows-1250, czy "
                                             "ISO-8859-2. Te słowa czyta się w nich różnie (Windows-1250 lub ISO-8859-2): ")
                              + words
                              + QStringLiteral(". Wybierz kodowanie pliku w polu „Kodowanie pliku”; import będzie możliwy "
                                               "po tym wyborze.")});
        dialogs.clear();
        return w;
    }
    // Reads the file again in the encoding chosen, as the combo's choice does.
    void chooseEncoding(admin::dlgImport &w, const QString &encoding)
    {
        const int index = w.cmbEncoding->findText(encoding);
        ASSERT_GE(index, 0);
        w.cmbEncoding->setCurrentIndex(index);
        Q_EMIT w.cmbEncoding->activated(index);
    }
    void chooseParameters(admin::dlgImport &w, const QVariant &symIde = {})
    {
        w.tabParam->setValue(1, group);
        w.tabParam->setValue(2, payment);
        w.tabParam->setValue(3, symIde);
    }
    // Imports the simulated rows after deleting the contractors, both questions answered Yes.
    void importDeletingFirst(admin::dlgImport &w)
    {
        w.cbRoznice->setChecked(false);
        w.cbUsun->setChecked(true);
        chooseParameters(w);
        dialogs.queue(ui::Button::Yes);
        dialogs.queue(ui::Button::Yes);
        w.cmdImport->click();
    }
    QStringList names()
    {
        QStringList n;
        database.forEachRow(QStringLiteral("SELECT nazwa FROM swkon ORDER BY indkon"), {}, [&n](const QList<QVariant> &r) {
            n << r.at(0).toString();
            return true;
        });
        return n;
    }
    qint64 count() { return database.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toLongLong(); }

    EnvOverride cacheHome{"XDG_CACHE_HOME", dir.file(QStringLiteral("cache"))};
    db::Database database;
    qint64 group = 0;
    qint64 payment = 0;
    admin::AdminEnvironment env;
    QStringList reported;
    QStringList refreshed;
};


// The page found for a file, its rows as read in that page (each with its line) and what the
// simulation said of the lines it left out.
struct ReadFile {
    admin::ImportEncodingFound found;
    QStringList rows;  // "name@line"
    QString skipped;
};

inline ReadFile readFile(QByteArray bytes, const QString &separator = QStringLiteral(","))
{
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    ReadFile read;
    read.found = admin::findImportEncoding(buffer);
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&read](const admin::ImportRow &row) {
        read.rows << row.cells.at(0) + u'@' + QString::number(row.line);
    };
    const admin::SimulationResult result = admin::Symulacja(buffer, read.found.encoding, separator, hooks);
    read.skipped = admin::skippedLinesMessage(result, read.found.encoding);
    return read;
}

// A file of names, one a line, each followed by a field.
inline QByteArray namesFile(const QStringList &names, const char *page)
{
    QString text;
    for (const QString &name : names)
        text += name + QStringLiteral(",x\r\n");
    return encoded(QStringEncoder(page), text);
}

}  // namespace kv::test::import
