// A user's whole session through the program's own windows while another desk saves: the main
// window the start procedure builds, on a company database made by the database wizard with one
// purchase register of `documents` documents over 48 months, every month listed; another process
// saves a new purchase document into a register of its own every 20 ms (an office of several
// desks at its busiest) and times each save. This desk meanwhile, each action as a user does it
// (keys, a click on a header, the dialogs' buttons), each the event loop run until the window has
// settled:
//   - "Dokumenty zakupu" opened (Ctrl+D), until its list is counted;
//   - twenty Page Downs;
//   - a click on the header "Nazwa kontrahenta" and five Page Downs;
//   - the filter bar's "Dotyczy" typed, Enter, and five Page Downs;
//   - "Znajdź" (Ctrl+Z) for a seller 33 sellers down the sorted, filtered list;
//   - the filter cleared ("Dotyczy" emptied, Enter);
//   - "Drukuj..." (Ctrl+P) opened;
//   - its report "rapZADOK7" previewed to the last page (Ctrl+End in the preview) and closed;
//   - the report exported to each format;
//   - the picker "Wczytaj dokument zakupu" asked again after a write, ten times.
// Per action: the other desk's saves that met it (median, longest, failed), its time, and the
// memory resident after it.
//   QT_QPA_PLATFORM=offscreen bench_session [documents] [file]
//       (100000 documents and a temporary file; a file given is made when missing and kept, and
//       brought up to the current structure when older)
//   QT_QPA_PLATFORM=offscreen bench_session --sorted [documents] [file]
//       the list opened and sorted by the header "Nazwa kontrahenta", then five Page Downs, with no other
//       desk, with a save every second and with one every 20 ms: the time of the click and the
//       five Page Downs, and the saves they met, in five runs.
// An action that has not ended after 90 s (a window that does not answer while the other desk
// saves) has the other desk's saves paused until it ends, and says so.
//   bench_session --make [documents] file: only makes the file.
// KV_BENCH_PARTS, when set, names the actions to run, separated by commas: open, page, sort,
// filter, search, print, preview, export, picker (open is always run); KV_BENCH_EVERY the other
// desk's paces of --sorted in ms, separated by commas (0: no other desk).
#include "other_desk.h"
#include "purchase_rows.h"

#include "support/shown_window.h"

#include "app/startup.h"
#include "core/error_report.h"
#include "core/login.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "lists/dlgznajdz.h"
#include "lists/list_window.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/reportview/report_viewer.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/purchase/document_list.h"
#include "reports/export_formats.h"
#include "reports/rapexport.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/mdi_menu.h"
#include "shell/pickers.h"
#include "shell/window_registry.h"
#include "zudidov/wizard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace kv;
using test::shownWindow;

namespace {

constexpr int kListRegister = 1;
constexpr int kSaverRegister = 2;

// Resident memory now, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

bool partWanted(const char *name)
{
    const QByteArray parts = qgetenv("KV_BENCH_PARTS");
    return parts.isEmpty() || std::strcmp(name, "open") == 0 || parts.split(',').contains(QByteArray(name));
}

// The login answered as the administrator "AD" would: chosen, with the password "Hasło-1".
class Login final : public core::LoginPrompter {
public:
    std::optional<QString> chooseUser(db::Database &, const QString &) override { return QStringLiteral("AD"); }
    std::optional<QString> newPassword(const QString &) override { return QStringLiteral("Hasło-1"); }
    std::optional<QString> databasePassword(const QString &) override { return std::nullopt; }
};

// Program errors, printed.
class PrintedErrors final : public core::ErrorPresenter {
public:
    void present(const core::ErrorReport &report) override
    {
        std::printf("program error: %s\n", qPrintable(report.description));
        ++count;
    }
    int count = 0;
};

// The company database as the database wizard makes it, with the purchase register of the list and
// the other desk's register, the sellers and `rows` documents.
void makeDatabase(const QString &path, int rows, settings::Registry &registry)
{
    const zudidov::Outcome made = zudidov::run({zudidov::Action::Create, path}, QString(), registry, QDate(2026, 12, 14));
    if (!made.ok) {
        std::printf("the database was not made: %s\n", qPrintable(made.message));
        std::exit(1);
    }
    db::Database d;
    d.open(path);
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swkom (Indkom, nazwa) VALUES (2, 'Zarząd')"));
    d.execute(QStringLiteral(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
        "INSERT INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Indoso, Datazap) "
        "SELECT n, (SELECT min(Indgko) FROM swgko), 'K' || n, 'Hurtownia ' || n, 'NIP', printf('52100%05d', n), 'AD', "
        "'2026-01-01 00:00:00' FROM s"));
    d.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Indoso, Datazap) "
                             "SELECT 501, min(Indgko), 'K501', 'Zakład Rzadki', 'NIP', '5219999999', 'AD', "
                             "'2026-01-01 00:00:00' FROM swgko"));
    d.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa, DokVAT) VALUES ('FV', 'Faktura VAT', -1)"));
    d.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                             "VALUES (?1, 'Zakupy', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]'), "
                             "(?2, 'Zakupy 2', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]')"),
              {kListRegister, kSaverRegister});
    d.execute(QStringLiteral("WITH RECURSIVE m(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM m WHERE n < 47) "
                             "INSERT OR IGNORE INTO dboko (Miesiac, Rok) SELECT 1 + n % 12, 2023 + n / 12 FROM m"));
    bench::insertPurchaseDocuments(d, rows, kListRegister);
}

// Runs `act` on the modal window of type T once it is the active modal window, from inside its own
// event loop.
template <class T>
void whenModal(std::function<void(T &)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *window = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*window);
        }
    });
    poll->start();
}

// Runs the events until `done`, with a bound; false when it did not come.
bool waitFor(const std::function<bool()> &done, int ms = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The menu command of that key, as the key would run it.
bool pressShortcut(shell::mdiMenu &window, const QKeySequence &keys)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->shortcut() == keys && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// The program, started on the database as a user starts it, with the purchase register chosen and
// every month listed.
class Desk {
public:
    Desk(const QString &folder, const QString &path) : m_registry(QDir(folder).filePath(QStringLiteral("registry.json")))
    {
        m_session.dialogs = &m_dialogs;
        m_session.prompter = &m_login;
        m_scope = std::make_unique<core::SessionScope>(m_session);
        m_registryOverride = std::make_unique<core::RegistryOverride>(m_registry);
        m_errorsOverride = std::make_unique<core::ErrorPresenterOverride>(m_errors);
        core::RegPakietKeyCreate();
        core::RegPakietKeyOpen();
        core::programSettings().FolderRoboczy = QDir(folder).filePath(QStringLiteral("robocze"));
        QDir().mkpath(core::programSettings().FolderRoboczy);
        core::RegBaseKeySave(QStringLiteral("firma"), path);
        m_path = path;
    }
    ~Desk()
    {
        m_program.reset();
        m_errorsOverride.reset();
        m_registryOverride.reset();
        m_scope.reset();
    }

    settings::Registry &registry() { return m_registry; }

    bool start()
    {
        m_program = std::make_unique<app::Program>(m_session);
        window().Load();
        window().show();
        QApplication::setActiveWindow(&window());
        if (!app::OpenStartDatabase(window()))
            return false;
        // Every month: the empty entry at the top of the month chooser.
        QComboBox *months = window().combo(QStringLiteral("cmbOkres"));
        if (months) {
            months->setCurrentIndex(0);
            Q_EMIT months->activated(0);
        }
        return true;
    }

    shell::mdiMenu &window() { return m_program->window(); }
    ui::ScriptedDialogs &dialogs() { return m_dialogs; }
    int errors() const { return m_errors.count; }

    lists::ListWindow *list() { return dynamic_cast<lists::ListWindow *>(window().windows().find(QStringLiteral("karZADOK"))); }

    bool openList()
    {
        if (!pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))) || !list())
            return false;
        list()->grid()->setFocus();
        settle(*list());
        return true;
    }

    void closeList()
    {
        if (lists::ListWindow *w = list()) {
            QWidget *frame = w->parentWidget();
            while (frame && !qobject_cast<QMdiSubWindow *>(frame))
                frame = frame->parentWidget();
            (frame ? frame : w)->close();
            QCoreApplication::processEvents();
        }
    }

    // The list counted, its order kept and the window painted.
    static void settle(lists::ListWindow &w)
    {
        w.grid()->viewport()->repaint();
        waitFor([&w] {
            return !w.model()->countPending() && !w.model()->orderPending() && !w.model()->countRunning();
        });
        w.grid()->viewport()->repaint();
    }

    // The text typed into the field of the list's filter bar of that name (a text box or an
    // editable combo) in place of what it held, Enter, and the list settled.
    bool filterBy(const QString &name, const QString &text)
    {
        QWidget *field = list()->findChild<QWidget *>(name);
        QLineEdit *box = qobject_cast<QLineEdit *>(field);
        if (auto *combo = qobject_cast<QComboBox *>(field); combo && !box)
            box = combo->lineEdit();
        if (!box)
            return false;
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        list()->grid()->setFocus();
        settle(*list());
        return true;
    }

    // A key in the list's grid, the screen painted after it.
    void gridKey(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(list()->grid(), Qt::Key(key));
            list()->grid()->viewport()->repaint();
            QCoreApplication::processEvents();
        }
    }

    // A click on the header of the column of that caption.
    bool clickHeader(const QString &caption)
    {
        QTableView *grid = list()->grid();
        QAbstractItemModel *model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != caption || grid->isColumnHidden(c))
                continue;
            QHeaderView *header = grid->horizontalHeader();
            grid->scrollTo(model->index(qMax(0, grid->currentIndex().row()), c));
            const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            grid->viewport()->repaint();
            return true;
        }
        return false;
    }

private:
    QString m_path;
    core::Session m_session;
    std::unique_ptr<core::SessionScope> m_scope;
    settings::Registry m_registry;
    std::unique_ptr<core::RegistryOverride> m_registryOverride;
    ui::ScriptedDialogs m_dialogs;
    PrintedErrors m_errors;
    std::unique_ptr<core::ErrorPresenterOverride> m_errorsOverride;
    Login m_login;
    std::unique_ptr<app::Program> m_program;
};

// Points the program's folders at `folder`, before anything reads them.
void ownFolders(const QString &folder)
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString sub = QDir(folder).filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(sub);
        qputenv(name, sub.toLocal8Bit());
    }
}

// How long a part may take while the other desk saves: then its saves are paused until it ends.
constexpr int kPartLimitS = 90;

class Parts {
public:
    explicit Parts(bench::OtherDesk &other) : m_other(other) {}

    // Runs `work` as a part of that name, then lets the window idle for a moment.
    bool timed(const QByteArray &name, const std::function<bool()> &work)
    {
        bench::Part p{name, bench::steadyUs(), 0};
        bool ok = false;
        bool paused = false;
        {
            bench::PauseAfter limit(&m_other, kPartLimitS);
            ok = work();
            p.toUs = bench::steadyUs();
            paused = limit.paused();
        }
        m_parts.push_back(p);
        // As it ends, for a run stopped before its figures are printed.
        std::fprintf(stderr, "ended: %s (%.1f s)\n", name.constData(), double(p.toUs - p.fromUs) / 1e6);
        m_notes.push_back(QByteArray::number(residentMb(), 'f', 0) + " MB resident after it"
                          + (paused ? QByteArray(", ended only once the other desk's saves were paused after ")
                                          + QByteArray::number(kPartLimitS) + " s"
                                    : QByteArray()));
        if (!ok)
            std::printf("%s: did not end as expected\n", name.constData());
        bench::idleFor(300);
        return ok;
    }

    void print(const std::vector<bench::Save> &saves) const
    {
        for (size_t i = 0; i < m_parts.size(); ++i) {
            bench::printParts({m_parts[i]}, saves, 52);
            std::printf("        %s\n", m_notes[i].constData());
        }
    }

private:
    bench::OtherDesk &m_other;
    std::vector<bench::Part> m_parts;
    std::vector<QByteArray> m_notes;
};

int session(const char *program, const QString &path, const QString &folder)
{
    Desk desk(folder, path);
    if (!desk.start()) {
        std::printf("the database did not open\n");
        return 1;
    }
    bench::OtherDesk other;
    if (!other.start(program, {QStringLiteral("--saver"), path, QString::number(kSaverRegister), QStringLiteral("20")}))
        return 1;
    bench::idleFor(500);
    Parts parts(other);
    parts.timed("nothing (the saves alone, 3 s)", [] {
        bench::idleFor(3000);
        return true;
    });
    bool ok = parts.timed("\"Dokumenty zakupu\" opened, until counted", [&] { return desk.openList(); });
    if (!ok) {
        other.stop();
        return 1;
    }
    std::printf("listed: %lld documents\n", static_cast<long long>(desk.list()->model()->totalCount()));
    if (partWanted("page"))
        parts.timed("20 Page Downs", [&] {
            desk.gridKey(Qt::Key_PageDown, 20);
            Desk::settle(*desk.list());
            return true;
        });
    if (partWanted("sort"))
        parts.timed("a click on \"Nazwa kontrahenta\", 5 Page Downs", [&] {
            desk.list()->grid()->setCurrentIndex(desk.list()->model()->index(0, 1));
            const bool clicked = desk.clickHeader(QStringLiteral("Nazwa kontrahenta"));
            desk.gridKey(Qt::Key_PageDown, 5);
            Desk::settle(*desk.list());
            return clicked;
        });
    if (partWanted("filter"))
        parts.timed("\"Dotyczy\" = \"Zakup 1\", Enter, 5 Page Downs", [&] {
            if (!desk.filterBy(QStringLiteral("txtDotyczy"), QStringLiteral("Zakup 1")))
                return false;
            desk.gridKey(Qt::Key_PageDown, 5);
            Desk::settle(*desk.list());
            return true;
        });
    if (partWanted("search"))
        parts.timed("\"Znajdź\" \"Hurtownia 129\" from the top", [&] {
            desk.list()->grid()->setCurrentIndex(desk.list()->model()->index(0, 1));
            desk.list()->grid()->clearSelection();
            if (!pressShortcut(desk.window(), QKeySequence(QStringLiteral("Ctrl+Z"))))
                return false;
            auto *find = shownWindow<lists::dlgZnajdz>();
            if (!find)
                return false;
            QTest::keyClicks(find->txtSzukaj, QStringLiteral("Hurtownia 129"));
            QTest::mouseClick(find->cmdSzukaj, Qt::LeftButton);
            waitFor([find] { return !find->running(); });
            const bool found =
                desk.list()->model()->value(desk.list()->currentRow(), registers::ZakNazkon).toString() == QStringLiteral("Hurtownia 129");
            find->cmdAnuluj->click();
            return found;
        });
    if (partWanted("filter"))
        parts.timed("the filter cleared (\"Dotyczy\" emptied, Enter)", [&] {
            return desk.filterBy(QStringLiteral("txtDotyczy"), QString());
        });
    reports::rapPrint *print = nullptr;
    const bool printing = partWanted("print") || partWanted("preview") || partWanted("export");
    if (printing)
        parts.timed("\"Drukuj...\" (Ctrl+P) opened", [&] {
            desk.list()->grid()->setFocus();
            if (!pressShortcut(desk.window(), QKeySequence(QStringLiteral("Ctrl+P"))))
                return false;
            print = shownWindow<reports::rapPrint>();
            if (print) {
                print->repaint();
                QCoreApplication::processEvents();
            }
            return print != nullptr;
        });
    if (print && partWanted("preview")) {
        print->lstSzablon->setValue(QStringLiteral("rapZADOK7"));
        int pages = 0;
        parts.timed("its report previewed to the last page", [&] {
            bool last = false;
            whenModal<reports::rapView>([&](reports::rapView &view) {
                waitFor([&view] { return view.CRView->pageCount() > 0 || !view.CRView->lastError().isEmpty(); });
                QTest::keyClick(view.CRView, Qt::Key_End, Qt::ControlModifier);
                waitFor([&view] {
                    return (view.CRView->pageCountKnown() && view.CRView->GetCurrentPageNumber() == view.CRView->pageCount())
                           || !view.CRView->lastError().isEmpty();
                });
                if (!view.CRView->pageCountKnown() || view.CRView->GetCurrentPageNumber() != view.CRView->pageCount())
                    QTest::keyClick(view.CRView, Qt::Key_End, Qt::ControlModifier);
                view.CRView->repaint();
                pages = view.CRView->pageCount();
                last = view.CRView->GetCurrentPageNumber() == pages;
                view.reject();
            });
            QTest::mouseClick(print->cmdPodglad, Qt::LeftButton);
            return last;
        });
        std::printf("preview: %d pages\n", pages);
    }
    if (print && partWanted("export")) {
        for (const reports::ExportFormat &format : reports::exportFormats()) {
            const QString file = QDir(folder).filePath(QStringLiteral("eksport-%1").arg(format.code));
            parts.timed("exported: " + format.entry.toUtf8(), [&] {
                bool done = false;
                whenModal<reports::rapExport>([&](reports::rapExport &window) {
                    window.cmbFormat->setValue(format.code);
                    window.cbMail->setChecked(false);
                    window.txtPlik->setText(file);
                    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
                    done = true;
                });
                QTest::mouseClick(print->cmdExport, Qt::LeftButton);
                return done;
            });
        }
    }
    if (print)
        print->cmdAnuluj->click();
    QCoreApplication::processEvents();

    if (partWanted("picker")) {
        struct Receiver : QWidget, shell::PickerReceiver {
        } receiver;
        QWidget *picker = desk.window().windows().create(QStringLiteral("dajZADOK"), &desk.window());
        auto *asked = dynamic_cast<shell::Picker *>(picker);
        auto *pickerList = dynamic_cast<lists::ListWindow *>(picker);
        if (asked && pickerList) {
            picker->setAttribute(Qt::WA_DeleteOnClose, false);
            asked->setParentWindow(&receiver);
            picker->show();
            Desk::settle(*pickerList);
            picker->hide();
            db::Database writer;
            writer.open(path);
            parts.timed("the picker asked again after a write, 10 times", [&] {
                for (int i = 0; i < 10; ++i) {
                    writer.execute(QStringLiteral("UPDATE zadok SET Uwagi = IFNULL(Uwagi, '') || '1' WHERE rowid = ?"), {1 + i});
                    asked->setParentWindow(&receiver);
                    picker->show();
                    Desk::settle(*pickerList);
                    picker->hide();
                    bench::idleFor(300);
                }
                return true;
            });
            picker->close();
        } else {
            std::printf("no picker \"dajZADOK\"\n");
        }
    }

    const std::vector<bench::Save> saves = other.stop();
    std::printf("the other desk saves a purchase document every 20 ms:\n");
    parts.print(saves);
    if (!desk.dialogs().messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(desk.dialogs().messages().join(QStringLiteral(" | "))));
    desk.closeList();
    return desk.errors() == 0 ? 0 : 1;
}

int sorted(const char *program, const QString &path, const QString &folder)
{
    Desk desk(folder, path);
    if (!desk.start()) {
        std::printf("the database did not open\n");
        return 1;
    }
    constexpr int kRuns = 5;
    std::printf("the list opened, a click on \"Nazwa kontrahenta\", then five Page Downs; %d runs, each on the list opened "
                "anew:\n",
                kRuns);
    QList<int> paces = {0, 1000, 20};
    if (qEnvironmentVariableIsSet("KV_BENCH_EVERY")) {
        paces.clear();
        for (const QByteArray &ms : qgetenv("KV_BENCH_EVERY").split(','))
            paces << ms.toInt();
    }
    for (const int every : std::as_const(paces)) {
        bench::OtherDesk other;
        if (every > 0 && !other.start(program, {QStringLiteral("--saver"), path, QString::number(kSaverRegister), QString::number(every)}))
            return 1;
        std::vector<bench::Part> runs;
        std::vector<double> ms;
        bool afterSaves = false;
        if (every > 0) {
            // The saves alone, for the disk's own pace.
            bench::idleFor(500);
            runs.push_back({"alone (3 s)", bench::steadyUs(), 0});
            bench::idleFor(3000);
            runs.back().toUs = bench::steadyUs();
        }
        for (int run = 0; run < kRuns && !afterSaves; ++run) {
            bench::idleFor(500);
            if (!desk.openList())
                return 1;
            // The saves that waited for the list's opening end before the click.
            bench::idleFor(1500);
            desk.list()->grid()->setCurrentIndex(desk.list()->model()->index(0, 1));
            bench::Part p{QByteArray("run ") + QByteArray::number(run + 1), bench::steadyUs(), 0};
            {
                bench::PauseAfter limit(every > 0 ? &other : nullptr, kPartLimitS);
                desk.clickHeader(QStringLiteral("Nazwa kontrahenta"));
                desk.gridKey(Qt::Key_PageDown, 5);
                p.toUs = bench::steadyUs();
                afterSaves = limit.paused();
            }
            runs.push_back(p);
            ms.push_back(double(p.toUs - p.fromUs) / 1e3);
            desk.closeList();
        }
        std::vector<bench::Save> saves;
        if (every > 0)
            saves = other.stop();
        std::printf("  %s: the click and five Page Downs %.0f ms (median), %.0f ms at most%s\n",
                    every == 0 ? "no other desk" : qPrintable(QStringLiteral("a save every %1 ms").arg(every)),
                    bench::medianOf(ms), *std::max_element(ms.begin(), ms.end()),
                    afterSaves ? "; ended only once the other desk's saves were paused after 90 s (no further run)" : "");
        bench::printParts(runs, saves, 12);
    }
    return desk.errors() == 0 ? 0 : 1;
}

// Qt's warnings, but for the offscreen platform's word on every dialog it shows.
void quietOffscreen(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && !message.contains(QStringLiteral("propagateSizeHints")) && !message.contains(QStringLiteral("does not support raise")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietOffscreen);
    if (argc > 4 && std::strcmp(argv[1], "--saver") == 0) {
        QCoreApplication app(argc, argv);
        return bench::otherDeskSaves(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool sortedOnly = argc > 1 && std::strcmp(argv[1], "--sorted") == 0;
    const bool makeOnly = argc > 1 && std::strcmp(argv[1], "--make") == 0;
    const int first = sortedOnly || makeOnly ? 2 : 1;
    const int rows = argc > first ? std::atoi(argv[first]) : 100000;
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/kvsession-XXXXXX"));
    ownFolders(temp.path());
    QApplication app(argc, argv);
    const QString path = argc > first + 1 ? QFileInfo(QString::fromLocal8Bit(argv[first + 1])).absoluteFilePath()
                                          : temp.filePath(QStringLiteral("firma.kvb"));
    if (!QFileInfo::exists(path)) {
        QElapsedTimer made;
        made.start();
        settings::Registry registry(temp.filePath(QStringLiteral("wizard.json")));
        makeDatabase(path, rows, registry);
        std::printf("made %s in %.1f s\n", qPrintable(path), double(made.nsecsElapsed()) / 1e9);
    }
    if (makeOnly)
        return 0;
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        bench::toCurrentStructure(d);
        std::printf("one purchase register of %d documents\n",
                    d.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = ?"), {kListRegister}).toInt());
    }
    return sortedOnly ? sorted(argv[0], path, temp.path()) : session(argv[0], path, temp.path());
}
