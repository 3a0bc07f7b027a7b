// The main window and the windows over it under a real window manager: which stands in front of
// which, which has the input, and what clicks on them do.
#include "window_manager_fixture.h"

namespace kv::app {
namespace {

// With an editor open over the main window, a list or the calendar opened from the main window
// makes the editor step aside; the window manager does not take its owner, the main window,
// along (a minimised owned window minimises its owner with it). "Okno" brings the editor back
// where it stood.
TEST_F(WindowManagerTest, AnEditorStepsAsideForAListAndTheMainWindowStays)
{
    createDocumentRegisters();
    startShown();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    struct Case {
        const char *editorName;
        std::function<void()> openEditor;
        const char *keys;
    };
    const Case cases[] = {
        {"dokKVKOR",
         [this] {
             openLetters();
             pressKey(window().windows().find(QStringLiteral("karKVKOR")), Qt::Key_Insert);
         },
         "Ctrl+L"},
        {"dokKVTER",
         [this] {
             openCalendar();
             window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"))->cmdNowy->click();
         },
         "Ctrl+T"},
        {"dokZADOK",
         [this] {
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
             pressKey(window().windows().find(QStringLiteral("karZADOK")), Qt::Key_Insert);
         },
         "Ctrl+L"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editorName);
        c.openEditor();
        QWidget *editor = window().windows().find(QString::fromLatin1(c.editorName));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
        ASSERT_TRUE(x.settle());
        const QRect frame = editor->frameGeometry();

        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QString::fromLatin1(c.keys))));
        ASSERT_TRUE(x.sync());
        EXPECT_FALSE(x.iconic(window()));
        EXPECT_TRUE(x.viewable(window()));
        EXPECT_FALSE(x.viewable(*editor));

        QAction *item = windowMenuItem(editor->windowTitle());
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
        ASSERT_TRUE(x.sync());
        EXPECT_TRUE(shownByManager(window()));
        EXPECT_TRUE(backWhereItStood(*editor, frame));
        EXPECT_EQ(windowMenuItem(editor->windowTitle()), nullptr) << "listed once it is back";
        editor->close();
    }
}

// A picker or a dictionary brought back alone through "Okno" brings back the window it works
// for, which stepped aside with it: the editor that receives the picker's choice, the editor the
// dictionary stands over. Each comes back where it stood, the one chosen in front.
TEST_F(WindowManagerTest, AWindowComesBackWithTheWindowItWorksFor)
{
    createDocumentRegisters();
    startShown();

    // The contractor picker of a letter's editor.
    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    letter->cmdWpiszKon->click();
    QWidget *picker = window().windows().find(QStringLiteral("dajSWKON"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([this, picker] { return shownByManager(*picker); }));
    ASSERT_TRUE(x.settle());
    const QRect letterFrame = letter->frameGeometry();
    const QRect pickerFrame = picker->frameGeometry();
    openLetters();
    ASSERT_TRUE(x.sync());
    ASSERT_FALSE(x.viewable(*letter) || x.viewable(*picker));
    QAction *item = windowMenuItem(picker->windowTitle());
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(waitFor([this, letter, picker] { return shownByManager(*picker) && shownByManager(*letter); }))
        << "the letter's editor stays hidden";
    EXPECT_TRUE(backWhereItStood(*picker, pickerFrame));
    EXPECT_TRUE(backWhereItStood(*letter, letterFrame));
    EXPECT_TRUE(waitFor([picker] { return QApplication::activeWindow() == picker; }));
    picker->close();
    letter->close();

    // A dictionary opened from a purchase document's editor, waiting over it. Stepping aside
    // hides it, which ends its modal run: it stays open all the same, to be brought back.
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    pressKey(window().windows().find(QStringLiteral("karZADOK")), Qt::Key_Insert);
    auto *document = window().windows().findAs<registers::dokZADOK>(QStringLiteral("dokZADOK"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(waitFor([this, document] { return shownByManager(*document); }));
    QPointer<dictionaries::DictionaryWindow> dictionary;
    QRect documentFrame;
    QRect dictionaryFrame;
    bool looked = false;
    // Brought back once its run ended (below), then closed: chosen in "Okno" itself, and, once it
    // stepped aside again, with the editor it stands over.
    const auto bringBack = [&] {
        const auto done = qScopeGuard([&looked] { looked = true; });
        for (QWidget *chosen : {static_cast<QWidget *>(dictionary.data()), static_cast<QWidget *>(document)}) {
            ASSERT_FALSE(dictionary.isNull()) << "the dictionary went when it stepped aside";
            SCOPED_TRACE(chosen->windowTitle().toStdString());
            QAction *back = windowMenuItem(chosen->windowTitle());
            ASSERT_NE(back, nullptr);
            back->trigger();
            EXPECT_TRUE(waitFor([&] { return shownByManager(*dictionary) && shownByManager(*document); }))
                << "one of the two stays hidden";
            EXPECT_TRUE(backWhereItStood(*dictionary, dictionaryFrame));
            EXPECT_TRUE(backWhereItStood(*document, documentFrame));
            openLetters();
            ASSERT_TRUE(x.sync());
        }
        ASSERT_FALSE(dictionary.isNull());
        BringBack(*dictionary);
        dictionary->button(QStringLiteral("cmdZamknij"))->click();
    };
    whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &shown) {
        dictionary = &shown;
        ASSERT_TRUE(waitFor([&] { return shownByManager(shown); }));
        ASSERT_TRUE(x.settle());
        documentFrame = document->frameGeometry();
        dictionaryFrame = shown.frameGeometry();
        openLetters();
        ASSERT_TRUE(x.sync());
        EXPECT_FALSE(x.viewable(*document) || x.viewable(shown));
        // Its run ends once this returns: the run's loop sees the hiding and ends, and the
        // dictionary, still open, is waited for in a run of its own. The first wait for events
        // after this one is that run's (the waits above look for events without waiting).
        QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &shown,
            [&bringBack] { QTimer::singleShot(0, bringBack); }, Qt::SingleShotConnection);
    });
    // Insert in the payment form's box opens its dictionary; the call returns once it is closed.
    auto *insert = document->paymentFormBox()->findChild<QShortcut *>();
    ASSERT_NE(insert, nullptr);
    Q_EMIT insert->activated();
    EXPECT_TRUE(waitFor([&looked] { return looked; }));
    EXPECT_TRUE(dictionary.isNull());
    document->close();
}

// A dictionary opened modally from a window stands over that window: a click on the window behind
// leaves the dictionary in front with the input, and a click on its "Zamknij" closes it. So for
// Insert on "Przekazano do" of the other documents' editor (which stays in front of the main
// window itself) and for "Definiuj dokumenty..." of the register wizards.
TEST_F(WindowManagerTest, ADictionaryStaysInFrontOfTheWindowThatOpenedIt)
{
    createDocumentRegisters();
    startShown();
    struct Case {
        const char *name;
        std::function<QWidget *()> open;          // the window the dictionary is opened from
        std::function<void(QWidget &)> dictionary;  // opens it
    };
    const auto wizard = [this](const char *command, const char *name) {
        return [this, command, name]() -> QWidget * {
            window().runCommand(QString::fromLatin1(command));
            for (QWidget *shown : QApplication::topLevelWidgets()) {
                if (shown->isVisible() && shown->objectName() == QLatin1String(name))
                    return shown;
            }
            return nullptr;
        };
    };
    const auto defineDocuments = [](QWidget &opened) {
        auto *button = opened.findChild<QPushButton *>(QStringLiteral("cmdDokumenty"));
        ASSERT_NE(button, nullptr);
        button->click();
    };
    const Case cases[] = {
        {"Insert on \"Przekazano do\" of the other documents' editor",
         [this]() -> QWidget * {
             EXPECT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+I"))));
             pressKey(window().windows().find(QStringLiteral("karKVUPO")), Qt::Key_Insert);
             return window().windows().find(QStringLiteral("dokKVUPO"));
         },
         [](QWidget &editor) { QTest::keyClick(static_cast<registers::dokKVUPO &>(editor).cmbIndkom, Qt::Key_Insert); }},
        {"\"Definiuj dokumenty...\" of the purchase register wizard", wizard("mnuNarzKreDokzak", "kreRejzak"),
         defineDocuments},
        {"\"Definiuj dokumenty...\" of the other documents' register wizard", wizard("mnuNarzKreUpowaz", "kreRejupo"),
         defineDocuments},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *owner = c.open();
        ASSERT_NE(owner, nullptr);
        ASSERT_TRUE(waitFor([this, owner] { return shownByManager(*owner); }));
        // The main window, clicked, stays behind the window that it opened.
        ASSERT_TRUE(x.settle());
        x.click(window().mapToGlobal(QPoint(window().width() - 20, window().height() / 2)));
        ASSERT_TRUE(x.settle());
        EXPECT_TRUE(above(*owner, window())) << "behind the main window";
        x.activate(*owner);
        ASSERT_TRUE(activeSoon(owner));

        bool looked = false;
        whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &dictionary) {
            const QPointer<QWidget> open(&dictionary);
            const auto done = qScopeGuard([&] {
                looked = true;
                if (!open.isNull() && open->isVisible())
                    open->close();
            });
            ASSERT_TRUE(waitFor([&] { return shownByManager(dictionary); }));
            ASSERT_TRUE(x.settle());
            const std::optional<QPoint> free = freePoint(*owner, dictionary);
            ASSERT_TRUE(free.has_value()) << "the dictionary covers the whole window";
            x.click(*free);
            ASSERT_TRUE(x.settle());
            EXPECT_TRUE(above(dictionary, *owner)) << "the dictionary went behind";
            EXPECT_TRUE(activeSoon(&dictionary))
                << "the dictionary lost the input to "
                << (QApplication::activeWindow() ? str(QApplication::activeWindow()->windowTitle()) : std::string("none"));
            QPushButton *close = dictionary.button(QStringLiteral("cmdZamknij"));
            const QPointer<QWidget> shown(&dictionary);
            x.click(close->mapToGlobal(close->rect().center()));
            EXPECT_TRUE(waitFor([&] { return shown.isNull() || !shown->isVisible(); })) << "\"Zamknij\" does nothing";
        });
        c.dictionary(*owner);
        EXPECT_TRUE(waitFor([&looked] { return looked; }));
        ASSERT_TRUE(x.settle());
        EXPECT_TRUE(activeSoon(owner)) << "the window does not take input again";
        owner->close();
    }
}

// A window opened over another stays in front of the window that opened it, and of the main
// window: a click on either leaves it shown above them, and a modal one keeps the input. So for a
// dictionary of the main menu, the pickers of the editors (a picker kept between requests follows
// the window that asks it) and the report preview, which keeps its maximise button.
TEST_F(WindowManagerTest, AWindowStaysInFrontOfTheWindowThatOpenedIt)
{
    createDocumentRegisters();
    startShown();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    // Clicks the opener, then the main window, beside the window; it stays in front of both.
    const auto staysInFront = [this](QWidget &opener, QWidget &over, bool modal) {
        ASSERT_TRUE(waitFor([&] { return shownByManager(over); }));
        for (QWidget *behind : {&opener, static_cast<QWidget *>(&window())}) {
            ASSERT_TRUE(x.settle());
            const std::optional<QPoint> free = freePoint(*behind, over);
            ASSERT_TRUE(free.has_value()) << "the window covers the one behind";
            x.click(*free);
            ASSERT_TRUE(x.settle());
            EXPECT_TRUE(above(over, *behind)) << "behind " << str(behind->windowTitle());
            EXPECT_TRUE(shownByManager(over));
            if (modal) {
                EXPECT_TRUE(activeSoon(&over)) << "the input went to "
                    << (QApplication::activeWindow() ? str(QApplication::activeWindow()->windowTitle()) : std::string("none"));
            }
        }
    };
    // The picker asked by the window; with `outlived`, the asking window closes first and the
    // picker stays in front of the main window.
    const auto picker = [this, staysInFront](QWidget &asking, const QString &name, const std::function<void()> &ask,
                                             bool outlived = false) {
        ask();
        QWidget *shown = window().windows().find(name);
        ASSERT_NE(shown, nullptr);
        staysInFront(asking, *shown, false);
        if (outlived) {
            const QPointer<QWidget> gone(&asking);
            asking.close();
            ASSERT_TRUE(waitFor([&gone] { return gone.isNull(); }));
            staysInFront(window(), *shown, false);
        }
        shown->close();
    };
    struct Case {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a dictionary of the main menu",
         [&] {
             window().runCommand(QStringLiteral("mnuSloGrupyKon"));
             QWidget *dictionary = window().windows().find(QStringLiteral("sloSWGKO"));
             ASSERT_NE(dictionary, nullptr);
             staysInFront(window(), *dictionary, false);
             dictionary->close();
         }},
        {"the contractor picker of a letter's editor, asked again by a second editor that then closes",
         [&] {
             registers::dokKVKOR *letter = newLetter();
             ASSERT_NE(letter, nullptr);
             picker(*letter, QStringLiteral("dajSWKON"), [letter] { letter->cmdWpiszKon->click(); });
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
             pressKey(window().windows().find(QStringLiteral("karZADOK")), Qt::Key_Insert);
             auto *document = window().windows().findAs<registers::dokZADOK>(QStringLiteral("dokZADOK"));
             ASSERT_NE(document, nullptr);
             ASSERT_TRUE(waitFor([this, document] { return shownByManager(*document); }));
             picker(*document, QStringLiteral("dajSWKON"), [document] {
                 for (QPushButton *button : document->findChildren<QPushButton *>()) {
                     if (button->toolTip() == QStringLiteral("Wybierz kontrahenta"))
                         button->click();
                 }
             }, true);
             letter->close();
         }},
        {"the representative picker of a note's editor",
         [&] {
             openCalendar();
             window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"))->cmdNowy->click();
             auto *note = window().windows().findAs<scheduler::dokKVTER>(QStringLiteral("dokKVTER"));
             ASSERT_NE(note, nullptr);
             ASSERT_TRUE(waitFor([this, note] { return shownByManager(*note); }));
             picker(*note, QStringLiteral("dajSWPKO"), [note] { note->cmdWpiszPrzed->click(); });
             note->close();
         }},
        {"the purchase document picker asked by a letter's editor",
         [&] {
             registers::dokKVKOR *letter = newLetter();
             ASSERT_NE(letter, nullptr);
             picker(*letter, QStringLiteral("dajZADOK"), [this, letter] {
                 QWidget *shown = window().windows().findOrCreate(QStringLiteral("dajZADOK"), letter);
                 ASSERT_NE(dynamic_cast<shell::Picker *>(shown), nullptr);
                 dynamic_cast<shell::Picker *>(shown)->setParentWindow(letter);
                 shown->showNormal();
             });
             letter->close();
         }},
        {"the report preview of the print dialog of the contractors",
         [&] {
             database().execute(QStringLiteral("INSERT INTO swkon (Indgko, nazwa, Indoso, Datazap) SELECT MIN(Indgko), "
                                               "'Hurtownia Papieru', 'AD', CURRENT_TIMESTAMP FROM swgko"));
             reports::rapPrint *print = contractorsPrint();
             ASSERT_NE(print, nullptr) << dialogs.messages().join(u'|').toStdString();
             bool looked = false;
             whenModal<reports::rapView>([&](reports::rapView &preview) {
                 const auto done = qScopeGuard([&] {
                     looked = true;
                     preview.reject();
                 });
                 // Made smaller, as a user makes it, to leave the windows behind to click on.
                 ASSERT_TRUE(waitFor([&] { return shownByManager(preview); }));
                 preview.setGeometry(QRect(QPoint(0, 0), QSize(360, 280)));
                 staysInFront(*print, preview, true);
                 EXPECT_TRUE(x.allows(preview, "_NET_WM_ACTION_MAXIMIZE_VERT")) << "the preview lost its maximise button";
             });
             ASSERT_GT(print->lstSzablon->ListCount(), 0);
             print->lstSzablon->setListIndex(0);
             print->cmdPodglad->click();
             EXPECT_TRUE(waitFor([&looked] { return looked; })) << dialogs.messages().join(u'|').toStdString();
             print->close();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// After the login that follows a restore, and after "Zmień użytkownika" to a user without a
// password, the main window is active, as after the start's login: its keys work at once, Ctrl+K
// opening the contractors. The login list is the program's own, clicked as a user clicks.
TEST_F(WindowManagerTest, TheMainWindowIsActiveAfterALogin)
{
    startShown();
    database().execute(QStringLiteral("INSERT INTO dboso (Indoso, Imie, Nazwisko, Admin, Aktywny) "
                                      "VALUES ('JK', 'Jan', 'Kowalski', 0, -1)"));
    database().execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'KV', 'E+W')"));
    const QString copies = dir.file(QStringLiteral("kopie"));
    QDir().mkpath(copies);
    const QString copy = QDir(copies).filePath(QStringLiteral("Kopia firma.kvb"));
    db::copyDatabase(path, copy);
    core::RegValueSave(core::DatabasesKey() + QStringLiteral("\\firma"), QStringLiteral("Kopia folder"), copies);
    core::DialogLoginPrompter prompter(session);
    session.prompter = &prompter;
    core::ProgressWindow progress(session);
    session.progress = &progress;
    const auto atExit = qScopeGuard([this] {
        session.prompter = &login;
        session.progress = nullptr;
    });
    // The user chosen in the login list, each "OK" clicked; the administrator of the restored copy,
    // who has no password there, sets a new one.
    const auto clickWhenShown = [this](QWidget &dialog, QPushButton *button) {
        ASSERT_TRUE(waitFor([&] { return shownByManager(dialog); }));
        ASSERT_TRUE(x.settle());
        x.click(button->mapToGlobal(button->rect().center()));
    };
    const auto logIn = [this, clickWhenShown](const QString &symbol) {
        whenModal<core::dlgUserLista>([this, symbol, clickWhenShown](core::dlgUserLista &list) {
            ASSERT_TRUE(waitFor([&] { return shownByManager(list); }));
            for (int row = 0; row < list.lstUzyt->count(); ++row) {
                if (list.lstUzyt->item(row)->data(Qt::UserRole).toString() == symbol)
                    list.lstUzyt->setCurrentRow(row);
            }
            whenModal<core::dlgUserHaslo>([symbol, clickWhenShown](core::dlgUserHaslo &password) {
                if (symbol == u"AD") {
                    whenModal<core::dlgBazaHaslo>([clickWhenShown](core::dlgBazaHaslo &newPassword) {
                        newPassword.txtOpis->setText(QStringLiteral("Hasło-2"));
                        newPassword.txtHaslo->setText(QStringLiteral("Hasło-2"));
                        clickWhenShown(newPassword, newPassword.cmdOk);
                    });
                }
                password.txtHaslo->setText(symbol == u"AD" ? QStringLiteral("Hasło-1") : QString());
                clickWhenShown(password, password.cmdOk);
            });
            ASSERT_TRUE(x.settle());
            x.click(list.cmdOk->mapToGlobal(list.cmdOk->rect().center()));
        });
    };
    struct Case {
        const char *name;
        const char *user;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"the restore", "AD",
         [this, &copy] {
             window().closeAllWindows();
             dialogs.queueText(copy);
             dialogs.queue(ui::Button::Yes);  // replace?
             window().runCommand(QStringLiteral("mnuNarzOdtworz"));
         }},
        {"\"Zmień użytkownika\"", "JK", [this] { window().runCommand(QStringLiteral("mnuNarzZmienUzyt")); }},
    };
    for (const Case &c : cases) {
        // A race lost now and then: each is done a few times.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(std::string(c.name) + ", attempt " + std::to_string(attempt));
            logIn(QString::fromUtf8(c.user));
            c.run();
            ASSERT_EQ(session.user.Indoso, QString::fromUtf8(c.user));
            ASSERT_TRUE(x.settle());
            EXPECT_TRUE(activeSoon(&window()))
                << "active: "
                << (QApplication::activeWindow() ? str(QApplication::activeWindow()->windowTitle()) : std::string("none"));
            QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier);
            QWidget *contractors = window().windows().find(QStringLiteral("karSWKON"));
            EXPECT_NE(contractors, nullptr) << "Ctrl+K did nothing";
            if (contractors != nullptr)
                contractors->close();
        }
    }
}

// OK in "Parametry programu" leaves the maximised window as the window manager keeps it: the
// window lays itself out in the size it has on the screen, and its status bar stays in sight.
TEST_F(WindowManagerTest, TheStatusBarStaysAfterTheProgramParameters)
{
    startShown();
    ASSERT_TRUE(x.settle());
    ASSERT_TRUE(window().isMaximized());
    ASSERT_EQ(window().size(), x.size(window()));
    whenModal<shell::dlgParPakiet>([](shell::dlgParPakiet &parameters) { parameters.cmdOk->click(); });
    window().runCommand(QStringLiteral("mnuParPakiet"));
    ASSERT_TRUE(x.settle());
    EXPECT_EQ(window().size(), x.size(window()))
        << window().height() << " high in the program, " << x.size(window()).height() << " on the screen";
    const QStatusBar *bar = window().statusBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LE(bar->mapTo(&window(), QPoint(0, bar->height())).y(), x.size(window()).height());
}
// A picker's editor and the questions it asks stay in front of the window the picker works for:
// in "Wpisz kontrahenta" of a letter, a contractor corrected, another row of the picker clicked,
// "Tak" to saving the changes and then the question about another user's save of the contractor.
// Each question stands over the contractor's editor, and the window manager keeps the picker and
// its editor above the letter's editor, where they dropped behind it, out of sight.
TEST_F(WindowManagerTest, APickersEditorStaysInFrontThroughItsQuestions)
{
    createDocumentRegisters();
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        for (const auto &[id, name] : {std::pair{7, "Hurtownia"}, std::pair{8, "Drukarnia"}})
            d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Indoso, Datazap, Indgko) "
                                     "VALUES (?, ?, 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                      {id, QString::fromLatin1(name), QDateTime::currentDateTime()});
    }
    // The questions in Qt's message boxes, as the program asks them.
    ui::QtDialogService boxes;
    program.reset();
    session.dialogs = &boxes;
    program = std::make_unique<app::Program>(session);
    startShown();

    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    letter->cmdWpiszKon->click();
    auto *picker = window().windows().findAs<contractors::dajSWKON>(QStringLiteral("dajSWKON"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([this, picker] { return shownByManager(*picker); }));
    picker->KarSetRow(7);
    picker->cmdPopraw_Click();
    auto *editor = window().windows().findAs<contractors::dokSWKON>(QStringLiteral("dokSWKON"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
    ASSERT_EQ(editor->id(), 7);
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia Nowak"));
    // Another user saves the contractor meanwhile.
    QProcess other;
    other.start(QStringLiteral(KV_OTHER_USER),
                {path, QStringLiteral("UPDATE swkon SET Nazwa = 'Hurtownia JK', Indoso = 'JK', "
                                      "Datazap = '2026-03-12 10:15:00' WHERE indkon = 7")});
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("done"));

    // The windows from the bottom of the window manager's stack to the top: whether the picker
    // and the editor stand above the letter.
    const auto inFront = [this, letter, picker, editor] {
        const std::vector<quint32> stack = x.stacking();
        const auto at = [&stack](const QWidget *w) {
            return std::find(stack.begin(), stack.end(), quint32(w->winId())) - stack.begin();
        };
        return at(picker) > at(letter) && at(editor) > at(letter) && at(editor) < qsizetype(stack.size());
    };
    // Each question as it shows: what it asks, the window it stands over, the picker and the
    // editor in front meanwhile; "Tak" to both.
    struct Asked {
        QString text;
        QWidget *over;
        bool inFront;
    };
    std::vector<Asked> asked;
    QPointer<QMessageBox> seen;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || box == seen || !box->isVisible())
            return;
        seen = box;
        const bool managed = waitFor([this, box] { return shownByManager(*box); }) && x.settle();
        asked.push_back({box->text(), box->parentWidget() ? box->parentWidget()->window() : nullptr, managed && inFront()});
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"&Tak")
                button->click();
        }
    });
    answer.start();

    // The click on the other row makes the picker the active window, as the window manager does.
    x.activate(*picker);
    ASSERT_TRUE(waitFor([picker] { return QApplication::activeWindow() == picker; }));
    QTableView *rows = picker->grid();
    const QRect row = rows->visualRect(picker->model()->index(picker->model()->findRow({8}), 1));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_TRUE(waitFor([editor] { return editor->id() == 8; }));
    answer.stop();

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(str(asked[0].text), "Dane zostały zmienione. Zapisać zmiany?");
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("Kontrahent nr 7 został zapisany przez innego użytkownika (JK)")))
        << str(asked[1].text);
    for (const Asked &a : asked) {
        SCOPED_TRACE(str(a.text));
        EXPECT_EQ(a.over, editor) << "over " << (a.over ? str(a.over->windowTitle()) : "no window");
        EXPECT_TRUE(a.inFront) << "the picker or its editor behind the letter";
    }
    ASSERT_TRUE(x.settle());
    EXPECT_TRUE(inFront()) << "the picker or its editor behind the letter once the questions were answered";
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Nazwa FROM swkon WHERE indkon = 7")).toString(), u"Hurtownia Nowak");
    editor->close();
    picker->close();
    letter->close();
}

// A dictionary opened by Insert in an editor, with a new entry typed in it, asks "Dane zostały
// zmienione. Zapisać zmiany?" however the user closes it: "Zamknij", the title bar's close button,
// Alt+F4. "Anuluj" keeps it open with the entry, "Tak" stores the entry. Closing the window it
// stands over, or the main window, does nothing while it waits; Esc ("Anuluj") drops the entry
// and keeps the window open, without a question.
TEST_F(WindowManagerTest, ADictionaryWithATypedEntryAsksHoweverItIsClosed)
{
    createDocumentRegisters();
    startShown();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+I"))));
    pressKey(window().windows().find(QStringLiteral("karKVUPO")), Qt::Key_Insert);
    auto *editor = window().windows().findAs<registers::dokKVUPO>(QStringLiteral("dokKVUPO"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
    const QString question = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");
    struct Case {
        const char *name;
        std::function<void(dictionaries::DictionaryWindow &)> close;
        bool asks;
    };
    const Case cases[] = {
        {"\"Zamknij\"",
         [this](dictionaries::DictionaryWindow &d) {
             QPushButton *button = d.button(QStringLiteral("cmdZamknij"));
             x.click(button->mapToGlobal(button->rect().center()));
         },
         true},
        {"the title bar's close button", [this](dictionaries::DictionaryWindow &d) { x.close(d); }, true},
        {"Alt+F4", [this](dictionaries::DictionaryWindow &) { x.altF4(); }, true},
        {"the editor closed", [this, editor](dictionaries::DictionaryWindow &) { x.close(*editor); }, false},
        {"the main window closed", [this](dictionaries::DictionaryWindow &) { x.close(window()); }, false},
        {"Esc", [](dictionaries::DictionaryWindow &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
    };
    int entries = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Sekretariat %1").arg(++entries);
        bool looked = false;
        whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &dictionary) {
            const QPointer<QWidget> open(&dictionary);
            const auto done = qScopeGuard([&] {
                looked = true;
                dialogs.clear();
                dialogs.queue(ui::Button::No);
                if (!open.isNull() && open->isVisible())
                    open->close();
            });
            // The keys go where the user sees the input: to the dictionary once it has it.
            ASSERT_TRUE(waitFor([&] { return shownByManager(dictionary) && QApplication::activeWindow() == &dictionary; }))
                << seen();
            dictionary.button(QStringLiteral("cmdNowy"))->click();
            QTest::keyClicks(QApplication::focusWidget(), name);
            auto *typed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(typed, nullptr);
            ASSERT_TRUE(x.settle() && activeSoon(&dictionary));
            for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Yes}) {
                if (!c.asks && answer == ui::Button::Yes)
                    break;
                dialogs.clear();
                dialogs.queue(answer);
                c.close(dictionary);
                // What the window manager made of it has reached the program; a question comes
                // from there.
                ASSERT_TRUE(x.settle());
                if (c.asks) {
                    EXPECT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); })) << "no question";
                }
                if (answer == ui::Button::Yes) {
                    EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
                    EXPECT_TRUE(waitFor([&] { return open.isNull() || !open->isVisible(); })) << "still open";
                    return;
                }
                EXPECT_EQ(str(dialogs.messages().join(u'|')), c.asks ? str(question) : "");
                ASSERT_FALSE(open.isNull()) << "closed without a question";
                EXPECT_TRUE(shownByManager(dictionary));
                // Esc drops the entry: the box shows the list's entry again.
                EXPECT_EQ(typed->text() == name, c.name != std::string("Esc")) << str(typed->text());
            }
            EXPECT_TRUE(shownByManager(*editor) && shownByManager(window()));
        });
        QTest::keyClick(editor->cmbIndkom, Qt::Key_Insert);
        EXPECT_TRUE(waitFor([&looked] { return looked; }));
        EXPECT_EQ(str(database().scalar(QStringLiteral("SELECT COUNT(*) FROM swkom WHERE nazwa = ?"), {name}).toString()),
                  c.asks ? "1" : "0");
    }
    dialogs.clear();
    dialogs.queue(ui::Button::No);
    editor->close();
}
}  // namespace

// After the export's question over a missing folder or a file on the disk, answered "Tak", the
// print dialog takes the input back once the file is written, and keeps it through a click on the
// main window behind it: Esc closes it.
TEST_F(WindowManagerTest, ThePrintDialogKeepsTheInputAfterTheExportsQuestion)
{
    ui::QtDialogService boxes;
    program.reset();
    session.dialogs = &boxes;
    program = std::make_unique<app::Program>(session);
    startShown();
    database().execute(QStringLiteral("INSERT INTO swkon (Indgko, nazwa, Indoso, Datazap) SELECT MIN(Indgko), "
                                      "'Hurtownia Papieru', 'AD', CURRENT_TIMESTAMP FROM swgko"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile existing(folder.filePath(QStringLiteral("stary.pdf")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case {
        const char *name;
        QString file;
        QString question;
    };
    const Case cases[] = {
        {"a folder to make", folder.filePath(QStringLiteral("nowy/raport.pdf")),
         QStringLiteral("Folder: ") + folder.filePath(QStringLiteral("nowy")) + QStringLiteral(" nie istnieje. Utworzyć nowy folder?")},
        {"a file to replace", existing.fileName(),
         QStringLiteral("Plik: ") + existing.fileName() + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports::rapPrint *print = contractorsPrint();
        ASSERT_NE(print, nullptr);
        ASSERT_TRUE(waitFor([&] { return shownByManager(*print); }));
        ASSERT_GT(print->lstSzablon->ListCount(), 0);
        print->lstSzablon->setListIndex(0);
        const QPointer<reports::rapPrint> open(print);
        QStringList asked;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || asked.contains(box->text()))
                return;
            asked << box->text();
            if (!waitFor([&] { return shownByManager(*box); }))
                return;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == u"&Tak")
                    button->click();
            }
        });
        answer.start();
        whenModal<reports::rapExport>([&](reports::rapExport &exporting) {
            ASSERT_TRUE(waitFor([&] { return shownByManager(exporting); }));
            exporting.txtPlik->setText(c.file);
            exporting.cmdOK->click();
        });
        print->cmdExport->click();
        answer.stop();
        EXPECT_EQ(str(asked.join(u'|')), str(c.question));
        EXPECT_TRUE(QFileInfo(c.file).size() > 0) << "no file written";
        ASSERT_TRUE(open);
        const auto hasInput = [&] { return QApplication::activeWindow() == print && x.focused() == quint32(print->winId()); };
        EXPECT_TRUE(waitFor(hasInput)) << seen() << ", the window manager's input with " << x.focused();
        ASSERT_TRUE(x.settle());
        const std::optional<QPoint> free = freePoint(window(), *print);
        ASSERT_TRUE(free.has_value());
        x.click(*free);
        ASSERT_TRUE(x.settle());
        EXPECT_TRUE(waitFor(hasInput)) << "after the click: " << seen() << ", the window manager's input with " << x.focused();
        x.key(0xff1b);  // Esc
        EXPECT_TRUE(waitFor([&open] { return open.isNull() || !open->isVisible(); })) << "Esc went nowhere; " << seen();
        if (open)
            open->close();
        ASSERT_TRUE(waitFor([&open] { return open.isNull(); }));
    }
}

}  // namespace kv::app
