#include "shell/attachments.h"

#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include "core/core_fixture.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::shell;
using ui::Button;

namespace {


// A documents folder, a folder outside it and the program's services answered by the test.
class AttachmentsTest : public test::CoreTest {
protected:
    AttachmentsTest()
    {
        QDir(dir.path()).mkpath(QStringLiteral("dokumenty/skany"));
        QDir(dir.path()).mkpath(QStringLiteral("pobrane"));
        docs = dir.file(QStringLiteral("dokumenty"));
        outside = dir.file(QStringLiteral("pobrane"));
    }

    static QString write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<brak>");
    }

    QString docs;
    QString outside;
};

// ---- names and locations ------------------------------------------------------------------------

TEST(AttachmentNamesTest, DisplayNameAndResolvedPath)
{
    EXPECT_EQ(str(attachmentDisplayName(QStringLiteral("C:\\Dane.2020\\pismo.pdf"))), "pismo");
    EXPECT_EQ(str(attachmentDisplayName(QStringLiteral("<Dokumenty>\\raport.2020.pdf"))), "raport");
    EXPECT_EQ(str(attachmentDisplayName(QStringLiteral("/home/ola/Umowa"))), "Umowa");

    // A stored location follows the documents folder as it is now, "\" or not.
    EXPECT_EQ(str(resolveAttachmentLocation(QStringLiteral("<Dokumenty>\\skany\\a.pdf"), QStringLiteral("/srv/dok"))),
              "/srv/dok/skany/a.pdf");
    EXPECT_EQ(str(resolveAttachmentLocation(QStringLiteral("<Dokumenty>\\a.pdf"), QStringLiteral("/mnt/nowe/"))),
              "/mnt/nowe/a.pdf");
    EXPECT_EQ(str(resolveAttachmentLocation(QStringLiteral("/home/ola/a.pdf"), QStringLiteral("/srv/dok"))),
              "/home/ola/a.pdf");
}

TEST_F(AttachmentsTest, LocationRuleWithoutQuestion)
{
    const QString inDocs = write(docs + QStringLiteral("/pismo.pdf"), "x");
    const QString out = write(outside + QStringLiteral("/pismo.pdf"), "y");

    EXPECT_EQ(attachmentLocation(out, QString(), dialogs), out);  // no documents folder: the full path
    EXPECT_EQ(attachmentLocation(inDocs, docs, dialogs), QStringLiteral("<Dokumenty>\\pismo.pdf"));
    EXPECT_EQ(attachmentLocation(inDocs, docs + QLatin1Char('/'), dialogs), QStringLiteral("<Dokumenty>\\pismo.pdf"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(AttachmentsTest, FileOutsideTheFolderIsCopiedOnlyWhenWanted)
{
    const QString out = write(outside + QStringLiteral("/umowa.odt"), "umowa");
    const QString inSubfolder = write(docs + QStringLiteral("/skany/skan.jpg"), "skan");

    dialogs.queue(Button::No);
    EXPECT_EQ(attachmentLocation(out, docs, dialogs), out);
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("/umowa.odt")));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
    EXPECT_EQ(str(dialogs.last().text),
              str(QStringLiteral("Załączony plik nie znajduje się w folderze dokumentów programu: ") + docs
                  + QStringLiteral(". Chcesz przekopiować plik do wspólnego folderu i ustawić ścieżkę na przekopiowany plik?")));

    dialogs.queue(Button::Yes);
    EXPECT_EQ(attachmentLocation(out, docs, dialogs), QStringLiteral("<Dokumenty>\\umowa.odt"));
    EXPECT_EQ(read(docs + QStringLiteral("/umowa.odt")), "umowa");

    // A subfolder of the documents folder is not the folder itself.
    dialogs.queue(Button::Yes);
    EXPECT_EQ(attachmentLocation(inSubfolder, docs, dialogs), QStringLiteral("<Dokumenty>\\skan.jpg"));
    EXPECT_EQ(read(docs + QStringLiteral("/skan.jpg")), "skan");
    EXPECT_TRUE(dialogs.problems().isEmpty()) << str(dialogs.problems().join(u'\n'));
}

// Copying never replaces another file of the same name without asking.
TEST_F(AttachmentsTest, SameNameInTheFolderIsReplacedOnlyWhenTheUserSaysSo)
{
    struct Case {
        const char *name;
        Button answer;
        std::optional<QString> location;
        QByteArray existingAfter;    // the file that was in the folder
        QByteArray numberedCopy;     // "faktura (2).pdf", or "<brak>"
    };
    const Case cases[] = {
        {"keep both", Button::No, QStringLiteral("<Dokumenty>\\faktura (2).pdf"), "stara", "nowa"},
        {"replace", Button::Yes, QStringLiteral("<Dokumenty>\\faktura.pdf"), "nowa", "<brak>"},
        {"cancel", Button::Cancel, std::nullopt, "stara", "<brak>"},
    };
    const QString out = write(outside + QStringLiteral("/faktura.pdf"), "nowa");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(docs + QStringLiteral("/faktura (2).pdf"));
        write(docs + QStringLiteral("/faktura.pdf"), "stara");
        dialogs.clear();
        dialogs.queue(Button::Yes);  // copy into the folder
        dialogs.queue(c.answer);     // and then about the file already there

        EXPECT_EQ(attachmentLocation(out, docs, dialogs), c.location);
        EXPECT_EQ(dialogs.shown().size(), 2);
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(read(docs + QStringLiteral("/faktura.pdf")), c.existingAfter);
        EXPECT_EQ(read(docs + QStringLiteral("/faktura (2).pdf")), c.numberedCopy);
        EXPECT_EQ(read(out), "nowa");
    }

    // A further copy takes the next free number.
    write(docs + QStringLiteral("/faktura (2).pdf"), "druga");
    dialogs.queue(Button::Yes);
    dialogs.queue(Button::No);
    EXPECT_EQ(attachmentLocation(out, docs, dialogs), QStringLiteral("<Dokumenty>\\faktura (3).pdf"));
}

// A name taken in the documents folder by a link, a link to nothing or a folder counts as
// taken: the copy is never written through it, and what the link points at stays as it was.
TEST_F(AttachmentsTest, CopyNeverWritesThroughALink)
{
    const QString mine = write(outside + QStringLiteral("/moje.txt"), "prywatne");
    const QString missingTarget = outside + QStringLiteral("/nie ma.pdf");
    ASSERT_TRUE(QFile::link(mine, docs + QStringLiteral("/faktura.pdf")));
    ASSERT_TRUE(QFile::link(missingTarget, docs + QStringLiteral("/skan.pdf")));
    ASSERT_TRUE(QDir(docs).mkdir(QStringLiteral("umowa.pdf")));

    struct Case {
        const char *name;
        Button answer;
        std::optional<QString> location;
    };
    const Case cases[] = {
        {"faktura.pdf", Button::No, QStringLiteral("<Dokumenty>\\faktura (2).pdf")},
        {"skan.pdf", Button::No, QStringLiteral("<Dokumenty>\\skan (2).pdf")},
        {"umowa.pdf", Button::No, QStringLiteral("<Dokumenty>\\umowa (2).pdf")},
        {"faktura.pdf", Button::Yes, QStringLiteral("<Dokumenty>\\faktura.pdf")},  // the link itself is replaced
        {"skan.pdf", Button::Yes, QStringLiteral("<Dokumenty>\\skan.pdf")},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name + std::string(c.answer == Button::Yes ? " replaced" : " kept"));
        const QString source = write(outside + u'/' + name, "załącznik " + QByteArray(c.name));
        dialogs.clear();
        dialogs.queue(Button::Yes);  // copy into the folder
        dialogs.queue(c.answer);     // about the name already taken
        EXPECT_EQ(attachmentLocation(source, docs, dialogs), c.location);
        EXPECT_EQ(dialogs.shown().size(), 2);
        EXPECT_EQ(read(resolveAttachmentLocation(*c.location, docs)), "załącznik " + QByteArray(c.name));
        EXPECT_EQ(read(mine), "prywatne");
        EXPECT_FALSE(QFileInfo::exists(missingTarget));
        EXPECT_TRUE(dialogs.problems().isEmpty()) << str(dialogs.problems().join(u'\n'));
    }
    EXPECT_FALSE(QFileInfo(docs + QStringLiteral("/faktura.pdf")).isSymLink());
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/umowa.pdf")).isDir());

    // A folder cannot be replaced: the failure is told and nothing is attached.
    dialogs.clear();
    dialogs.queue(Button::Yes);
    dialogs.queue(Button::Yes);
    EXPECT_EQ(attachmentLocation(outside + QStringLiteral("/umowa.pdf"), docs, dialogs), std::nullopt);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Błąd kopiowania pliku: ")));
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/umowa.pdf")).isDir());
}

// "\\" is a character of a name on this system: the chosen file is the one copied, and its
// location reads back as that same file.
TEST_F(AttachmentsTest, BackslashInAChosenFileNameIsPartOfTheName)
{
    QDir(outside).mkdir(QStringLiteral("raport"));
    write(outside + QStringLiteral("/raport/wazny.pdf"), "inny plik");
    const QString chosen = write(outside + QStringLiteral("/raport\\wazny.pdf"), "wybrany plik");

    dialogs.queue(Button::No);
    const std::optional<QString> kept = attachmentLocation(chosen, docs, dialogs);
    EXPECT_EQ(kept, chosen);
    EXPECT_EQ(read(resolveAttachmentLocation(*kept, docs)), "wybrany plik");

    dialogs.queue(Button::Yes);
    const std::optional<QString> copied = attachmentLocation(chosen, docs, dialogs);
    EXPECT_EQ(copied, docs + QStringLiteral("/raport\\wazny.pdf"));
    EXPECT_EQ(read(resolveAttachmentLocation(*copied, docs)), "wybrany plik");
    EXPECT_EQ(str(attachmentDisplayName(*copied)), "raport\\wazny");
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/wazny.pdf")));

    // Already in the folder: stored by its full path, without a question.
    dialogs.clear();
    EXPECT_EQ(attachmentLocation(*copied, docs, dialogs), copied);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(AttachmentsTest, FailedCopyAttachesNothing)
{
    const QString missing = outside + QStringLiteral("/zniknal.pdf");
    AttachmentList lista;
    dialogs.queue(Button::Yes);
    EXPECT_FALSE(ZrodloDodajPlik(missing, lista, docs, dialogs));
    EXPECT_TRUE(lista.items.isEmpty());
    EXPECT_EQ(str(dialogs.last().text), str(QStringLiteral("Błąd kopiowania pliku: ") + missing));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
    EXPECT_FALSE(dialogs.last().title.isEmpty());  // the system's description of the error
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("/zniknal.pdf")));

    EXPECT_FALSE(ZrodloDodajPlik(QString(), lista, docs, dialogs));
}

// ---- the editor commands ---------------------------------------------------------------------

TEST_F(AttachmentsTest, EditorCommandsChangeOnlyTheList)
{
    const QString first = write(docs + QStringLiteral("/pismo.2024.pdf"), "1");
    const QString second = write(docs + QStringLiteral("/aneks.pdf"), "2");
    AttachmentList lista;
    ZrodloDodajPozycje(lista, 41, QStringLiteral("Stary"), QStringLiteral("/stary.pdf"));

    dialogs.queueCancel();
    EXPECT_FALSE(ZrodloNowy(lista, docs, dialogs));
    EXPECT_EQ(dialogs.last().kind, ui::ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(str(dialogs.last().title), "Dołącz wskazanie do dokumentu ");
    EXPECT_EQ(dialogs.last().folder, docs);
    EXPECT_EQ(lista.items.size(), 1);

    dialogs.queueText(first);
    EXPECT_TRUE(ZrodloNowy(lista, docs, dialogs));
    ASSERT_EQ(lista.items.size(), 2);
    EXPECT_EQ(lista.items[1], (Attachment{0, QStringLiteral("pismo"), QStringLiteral("<Dokumenty>\\pismo.2024.pdf")}));

    // Relinking without a selection counts as a change but changes no link.
    dialogs.queueText(second);
    EXPECT_TRUE(ZrodloPlik(lista, docs, dialogs));
    EXPECT_EQ(lista.items[0].plik, QStringLiteral("/stary.pdf"));

    lista.current = 0;
    dialogs.queueText(second);
    EXPECT_TRUE(ZrodloPlik(lista, docs, dialogs));
    EXPECT_EQ(lista.items[0], (Attachment{41, QStringLiteral("Stary"), QStringLiteral("<Dokumenty>\\aneks.pdf")}));

    EXPECT_TRUE(ZrodloUsun(lista));
    ASSERT_EQ(lista.items.size(), 1);
    EXPECT_EQ(lista.items[0].nazwa, QStringLiteral("pismo"));
    EXPECT_TRUE(dialogs.problems().isEmpty()) << str(dialogs.problems().join(u'\n'));
}

TEST_F(AttachmentsTest, OpeningResolvesTheLocationAndTellsWhatFailed)
{
    write(docs + QStringLiteral("/skany/skan.jpg"), "s");
    AttachmentList lista;
    ZrodloDodajPozycje(lista, 1, QStringLiteral("skan"), QStringLiteral("<Dokumenty>\\skany\\skan.jpg"));
    ZrodloDodajPozycje(lista, 2, QStringLiteral("brak"), QStringLiteral("<Dokumenty>\\brak.pdf"));
    ZrodloDodajPozycje(lista, 3, QStringLiteral("pusty"), QString());

    ZrodloOtworz(lista, docs, dialogs, desktop);  // nothing selected
    lista.current = 2;
    ZrodloOtworz(lista, docs, dialogs, desktop);  // no location
    EXPECT_TRUE(desktop.urls.isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    lista.current = 0;
    ZrodloOtworz(lista, docs, dialogs, desktop);
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(docs + QStringLiteral("/skany/skan.jpg"))});

    // No program takes the file, at once or when the opener gives up after the wait.
    desktop.urlResult = {mail::LaunchResult::Status::StillRunning, 0};
    ZrodloOtworz(lista, docs, dialogs, desktop);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    desktop.lateEnds.last()({mail::LaunchResult::Status::Finished, 3});
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("System Windows nie znalazł aplikacji")));
    desktop.urlResult = {mail::LaunchResult::Status::Finished, 3};
    ZrodloOtworz(lista, docs, dialogs, desktop);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.last().text, dialogs.shown().first().text);

    lista.current = 1;
    ZrodloOtworz(lista, docs, dialogs, desktop);
    EXPECT_EQ(desktop.urls.size(), 3);  // a missing file is not handed over
    EXPECT_EQ(str(dialogs.last().text),
              str(QStringLiteral("Brak dostępu do pliku: ") + docs
                  + QStringLiteral("/brak.pdf - sprawdź czy plik istnieje w podanej lokalizacji i czy masz wymagane "
                                   "uprawnienia dostępu.")));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
}

// ---- storing ---------------------------------------------------------------------------------

class AttachmentStoreTest : public AttachmentsTest {
protected:
    AttachmentStoreTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
    }

    // The stored links of a document as "Kartoteka|nazwa|plik", in name order.
    QStringList rows(const AttachmentKey &key)
    {
        QStringList result;
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT Kartoteka, nazwa, plik FROM dblnk WHERE tablica = ? AND rejestr = ? AND Numer = ? "
                           "AND Pozycja = ? ORDER BY nazwa"),
            {key.tablica, key.rejestr, key.numer, key.pozycja});
        for (; !rs.eof(); rs.moveNext())
            result << rs[QStringLiteral("Kartoteka")].toString() + u'|' + rs[QStringLiteral("nazwa")].toString() + u'|'
                          + rs[QStringLiteral("plik")].toString();
        return result;
    }

    static AttachmentList listOf(const QStringList &names)
    {
        AttachmentList lista;
        for (const QString &name : names)
            ZrodloDodajPozycje(lista, 0, name, QStringLiteral("<Dokumenty>\\") + name + QStringLiteral(".pdf"));
        return lista;
    }

    db::Database db;
    const AttachmentKey key{QStringLiteral("KVKOR"), 3, QStringLiteral("12/O'Brien"), 0};
    const AttachmentKey neighbour{QStringLiteral("KVKOR"), 3, QStringLiteral("12"), 0};
    const AttachmentKey otherKind{QStringLiteral("ZADOK"), 3, QStringLiteral("12/O'Brien"), 0};
};

TEST_F(AttachmentStoreTest, NumberWithApostropheReadsSavesAndDeletesItsOwnLinks)
{
    ASSERT_TRUE(ZrodloZapisz(db, listOf({QStringLiteral("inny")}), neighbour, QStringLiteral("Przychodzące")));
    ASSERT_TRUE(ZrodloZapisz(db, listOf({QStringLiteral("zakup")}), otherKind, QStringLiteral("Zakupy")));

    ASSERT_TRUE(ZrodloZapisz(db, listOf({QStringLiteral("umowa"), QStringLiteral("aneks")}), key,
                             QStringLiteral("Przychodzące")));
    EXPECT_EQ(rows(key), QStringList({QStringLiteral("Przychodzące|aneks|<Dokumenty>\\aneks.pdf"),
                                      QStringLiteral("Przychodzące|umowa|<Dokumenty>\\umowa.pdf")}));

    AttachmentList lista;
    lista.current = 0;
    ASSERT_TRUE(ZrodloOdczyt(db, lista, key));
    ASSERT_EQ(lista.items.size(), 2);
    EXPECT_EQ(lista.items[0].nazwa, QStringLiteral("aneks"));  // ordered by name
    EXPECT_EQ(lista.current, -1);
    const qint64 firstSerial = lista.items[0].serial;
    EXPECT_GT(firstSerial, 0);

    // Saving again rewrites the rows: an edited name is kept, every row gets a new serial.
    lista.items[1].nazwa = QStringLiteral("umowa najmu");
    ASSERT_TRUE(ZrodloZapisz(db, lista, key, QStringLiteral("Przychodzące")));
    ASSERT_TRUE(ZrodloOdczyt(db, lista, key));
    EXPECT_EQ(lista.items[1].nazwa, QStringLiteral("umowa najmu"));
    EXPECT_NE(lista.items[0].serial, firstSerial);

    // An empty list deletes every link of the document.
    ASSERT_TRUE(ZrodloZapisz(db, AttachmentList{}, key, QStringLiteral("Przychodzące")));
    EXPECT_TRUE(rows(key).isEmpty());

    ASSERT_TRUE(ZrodloZapisz(db, listOf({QStringLiteral("umowa")}), key, QStringLiteral("Przychodzące")));
    ZrodloKasuj(db, key);
    EXPECT_TRUE(rows(key).isEmpty());

    // The other documents kept theirs.
    EXPECT_EQ(rows(neighbour).size(), 1);
    EXPECT_EQ(rows(otherKind).size(), 1);
    EXPECT_TRUE(errors.reports.isEmpty());
}

// A failed save of the links fails the caller's save as a whole: the document and its links
// never disagree. Under the caller's write lock the failure is thrown, not reported: the report
// waits for the user, and the caller reports it after its rollback.
TEST_F(AttachmentStoreTest, FailedSaveRollsBackWithTheCallersTransaction)
{
    ASSERT_TRUE(ZrodloZapisz(db, listOf({QStringLiteral("stary")}), key, QStringLiteral("Przychodzące")));
    AttachmentList broken = listOf({QStringLiteral("nowy")});
    ZrodloDodajPozycje(broken, 0, QString(300, u'x'), QStringLiteral("/za/dluga/nazwa.pdf"));  // longer than the column

    {
        db::Transaction save(db);
        db.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('Zalacznik', '2')"));
        EXPECT_THROW(ZrodloZapisz(db, broken, key, QStringLiteral("Przychodzące")), db::Error);
        EXPECT_EQ(db.transactionDepth(), 1);  // the caller's transaction is still the caller's to end
    }  // the caller rolls back
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_EQ(rows(key), QStringList{QStringLiteral("Przychodzące|stary|<Dokumenty>\\stary.pdf")});
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = 'Zalacznik'")).isNull());

    // Without a caller's transaction the links are replaced whole or not at all.
    EXPECT_FALSE(ZrodloZapisz(db, broken, key, QStringLiteral("Przychodzące")));
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("ZrodloZapisz")});
    EXPECT_EQ(rows(key).size(), 1);
    EXPECT_EQ(db.transactionDepth(), 0);

    // A successful save commits nothing of its own: the caller's rollback takes it back too.
    {
        db::Transaction save(db);
        EXPECT_TRUE(ZrodloZapisz(db, listOf({QStringLiteral("nowy")}), key, QStringLiteral("Przychodzące")));
    }
    EXPECT_EQ(rows(key), QStringList{QStringLiteral("Przychodzące|stary|<Dokumenty>\\stary.pdf")});
}

TEST_F(AttachmentStoreTest, FailuresAreReportedUnderTheirNames)
{
    db.close();
    AttachmentList lista;
    EXPECT_FALSE(ZrodloOdczyt(db, lista, key));
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("ZrodloOdczyt:KVKOR")});
    EXPECT_THROW(ZrodloKasuj(db, key), db::Error);  // for the caller to roll back and report
}

}  // namespace
