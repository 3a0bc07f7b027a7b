/*
 * Checks the scanning window with SANE's "test" device, and the picture conversions under it with
 * images drawn in memory. A scan leaves a BMP and a GIF in the scans folder; saving keeps one file
 * in the chosen format, whose path plik_skan() then gives. The window tests share one SANE folder
 * for the whole process, while the scans folder is set up for each test. Much of the rest concerns
 * names already in use, by files or by links, which must be neither overwritten nor followed.
 */
#include "admin/dlgscaner.h"

#include "core/core_fixture.h"
#include "platform/scan/pictures.h"
#include "platform/settings/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace kv::test {
namespace {

// SANE reads its configuration from a folder of the test program, whose dll.conf lists the
// "test" device or nothing. SANE keeps the folder it found first for the whole process, so
// every test of the program uses the same one and only rewrites the file.
class ScannerTest : public CoreTest {
protected:
    static void SetUpTestSuite()
    {
        // The suite can be set up more than once in a process, for example when the tests are
        // repeated. A new folder would then delete the one SANE still looks in, so the first is
        // kept.
        if (saneFolder)
            return;
        saneFolder = std::make_unique<TempDir>();
        // Has to be in the environment before SANE is first used, since the folder found then
        // stays in force.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(saneFolder->path()));
        // The "test" backend's reader may still hold its buffer when a scan is cancelled; SANE
        // unloads the backend at exit, and the leak checker could then no longer name it for
        // its suppression. Kept loaded, the backend stays named.
        dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }

    ScannerTest()
    {
        QDir().mkpath(dir.file(QStringLiteral("skany")));
        env.dialogs = &dialogs;
        env.registry = &registry;
        env.programKey = QStringLiteral("SOFTWARE\\Test");
        env.documentsFolder = dir.file(QStringLiteral("skany"));
        env.errorShow = [this](const QString &procedure) { reported << procedure; };
        // Lists the device again for every test, because NoScannerAndCancel leaves the shared
        // dll.conf empty and the order of the tests must not matter.
        devices(true);
    }
    void devices(bool test)
    {
        QFile conf(saneFolder->file(QStringLiteral("dll.conf")));
        // A failed ASSERT leaves only this function, not the test that called it. Truncating is
        // what makes devices(false) work: nothing is written and the file stays empty.
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (test)
            conf.write("test\n");
    }
    std::unique_ptr<admin::dlgScaner> open(const QString &name)
    {
        // The window is never shown; click() works on its buttons all the same, provided they are
        // enabled.
        auto window = std::make_unique<admin::dlgScaner>(env);
        window->setFileName(name);
        return window;
    }
    // Sorted by name, so the lists can be compared whole and an unexpected extra file fails the
    // test too.
    QStringList files() { return QDir(dir.file(QStringLiteral("skany"))).entryList(QDir::Files, QDir::Name); }

    // Static, so it outlives the fixture object, which is made anew for each test.
    static std::unique_ptr<TempDir> saneFolder;
    admin::AdminEnvironment env;
    QStringList reported;
};

std::unique_ptr<TempDir> ScannerTest::saneFolder;

TEST_F(ScannerTest, AScanIsKeptInTheChosenFormatAndTheFormatIsRemembered)
{
    auto w = open(QStringLiteral("kor3_15_s1"));
    EXPECT_TRUE(w->rbjpg->isChecked());
    EXPECT_FALSE(w->cmbZapisz->isEnabled());
    w->cmdSkanuj->click();
    // Stops here if the scan failed, and prints the reported procedures and dialog texts, which
    // say more than the file checks below would.
    ASSERT_TRUE(reported.isEmpty() && dialogs.shown().isEmpty()) << reported.join(u',').toStdString() << dialogs.messages().join(u',').toStdString();
    EXPECT_TRUE(w->cmbZapisz->isEnabled());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("kor3_15_s1.bmp"), QStringLiteral("kor3_15_s1.gif")}));
    EXPECT_FALSE(QImage(dir.file(QStringLiteral("skany/kor3_15_s1.gif"))).isNull());
    w->cmbZapisz->click();
    EXPECT_EQ(w->plik_skan(), dir.file(QStringLiteral("skany/kor3_15_s1.jpg")));
    // The BMP and GIF of the scan are gone and only the chosen JPEG is left.
    EXPECT_EQ(files(), QStringList{QStringLiteral("kor3_15_s1.jpg")});

    // Under a name scanned before, whose files stay: "_#" and a number; kept as GIF.
    w = open(QStringLiteral("kor3_15_s2"));
    w->cmdSkanuj->click();
    // The first scan takes the plain name; the second finds its files there and moves on to a "_#"
    // name. Saving then tidies up only the second scan, which is why kor3_15_s2.gif is still
    // expected below.
    w->cmdSkanuj->click();
    EXPECT_TRUE(w->fileName().startsWith(QStringLiteral("kor3_15_s2_#")));
    w->rbGIF->setChecked(true);
    w->cmbZapisz->click();
    EXPECT_EQ(w->plik_skan(), dir.file(QStringLiteral("skany/")) + w->fileName() + QStringLiteral(".gif"));
    EXPECT_TRUE(QFile::exists(w->plik_skan()));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("skany/")) + w->fileName() + QStringLiteral(".bmp")));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("skany/kor3_15_s2.gif"))));
    // With the old window gone, the next one can learn of the GIF choice only from what was
    // stored.
    w.reset();
    EXPECT_TRUE(open(QStringLiteral("x"))->rbGIF->isChecked());
    EXPECT_EQ(registry.value(env.programKey, QStringLiteral("Format skanu")), QStringLiteral("gif"));
}

TEST_F(ScannerTest, NoScannerAndCancel)
{
    // Empties the list before the window is made, so the scan finds no device. That is answered
    // with a message to the user and is not reported as a program error.
    devices(false);
    auto w = open(QStringLiteral("dok1_1_s1"));
    w->cmdSkanuj->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Program nie znalazł zainstalowanych sterowników typu SANE. Zainstaluj "
                                                  "sterowniki i spróbuj ponownie."));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(w->cmbZapisz->isEnabled());
    w->cmdAnuluj->click();
    EXPECT_TRUE(w->plik_skan().isEmpty());
    // The editors reach the window through the scanning window protocol.
    auto *protocol = dynamic_cast<shell::ScanDialog *>(w.get());
    // The cast gives null if the window does not implement the protocol, and the lines below would
    // then use a null pointer.
    ASSERT_NE(protocol, nullptr);
    EXPECT_TRUE(protocol->plikSkan().isEmpty());
    protocol->setNazwaPlik(QStringLiteral("kor1_7_s2"));
    EXPECT_EQ(w->fileName(), u"kor1_7_s2");
}

TEST_F(ScannerTest, WithoutADocumentsFolderScansLieInTheProgramsDataFolder)
{
    EnvOverride data("XDG_DATA_HOME", dir.file(QStringLiteral("data")));
    // An empty documents folder makes scans go under the program's data folder, which follows
    // XDG_DATA_HOME, and the folder exists afterwards. A folder that is given comes back
    // unchanged, as the last check shows.
    const QString folder = admin::scanFolder(QString(), admin::programDataFolder());
    EXPECT_EQ(folder, dir.file(QStringLiteral("data/korvelin/Skany")));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(admin::scanFolder(QStringLiteral("/dokumenty"), admin::programDataFolder()), QStringLiteral("/dokumenty"));
}

// A link planted under a scan's name is never written through, one pointing nowhere included:
// the scan takes another name, and a name taken after the scan is refused with a message.
TEST_F(ScannerTest, PlantedLinksAreNeverWrittenThrough)
{
    const QString outside = dir.file(QStringLiteral("poza.txt"));
    {
        // The inner block closes the file, so its content is on disk before the scan runs.
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cudze");
    }
    const auto skany = [this](const QString &name) { return dir.file(QStringLiteral("skany/") + name); };
    ASSERT_TRUE(QFile::link(outside, skany(QStringLiteral("dok.bmp"))));
    // QFile::exists() follows links and says false for one that points nowhere, so that check
    // alone would take dok.gif for a free name.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("nowy.gif")), skany(QStringLiteral("dok.gif"))));
    auto w = open(QStringLiteral("dok"));
    w->cmdSkanuj->click();
    EXPECT_TRUE(w->fileName().startsWith(QStringLiteral("dok_#")));
    EXPECT_TRUE(w->cmbZapisz->isEnabled());

    // Between the scan and the save a link appears under the JPEG's name.
    const QString jpg = skany(w->fileName() + QStringLiteral(".jpg"));
    // The name was free when the scan chose it, so only a check made again while saving can notice
    // this link.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("nowy.jpg")), jpg));
    w->cmbZapisz->click();
    EXPECT_TRUE(w->plik_skan().isEmpty());
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
    EXPECT_TRUE(dialogs.last().text.contains(jpg));
    EXPECT_TRUE(reported.isEmpty());

    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("cudze"));
    // Writing through a link that points nowhere creates its target, so a missing nowy.gif and
    // nowy.jpg show that neither link was followed.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("nowy.gif"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("nowy.jpg"))));
}

TEST(Pictures, AnExistingFileOrALinkIsNeverWrittenOver)
{
    TempDir dir;
    QImage page(16, 16, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(page.save(dir.file(QStringLiteral("a.bmp")), "BMP"));
    const QString other = dir.file(QStringLiteral("inny.txt"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("inny");
    }
    struct Case {
        const char *name;
        QString linkTo;  // empty: a plain file of that name
    };
    // Three cases with two extensions make six rounds, each meeting a name that is already in use
    // in a different way.
    const Case cases[] = {{"link to a file", other}, {"link to nowhere", dir.file(QStringLiteral("brak"))}, {"plain file", {}}};
    for (const Case &c : cases) {
        for (const char *extension : {".gif", ".jpg"}) {
            SCOPED_TRACE(std::string(c.name) + extension);
            const QString target = dir.file(QStringLiteral("cel") + QString::fromLatin1(extension));
            // Clears what the round before left, as QFile::copy and QFile::link both refuse an
            // existing name. Removing a link takes away the link and not the file it points to.
            QFile::remove(target);
            if (c.linkTo.isEmpty())
                ASSERT_TRUE(QFile::copy(other, target));
            else
                ASSERT_TRUE(QFile::link(c.linkTo, target));
            EXPECT_TRUE(scan::nameTaken(target));
            const bool written = QByteArray(extension) == ".gif"
                                     ? scan::BmpToGif(dir.file(QStringLiteral("a.bmp")), target)
                                     : scan::BmpToJpeg(dir.file(QStringLiteral("a.bmp")), target, 70);
            EXPECT_FALSE(written);
            // A link must still be a link and a plain file still a plain file: refusing also means
            // not putting a new file in its place.
            EXPECT_EQ(QFileInfo(target).isSymLink(), !c.linkTo.isEmpty());
            QFile f(other);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("inny"));
            EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("brak"))));
        }
    }
}

TEST(Pictures, ABmpBecomesAGifAndAJpegOfTheSameSize)
{
    TempDir dir;
    QImage page(120, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The remainder keeps the row below the height of 80: x = 10 paints (10, 10), and x = 85
    // paints (85, 5).
    for (int x = 0; x < 120; ++x)
        page.setPixel(x, x % 80, qRgb(200, 30, 30));
    ASSERT_TRUE(page.save(dir.file(QStringLiteral("a.bmp")), "BMP"));
    ASSERT_TRUE(scan::BmpToGif(dir.file(QStringLiteral("a.bmp")), dir.file(QStringLiteral("a.gif"))));
    ASSERT_TRUE(scan::BmpToJpeg(dir.file(QStringLiteral("a.bmp")), dir.file(QStringLiteral("a.jpg")), 70));
    for (const char *name : {"a.gif", "a.jpg"}) {
        const QImage back(dir.file(QString::fromUtf8(name)));
        EXPECT_EQ(back.size(), page.size()) << name;
    }
    // The page has two colours, which fit a GIF palette, so the exact colour can be expected. JPEG
    // is lossy, so for it only the size is compared.
    EXPECT_EQ(QImage(dir.file(QStringLiteral("a.gif"))).pixelColor(10, 10), QColor(200, 30, 30));
    // A source that is not there gives false and must not leave an empty or half-written GIF
    // behind.
    EXPECT_FALSE(scan::BmpToGif(dir.file(QStringLiteral("missing.bmp")), dir.file(QStringLiteral("b.gif"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("b.gif"))));
}

}  // namespace
}  // namespace kv::test
