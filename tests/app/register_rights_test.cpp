// The three register lists for a user who may only view a register: the keys and the double
// click open the document for reading, and nothing in the editor they open changes the document.
// Rights an administrator changes in a program of his own while the user works: the saves and
// deletes they refuse say so, and a refresh (F5) applies them and the registers made meanwhile.
#include "core/base_db.h"
#include "core/db_users.h"
#include "core/program_info.h"
#include "core/rights.h"
#include "dictionaries/dictionary_window.h"
#include "lists/view_lock.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/other/dokkvupo.h"
#include "registers/purchase/dokzadok.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/karkvter.h"
#include "shell/area_buttons.h"
#include "shell/editors.h"

#include "program_fixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>

namespace kv::app {
namespace {

using namespace kv::test;

// One register kind: its list and editor, its register table and its documents' table.
struct Kind {
    const char *name;
    const char *listKeys;
    const char *list;
    const char *editor;
    const char *registerTable;
    const char *documents;
    const char *registerColumn;
    // Runs the editor's own save; true when it says it saved.
    std::function<bool(QWidget &editor)> save;
    // Closing the editor with unsaved changes asks whether to save them.
    bool asksOnClose;
};

const Kind kKinds[] = {
    {"correspondence", "Ctrl+L", "karKVKOR", "dokKVKOR", "swrko", "kvkor", "Indrko",
     [](QWidget &w) { return dynamic_cast<registers::dokKVKOR &>(w).ZapiszDokument(); }, true},
    {"purchase", "Ctrl+D", "karZADOK", "dokZADOK", "swrza", "zadok", "Indrza",
     [](QWidget &w) { return dynamic_cast<registers::dokZADOK &>(w).ZapiszDokument(); }, true},
    {"other documents", "Ctrl+I", "karKVUPO", "dokKVUPO", "swrup", "kvupo", "Indrup",
     [](QWidget &w) { return dynamic_cast<registers::dokKVUPO &>(w).ZapiszDokument(); }, false},
};

// Types a few letters into the editor's remarks (the page "Uwagi" or "Notatki"), or else into its
// first box that takes text, as keys would.
void typeRemarks(QWidget &editor)
{
    QWidget *box = nullptr;
    for (QTabWidget *tabs : editor.findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count() && !box; ++i) {
            const QString caption = tabs->tabText(i).remove(u'&');
            if (!caption.contains(QStringLiteral("Uwagi")) && !caption.contains(QStringLiteral("Notatki")))
                continue;
            QWidget *page = tabs->widget(i);
            box = qobject_cast<QPlainTextEdit *>(page) ? page : page->findChild<QPlainTextEdit *>();
        }
    }
    for (QPlainTextEdit *text : editor.findChildren<QPlainTextEdit *>()) {
        if (!box && text->isEnabled() && !text->isReadOnly())
            box = text;
    }
    ASSERT_NE(box, nullptr);
    box->setFocus();
    for (const QChar letter : QStringLiteral("pilne")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(box, &press);
    }
}

// Ctrl+Enter in the editor, taken by its shortcut or by its own key handling.
void pressCtrlEnter(QWidget &editor)
{
    for (QShortcut *shortcut : editor.findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Return)) {
            Q_EMIT shortcut->activated();
            return;
        }
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendEvent(&editor, &press);
}

QPushButton *saveButton(QWidget &editor)
{
    for (QPushButton *b : editor.findChildren<QPushButton *>()) {
        if (b->text() == u"&Zapisz")
            return b;
    }
    return nullptr;
}

// The captions of the enabled "Nowy", "Popraw" and "Usuń" buttons of a list window or the calendar.
QString enabledRecordButtons(QWidget &window)
{
    QStringList on;
    for (const char16_t *caption : {shell::kAreaButtonNew, shell::kAreaButtonEdit, shell::kAreaButtonDelete}) {
        for (QPushButton *b : window.findChildren<QPushButton *>()) {
            if (b->text() == QString::fromUtf16(caption) && b->isEnabled())
                on << b->text().remove(u'&');
        }
    }
    return on.join(u' ');
}

// The controls of an editor through which a user could still change its document: inputs that
// take typing or clicks, and lists whose items can be edited or that offer the attachment pop-up.
// Closing and opening an attachment change nothing and are left out.
QStringList changeable(QWidget &editor)
{
    QStringList found;
    const auto inside = [&editor](QWidget *w, auto isContainer) {
        for (QWidget *p = w->parentWidget(); p && p != &editor; p = p->parentWidget()) {
            if (isContainer(p))
                return true;
        }
        return false;
    };
    const auto container = [](QWidget *p) {
        return qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QAbstractItemView *>(p) ||
               qobject_cast<QTabBar *>(p) || qobject_cast<QTextEdit *>(p) || qobject_cast<QPlainTextEdit *>(p);
    };
    for (QWidget *w : editor.findChildren<QWidget *>()) {
        if (!w->isEnabled() || inside(w, container) || w->isWindow())
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly())
            found << name;
        else if (auto *text = qobject_cast<QTextEdit *>(w); text && !text->isReadOnly())
            found << name;
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w); plain && !plain->isReadOnly())
            found << name;
        else if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
            found << name;
        else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const QString caption = button->text();
            if (caption != u"Z&amknij" && caption != u"Otwórz" && button->toolTip() != u"Podgląd")
                found << name + u' ' + caption;
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            if (view->editTriggers() != QAbstractItemView::NoEditTriggers || view->contextMenuPolicy() != Qt::NoContextMenu)
                found << name;
        }
    }
    return found;
}

// The inputs of an editor that look like inputs: the background or the text colour of an input
// that takes typing. The content of an other document is a read-only page in every mode.
QStringList lookingEditable(QWidget &editor)
{
    QStringList found;
    for (QWidget *w : editor.findChildren<QWidget *>()) {
        if (w->objectName() == u"txtTresc" && editor.objectName() == u"dokKVUPO")
            continue;
        const bool input = qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                           qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
        QWidget *owner = w->parentWidget();
        if (!input || (owner && (qobject_cast<QComboBox *>(owner) || qobject_cast<QAbstractSpinBox *>(owner))))
            continue;
        const QPalette standard = QApplication::palette(w);
        if (w->palette().color(QPalette::Base) == standard.color(QPalette::Base) ||
            w->palette().color(QPalette::Text) == standard.color(QPalette::Text))
            found << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return found;
}

class RegisterRightsTest : public ProgramTest {
protected:
    RegisterRightsTest()
    {
        // One register of each kind holding one document of today with one attached file, and
        // two users of limited rights.
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        ids = createDocumentRegisters(d, dialogs);
        const QDate today = QDate::currentDate();
        d.execute(QStringLiteral("INSERT INTO swkon (Nazwa, Indoso, Datazap, Indgko) VALUES ('Hurtownia', 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                  {QDateTime::currentDateTime()});
        const db::Params when{today, today.year(), today.month()};
        d.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indoso, wskzam, Indkom, Datazap) "
                                 "VALUES (?, '1', ?, ?, ?, 'Pismo', 'AD', 0, (SELECT MIN(Indkom) FROM swkom), ?)"),
                  db::Params{ids[0]} + when + db::Params{QDateTime::currentDateTime()});
        d.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Dotyczy, Inddok, Numdok, Datawyst, Indoso, Wskzam, Indkon, Indwal) "
                                 "VALUES (?, '1', ?, ?, ?, 'Faktura', 'RA', 'R 1', ?, 'AD', 0, (SELECT MAX(Indkon) FROM swkon), 'PLN')"),
                  db::Params{ids[1]} + when + db::Params{today});
        d.execute(QStringLiteral("INSERT INTO swszu (Nazwa) VALUES ('Umowa')"));
        d.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Dotyczy, Indoso, wskzam, Indszu) "
                                 "VALUES (?, '1', ?, ?, ?, 'Umowa', 'AD', 0, (SELECT MAX(Indszu) FROM swszu))"),
                  db::Params{ids[2]} + when);
        const char *tables[] = {"KVKOR", "ZADOK", "KVUPO"};
        for (int i = 0; i < 3; ++i)
            d.execute(QStringLiteral("INSERT INTO dblnk (tablica, rejestr, Numer, Pozycja, nazwa, plik) VALUES (?, ?, '1', 0, 'Skan', ?)"),
                      {QString::fromLatin1(tables[i]), ids[i], dir.file(QStringLiteral("skan.pdf"))});
        // JK may only view; OW saves only his own documents.
        for (const auto &[symbol, level] : {std::pair{"JK", "P"}, std::pair{"OW", "E+W"}}) {
            core::DbUser user;
            user.Indoso = QString::fromLatin1(symbol);
            user.Nazwisko = QStringLiteral("Nowak");
            EXPECT_EQ(core::saveDbUser(d, user, true), core::UserChange::Done);
            core::WpiszUzytProg(d, user.Indoso, QStringLiteral("KV"));
            core::ZapiszUpraw(d, user.Indoso, QStringLiteral("KV"), QString::fromLatin1(level));
        }
        core::BaseParSave(d, QStringLiteral("USEREDOW"), QStringLiteral("1"));
        dialogs.onShown([this](const ui::ScriptedDialogs::Shown &shown) { noteRefusal(shown); });
    }

    // The titles the refusals by the rights were shown with, the program's title for an empty one.
    void noteRefusal(const ui::ScriptedDialogs::Shown &shown)
    {
        if (shown.text.startsWith(u"Twoje uprawnienia do tego rejestru pozwalają tylko na przeglądanie danych."))
            refusalTitles << (shown.title.isEmpty() ? core::programTitle() : shown.title);
    }
    QString distinctRefusalTitles() const
    {
        QStringList titles = refusalTitles;
        titles.removeDuplicates();
        return titles.join(u'|');
    }

    void startAs(const QString &user)
    {
        login.users << user;
        window().Load();
        window().show();
        ASSERT_TRUE(OpenStartDatabase(window()));
        ASSERT_EQ(session.user.Indoso, user);
    }

    // Every column of the kind's document, for comparing before and after.
    QString documentRow(const Kind &k)
    {
        QStringList values;
        db::Recordset rs = database().openRecordset(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(k.documents));
        for (; !rs.eof(); rs.moveNext())
            for (int i = 0; i < rs.fieldCount(); ++i)
                values << rs.field(i).toString();
        return values.join(u'|');
    }

    // Every document of the three kinds.
    QString documents()
    {
        QStringList rows;
        for (const Kind &k : kKinds)
            rows << documentRow(k);
        return rows.join(u'\n');
    }

    // The administrator's work in a program of his own on the same file.
    void administrator(const QStringList &work)
    {
        QProcess admin;
        admin.start(QStringLiteral(KV_RIGHTS_ADMIN), QStringList{path} + work);
        ASSERT_TRUE(admin.waitForFinished(120000)) << work.join(u' ').toStdString();
        ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    }

    // The record entries of the list pop-up that a right click on the list's first row enables.
    QString offeredRecordCommands(QWidget *list)
    {
        QStringList offered;
        window().setPopupExec([&offered](QMenu *menu, const QPoint &) {
            for (const QAction *a : menu->actions()) {
                if (a->isVisible() && a->isEnabled()
                    && QStringList{QStringLiteral("mnuRSNowy"), QStringLiteral("mnuRSPopraw"),
                                   QStringLiteral("mnuRSUsun")}
                           .contains(a->objectName()))
                    offered << a->objectName().mid(5);
            }
        });
        auto *grid = list->findChild<QAbstractItemView *>();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        const QPoint row = grid->visualRect(grid->currentIndex()).center();
        QMouseEvent release(QEvent::MouseButtonRelease, row, grid->viewport()->mapToGlobal(row), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &release);
        window().setPopupExec({});
        return offered.join(u' ');
    }

    std::array<qint32, 3> ids{};
    QStringList refusalTitles;
};

// In a register the user may only view, F4, Enter and the double click open the document in an
// editor locked for viewing: its caption says so, nothing in it takes input or looks as if it
// did, the save and the attachment commands change nothing (the save saying why), and it closes
// without a question. Once the register may be edited, the next opening gives an editor that
// takes input again.
TEST_F(RegisterRightsTest, AViewOnlyRegisterOpensItsDocumentsLockedForViewing)
{
    startAs(QStringLiteral("JK"));
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QString::fromLatin1(k.listKeys))));
        QWidget *list = window().windows().find(QString::fromLatin1(k.list));
        ASSERT_NE(list, nullptr);
        auto *grid = list->findChild<QAbstractItemView *>();
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->model()->rowCount(), 0);
        const QString stored = documentRow(k);

        const std::function<void()> opens[] = {
            [&] { pressKey(list, Qt::Key_F4); },
            [&] { pressKey(list, Qt::Key_Return); },
            [&] { Q_EMIT grid->doubleClicked(grid->currentIndex()); },
        };
        for (const auto &open : opens) {
            open();
            QWidget *editor = window().windows().find(QString::fromLatin1(k.editor));
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(lists::lockedForViewing(*editor));
            EXPECT_EQ(changeable(*editor).join(u", ").toStdString(), "");
            EXPECT_EQ(lookingEditable(*editor).join(u", ").toStdString(), "");
            EXPECT_TRUE(editor->windowTitle().contains(QStringLiteral("[Podgląd]"))) << editor->windowTitle().toStdString();

            auto *documentEditor = dynamic_cast<shell::DocumentEditor *>(editor);
            ASSERT_NE(documentEditor, nullptr);
            auto *files = editor->findChild<QTreeWidget *>();
            ASSERT_NE(files, nullptr);
            ASSERT_EQ(files->topLevelItemCount(), 1);
            files->setCurrentItem(files->topLevelItem(0));
            const qsizetype shown = dialogs.shown().size();
            documentEditor->ZrodloNowy();
            documentEditor->ZrodloPlik();
            documentEditor->ZrodloUsun();
            documentEditor->renameAttachment();
            EXPECT_EQ(files->topLevelItemCount(), 1);
            EXPECT_EQ(files->findChild<QLineEdit *>(), nullptr);  // no name being edited
            EXPECT_FALSE(k.save(*editor));
            editor->close();
            // The attachment commands and the closing say nothing; the save says why it saved nothing.
            EXPECT_EQ(dialogs.messages().mid(shown).join(u'|').toStdString(),
                      core::viewOnlySaveMessage().toStdString());
            EXPECT_EQ(documentRow(k), stored);
        }

        // The register may be edited now: a fresh editor that takes input.
        const qint32 id = database().scalar(QStringLiteral("SELECT ") + QString::fromLatin1(k.registerColumn) + QStringLiteral(" FROM ") +
                                            QString::fromLatin1(k.registerTable)).toInt();
        core::BaseParSave(database(), QStringLiteral("UPRJK") + QString::fromLatin1(k.registerTable), QString::number(id) + QStringLiteral("e,"));
        pressKey(list, Qt::Key_F4);
        QWidget *editor = window().windows().find(QString::fromLatin1(k.editor));
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(lists::lockedForViewing(*editor));
        EXPECT_FALSE(changeable(*editor).isEmpty());
        editor->close();
        core::BaseParSave(database(), QStringLiteral("UPRJK") + QString::fromLatin1(k.registerTable), QString());
    }
}

// A user who may only view and a user who saves only his own documents try every key and pop-up
// command of the three lists on another user's document, every question answered as Enter
// would: no document changes, the pop-up offers only what the user may do, and the only editors
// that open are the locked one for viewing or, for the second user, ones he may save his own
// documents from. The three lists behave alike.
TEST_F(RegisterRightsTest, RestrictedUsersTryEveryCommandOfTheThreeLists)
{
    struct User {
        const char *symbol;
        // The enabled pop-up entries, and what each command opened ("-" nothing, "view" a locked
        // editor, "edit" an editor that takes input).
        const char *popup;
        const char *opened;
    };
    const User users[] = {
        {"JK", "", "Insert - | Delete - | Return view | mnuRSNowy - | mnuRSDuplikuj - | mnuRSPopraw view | mnuRSUsun -"},
        {"OW", "Koipiuj Nowy Duplikuj Popraw Usun Drukuj",
         "Insert edit | Delete - | Return edit | mnuRSNowy edit | mnuRSDuplikuj edit | mnuRSPopraw edit | mnuRSUsun -"},
    };
    // Every question gets what Enter gives.
    dialogs.onUnanswered({});
    QString stored;
    for (const User &u : users) {
        SCOPED_TRACE(u.symbol);
        if (stored.isEmpty()) {
            startAs(QString::fromLatin1(u.symbol));
            stored = documents();
        } else {
            login.users << QString::fromLatin1(u.symbol);
            ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+U"))));
            ASSERT_EQ(session.user.Indoso, QString::fromLatin1(u.symbol));
        }
        QStringList offered;
        window().setPopupExec([&offered](QMenu *menu, const QPoint &) {
            offered.clear();
            // The entries that make, change, move or print documents.
            const QStringList records{QStringLiteral("mnuRSPrzenies"), QStringLiteral("mnuRSKoipiuj"), QStringLiteral("mnuRSNowy"),
                                      QStringLiteral("mnuRSDuplikuj"), QStringLiteral("mnuRSPopraw"), QStringLiteral("mnuRSUsun"),
                                      QStringLiteral("mnuRSDrukuj")};
            for (const QAction *a : menu->actions()) {
                if (a->isVisible() && a->isEnabled() && records.contains(a->objectName()))
                    offered << a->objectName().mid(5);
            }
        });
        for (const Kind &k : kKinds) {
            SCOPED_TRACE(k.name);
            ASSERT_TRUE(pressShortcut(window(), QKeySequence(QString::fromLatin1(k.listKeys))));
            QWidget *list = window().windows().find(QString::fromLatin1(k.list));
            ASSERT_NE(list, nullptr);
            auto *grid = list->findChild<QAbstractItemView *>();
            ASSERT_NE(grid, nullptr);
            grid->setCurrentIndex(grid->model()->index(0, 1));
            const QPoint row = grid->visualRect(grid->currentIndex()).center();
            QMouseEvent release(QEvent::MouseButtonRelease, row, grid->viewport()->mapToGlobal(row), Qt::RightButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &release);
            EXPECT_EQ(offered.join(u' ').toStdString(), u.popup);

            QStringList opened;
            const auto tried = [&](const QString &command) {
                QWidget *editor = window().windows().find(QString::fromLatin1(k.editor));
                opened << command + u' ' +
                              (!editor                            ? QStringLiteral("-")
                               : lists::lockedForViewing(*editor) ? QStringLiteral("view")
                                                                  : QStringLiteral("edit"));
                delete editor;  // gone without a question, whatever it holds
                EXPECT_EQ(documents().toStdString(), stored.toStdString()) << command.toStdString();
                window().activateChild(list);
                grid->setFocus();
            };
            for (const auto &[key, name] : {std::pair{Qt::Key_Insert, "Insert"}, std::pair{Qt::Key_Delete, "Delete"},
                                            std::pair{Qt::Key_Return, "Return"}}) {
                pressKey(list, key);
                tried(QString::fromLatin1(name));
            }
            for (const char *command : {"mnuRSNowy", "mnuRSDuplikuj", "mnuRSPopraw", "mnuRSUsun"}) {
                window().runCommand(QString::fromLatin1(command));
                tried(QString::fromLatin1(command));
            }
            EXPECT_EQ(opened.join(QStringLiteral(" | ")).toStdString(), u.opened);
        }
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// A register the user could edit is set to "Podgląd" for him by the administrator while his
// editor is open with changes: "Zapisz", Ctrl+Enter and the save on closing each say that his
// rights allow viewing only and that nothing was saved, and the editor stays open with what he
// typed; the list's Delete says nothing was deleted. F5 then applies the rights to the list's
// commands, both ways.
TEST_F(RegisterRightsTest, ARegisterSetToViewingMeanwhileRefusesSavesAndDeletesAndSaysSo)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(
            administrator({QStringLiteral("access"), QStringLiteral("JK"), QString::fromLatin1(kKinds[i].registerTable),
                           QString::number(ids[i]), QStringLiteral("e")}));
    startAs(QStringLiteral("JK"));
    for (int i = 0; i < 3; ++i) {
        const Kind &k = kKinds[i];
        SCOPED_TRACE(k.name);
        const QStringList access{QStringLiteral("access"), QStringLiteral("JK"), QString::fromLatin1(k.registerTable),
                                 QString::number(ids[i])};
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QString::fromLatin1(k.listKeys))));
        QWidget *list = window().windows().find(QString::fromLatin1(k.list));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(enabledRecordButtons(*list).toStdString(), "Nowy Popraw Usuń");
        pressKey(list, Qt::Key_F4);
        QWidget *editor = window().windows().find(QString::fromLatin1(k.editor));
        ASSERT_NE(editor, nullptr);
        ASSERT_FALSE(lists::lockedForViewing(*editor));
        ASSERT_NO_FATAL_FAILURE(typeRemarks(*editor));
        ASSERT_NO_FATAL_FAILURE(administrator(access + QStringList{QStringLiteral("p")}));

        const QString stored = documentRow(k);
        dialogs.clear();
        QPushButton *save = saveButton(*editor);
        ASSERT_NE(save, nullptr);
        save->click();
        pressCtrlEnter(*editor);
        QStringList told{core::viewOnlySaveMessage(), core::viewOnlySaveMessage()};
        if (k.asksOnClose) {
            dialogs.queue(ui::Button::Yes);
            editor->close();
            ASSERT_GE(dialogs.shown().size(), 3);
            EXPECT_EQ(dialogs.shown().at(2).buttons, ui::Buttons::YesNoCancel);
            told << dialogs.shown().at(2).text << core::viewOnlySaveMessage();
        }
        EXPECT_EQ(dialogs.messages().join(u'|').toStdString(), told.join(u'|').toStdString());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(documentRow(k), stored);
        delete editor;

        dialogs.clear();
        window().activateChild(list);
        pressKey(list, Qt::Key_Delete);
        EXPECT_EQ(dialogs.messages().join(u'|').toStdString(), core::viewOnlyDeleteMessage().toStdString());
        EXPECT_EQ(documentRow(k), stored);

        pressKey(list, Qt::Key_F5);
        EXPECT_EQ(enabledRecordButtons(*list).toStdString(), "");
        EXPECT_EQ(offeredRecordCommands(list).toStdString(), "");
        ASSERT_NO_FATAL_FAILURE(administrator(access + QStringList{QStringLiteral("e")}));
        pressKey(list, Qt::Key_F5);
        EXPECT_EQ(enabledRecordButtons(*list).toStdString(), "Nowy Popraw Usuń");
        EXPECT_EQ(offeredRecordCommands(list).toStdString(), "Nowy Popraw Usun");
    }
    // Every refusal by the rights bears the program's title, a save's as a delete's.
    EXPECT_EQ(distinctRefusalTitles().toStdString(), core::programTitle().toStdString());
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The administrator sets the user's rights level to "P" (view only) while a note, a contractor
// and a dictionary entry are being edited: each save, also the one on closing, says that nothing
// was saved and keeps the editor open, where the rights read at the login would have saved; F5
// switches off "Nowy", "Popraw" and "Usuń" of the card list, the calendar and the contractor list.
TEST_F(RegisterRightsTest, AViewOnlyLevelSetMeanwhileRefusesTheSavesOfNotesContractorsAndDictionaries)
{
    ASSERT_NO_FATAL_FAILURE(
        administrator({QStringLiteral("register"), QStringLiteral("swrte"), QStringLiteral("Biuro")}));
    startAs(QStringLiteral("OW"));
    window().action(QStringLiteral("mnuKarTerkar"))->trigger();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+T"))));
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+K"))));
    auto *cards = window().windows().findAs<scheduler::karKVTER>(QStringLiteral("karKVTER"));
    auto *calendar = window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"));
    QWidget *contractors = window().windows().find(QStringLiteral("karSWKON"));
    ASSERT_TRUE(cards && calendar && contractors);
    for (QWidget *list : {static_cast<QWidget *>(cards), static_cast<QWidget *>(calendar), contractors})
        EXPECT_EQ(enabledRecordButtons(*list).toStdString(), "Nowy Popraw Usuń") << list->objectName().toStdString();

    cards->cmdNowy->click();
    auto *note = window().windows().findAs<scheduler::dokKVTER>(QStringLiteral("dokKVTER"));
    ASSERT_NE(note, nullptr);
    note->txtTresc->setPlainText(QStringLiteral("Spotkanie"));
    window().activateChild(contractors);
    pressKey(contractors, Qt::Key_F4);
    QWidget *contractor = window().windows().find(QStringLiteral("dokSWKON"));
    ASSERT_NE(contractor, nullptr);
    ASSERT_TRUE(contractor->isVisible());
    ASSERT_NO_FATAL_FAILURE(typeRemarks(*contractor));

    window().runCommand(QStringLiteral("mnuSloKomorki"));
    auto *dictionary = window().windows().findAs<dictionaries::DictionaryWindow>(QStringLiteral("sloSWKOM"));
    ASSERT_NE(dictionary, nullptr);
    auto *name = qobject_cast<QLineEdit *>(dictionary->control(QStringLiteral("txtNazwa")));
    ASSERT_NE(name, nullptr);
    name->setText(name->text() + QStringLiteral(" 2"));
    Q_EMIT name->textEdited(name->text());

    ASSERT_NO_FATAL_FAILURE(administrator({QStringLiteral("level"), QStringLiteral("OW"), QStringLiteral("P")}));
    const QString stored = database().scalar(QStringLiteral("SELECT group_concat(nazwa) FROM swkom")).toString();
    struct Editor {
        QWidget *window;
        bool ctrlEnterSaves;
    };
    for (const Editor &e : {Editor{note, true}, Editor{contractor, true}, Editor{dictionary, false}}) {
        SCOPED_TRACE(e.window->objectName().toStdString());
        dialogs.clear();
        QStringList told{core::viewOnlySaveMessage()};
        saveButton(*e.window)->click();
        if (e.ctrlEnterSaves) {
            pressCtrlEnter(*e.window);
            told << core::viewOnlySaveMessage();
        }
        dialogs.queue(ui::Button::Yes);
        e.window->close();
        ASSERT_EQ(dialogs.shown().size(), told.size() + 2) << dialogs.messages().join(u'|').toStdString();
        EXPECT_EQ(dialogs.shown().at(told.size()).buttons, ui::Buttons::YesNoCancel);
        told << dialogs.shown().at(told.size()).text << core::viewOnlySaveMessage();
        EXPECT_EQ(dialogs.messages().join(u'|').toStdString(), told.join(u'|').toStdString());
        EXPECT_TRUE(e.window->isVisible());
    }
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM kvter")).toInt(), 0);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Uwagi IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT group_concat(nazwa) FROM swkom")).toString(), stored);
    delete note;
    delete contractor;
    delete dictionary;

    pressKey(cards, Qt::Key_F5);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(calendar->gridTERMI, &f5);
    pressKey(contractors, Qt::Key_F5);
    for (QWidget *list : {static_cast<QWidget *>(cards), static_cast<QWidget *>(calendar), contractors})
        EXPECT_EQ(enabledRecordButtons(*list).toStdString(), "") << list->objectName().toStdString();
    // Every refusal by the rights bears the program's title, a save's as a delete's.
    EXPECT_EQ(distinctRefusalTitles().toStdString(), core::programTitle().toStdString());
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The administrator takes the user's rights and gives them back while the user works: F5 applies
// them to "Nowy", "Popraw" and "Usuń" of the three register lists, the card list, the calendar and
// the contractor list wherever the focus stands in the window: on the button whose command was just
// refused, once the refusal's message box has closed, and on another button of the window.
TEST_F(RegisterRightsTest, F5AppliesTheRightsWhereverTheFocusStandsInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(
        administrator({QStringLiteral("register"), QStringLiteral("swrte"), QStringLiteral("Biuro")}));
    startAs(QStringLiteral("OW"));
    window().activateWindow();
    ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == &window(); }));
    // Each message is a real box over the main window, closed by its user as soon as it shows:
    // the focus goes to the box and comes back as it does on screen.
    dialogs.onShown([this](const ui::ScriptedDialogs::Shown &shown) {
        noteRefusal(shown);
        if (shown.kind != ui::ScriptedDialogs::Kind::Message)
            return;
        QMessageBox box(QMessageBox::Information, QStringLiteral("Korvelin"), shown.text, QMessageBox::Ok, &window());
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, &box, [&box] {
            if (QApplication::activeWindow() == &box)
                box.accept();
        });
        user.start();
        QTimer::singleShot(10000, &box, &QDialog::reject);
        box.exec();
        // The window manager gives the main window back its activation.
        window().activateWindow();
        EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == &window(); }));
    });

    QList<QWidget *> windows;
    for (const char *keys : {"Ctrl+L", "Ctrl+D", "Ctrl+I", "Ctrl+T", "Ctrl+K"})
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QString::fromLatin1(keys)))) << keys;
    window().action(QStringLiteral("mnuKarTerkar"))->trigger();
    for (const char *name : {"karKVKOR", "karZADOK", "karKVUPO", "karTETER", "karSWKON", "karKVTER"}) {
        windows << window().windows().find(QString::fromLatin1(name));
        ASSERT_NE(windows.last(), nullptr) << name;
    }
    const auto button = [](QWidget &w, const char16_t *caption) -> QPushButton * {
        for (QPushButton *b : w.findChildren<QPushButton *>()) {
            if (b->text() == QString::fromUtf16(caption))
                return b;
        }
        return nullptr;
    };
    const auto f5 = [](QWidget *w) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(focus == w || w->isAncestorOf(focus)) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_F5);
    };
    for (QWidget *w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(enabledRecordButtons(*w).toStdString(), "Nowy Popraw Usuń");
    }

    // The rights taken, F5 on "Usuń" just pressed and refused; given back, F5 on "Zamknij".
    struct Round {
        const char *level;
        const char16_t *focused;
        bool pressed;
        const char *enabled;
    };
    for (const Round &r : {Round{"P", shell::kAreaButtonDelete, true, ""},
                           Round{"E+W", shell::kAreaButtonClose, false, "Nowy Popraw Usuń"}}) {
        ASSERT_NO_FATAL_FAILURE(
            administrator({QStringLiteral("level"), QStringLiteral("OW"), QString::fromLatin1(r.level)}));
        for (QWidget *w : windows) {
            SCOPED_TRACE(w->objectName().toStdString() + " " + r.level);
            window().activateChild(w);
            QPushButton *focused = button(*w, r.focused);
            ASSERT_NE(focused, nullptr);
            if (r.pressed)
                QTest::mouseClick(focused, Qt::LeftButton);
            else
                focused->setFocus();
            ASSERT_NO_FATAL_FAILURE(f5(w));
            EXPECT_EQ(enabledRecordButtons(*w).toStdString(), r.enabled);
        }
    }
    // Each window told that nothing was deleted, but the card list, which holds no note.
    EXPECT_EQ(dialogs.messages().count(core::viewOnlyDeleteMessage()), 5)
        << dialogs.messages().join(u'|').toStdString();
    // Every refusal by the rights bears the program's title, a save's as a delete's.
    EXPECT_EQ(distinctRefusalTitles().toStdString(), core::programTitle().toStdString());
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The administrator takes the user's rights while the user works, and the user, without F5,
// asks for a new document or a duplicate: each list that still offers the command tells that his
// rights allow viewing only, and no more, as nothing was typed that was not saved, and opens no
// editor that would take his typing.
TEST_F(RegisterRightsTest, NewAndDuplicateWithTheRightsTakenMeanwhileSaySo)
{
    ASSERT_NO_FATAL_FAILURE(
        administrator({QStringLiteral("register"), QStringLiteral("swrte"), QStringLiteral("Biuro")}));
    startAs(QStringLiteral("OW"));
    for (const char *keys : {"Ctrl+L", "Ctrl+D", "Ctrl+I", "Ctrl+T", "Ctrl+K"})
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QString::fromLatin1(keys)))) << keys;
    window().action(QStringLiteral("mnuKarTerkar"))->trigger();
    ASSERT_NO_FATAL_FAILURE(administrator({QStringLiteral("level"), QStringLiteral("OW"), QStringLiteral("P")}));

    struct Case {
        const char *list;
        const char *command;  // a command of the list's pop-up, or "Insert" in the grid
        const char *editor;
    };
    const Case cases[] = {
        {"karKVKOR", "mnuRSNowy", "dokKVKOR"},     {"karKVKOR", "Insert", "dokKVKOR"},
        {"karKVKOR", "mnuRSDuplikuj", "dokKVKOR"}, {"karZADOK", "mnuRSNowy", "dokZADOK"},
        {"karZADOK", "mnuRSDuplikuj", "dokZADOK"}, {"karKVUPO", "mnuRSNowy", "dokKVUPO"},
        {"karKVUPO", "mnuRSDuplikuj", "dokKVUPO"}, {"karKVTER", "mnuRSNowy", "dokKVTER"},
        {"karTETER", "Insert", "dokKVTER"},        {"karSWKON", "mnuRSNowy", "dokSWKON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.command);
        QWidget *list = window().windows().find(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr);
        window().activateChild(list);
        if (auto *rows = dynamic_cast<lists::ListWindow *>(list); rows && rows->model()->rowCount() > 0)
            rows->grid()->setCurrentIndex(rows->model()->index(0, 1));
        dialogs.clear();
        if (std::strcmp(c.command, "Insert") != 0) {
            window().runCommand(QString::fromLatin1(c.command));
        } else if (auto *calendar = dynamic_cast<scheduler::karTETER *>(list)) {
            calendar->gridTERMI->setFocus();
            QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
            QCoreApplication::sendEvent(calendar->gridTERMI, &insert);
        } else {
            pressKey(list, Qt::Key_Insert);
        }
        EXPECT_EQ(dialogs.messages().join(u'|').toStdString(),
                  "Twoje uprawnienia do tego rejestru pozwalają tylko na przeglądanie danych.");
        QWidget *editor = window().windows().find(QString::fromLatin1(c.editor));
        EXPECT_TRUE(!editor || !editor->isVisible() || lists::lockedForViewing(*editor));
        delete editor;
    }
    EXPECT_EQ(distinctRefusalTitles().toStdString(), core::programTitle().toStdString());
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// A scheduler register and a correspondence register the administrator makes while the user
// works appear in the user's register chooser at the next F5 of a list of their kind, the active
// register kept; the scheduler, which had none, takes the new one as its active register.
TEST_F(RegisterRightsTest, RegistersMadeMeanwhileAppearInTheChooserAtARefresh)
{
    startAs(QStringLiteral("JK"));
    struct Case {
        const char *table;
        const char *name;
        const char *command;
        const char *list;
        const char *chooser;
        const char *before;  // the chooser's entries before
        const char *after;   // and after the refresh, the chosen one first
    };
    const Case cases[] = {
        {"swrte", "Spotkania", "mnuKarTerkar", "karKVTER", "cmbTerRejestr", "", "Spotkania|Spotkania"},
        {"swrko", "Poufna", "mnuKarKores", "karKVKOR", "cmbKorRejestr", "Przychodząca",
         "Przychodząca|Poufna,Przychodząca"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        window().action(QString::fromLatin1(c.command))->trigger();
        QWidget *list = window().windows().find(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr);
        QComboBox *chooser = window().combo(QString::fromLatin1(c.chooser));
        ASSERT_NE(chooser, nullptr);
        const auto entries = [chooser] {
            QStringList texts;
            for (int i = 0; i < chooser->count(); ++i)
                texts << chooser->itemText(i);
            return texts.join(u',');
        };
        EXPECT_EQ(entries().toStdString(), c.before);
        ASSERT_NO_FATAL_FAILURE(
            administrator({QStringLiteral("register"), QString::fromLatin1(c.table), QString::fromUtf8(c.name)}));
        pressKey(list, Qt::Key_F5);
        EXPECT_EQ(QString(chooser->currentText() + u'|' + entries()).toStdString(), c.after);
    }
    EXPECT_GT(state().TerRejestr.Indrte, 0);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

}  // namespace
}  // namespace kv::app
