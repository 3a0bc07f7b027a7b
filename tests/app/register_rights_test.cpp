// The three register lists for a user who may only view a register: the keys and the double
// click open the document for reading, and nothing in the editor they open changes the document.
#include "core/base_db.h"
#include "core/db_users.h"
#include "core/rights.h"
#include "lists/view_lock.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/other/dokkvupo.h"
#include "registers/purchase/dokzadok.h"
#include "shell/editors.h"

#include "program_fixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>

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
};

const Kind kKinds[] = {
    {"correspondence", "Ctrl+L", "karKVKOR", "dokKVKOR", "swrko", "kvkor", "Indrko",
     [](QWidget &w) { return dynamic_cast<registers::dokKVKOR &>(w).ZapiszDokument(); }},
    {"purchase", "Ctrl+D", "karZADOK", "dokZADOK", "swrza", "zadok", "Indrza",
     [](QWidget &w) { return dynamic_cast<registers::dokZADOK &>(w).ZapiszDokument(); }},
    {"other documents", "Ctrl+I", "karKVUPO", "dokKVUPO", "swrup", "kvupo", "Indrup",
     [](QWidget &w) { return dynamic_cast<registers::dokKVUPO &>(w).ZapiszDokument(); }},
};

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

    std::array<qint32, 3> ids{};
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

}  // namespace
}  // namespace kv::app
