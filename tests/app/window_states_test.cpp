// The windows over the main window through minimise, restore and Alt+Tab under a real window
// manager: each comes back as it was, with the input where the user left it.
#include "window_manager_fixture.h"

#include "lists/dlgznajdz.h"

namespace kv::app {
namespace {

class WindowStatesTest : public WindowManagerTest {
protected:
    // How the user leaves the program and comes back to it.
    struct Way {
        const char *name;
        std::function<void()> leave;
        std::function<bool()> left;
        std::function<void(QWidget &waiting)> comeBack;
    };
    std::vector<Way> ways()
    {
        return {
            {"the main window minimised and brought back by the window manager",
             [this] { x.minimise(window()); }, [this] { return x.iconic(window()) && !x.viewable(window()); },
             [this](QWidget &) { x.activate(window()); }},
            {"the main window minimised by the program and brought back by the window manager",
             [this] { window().showMinimized(); }, [this] { return x.iconic(window()) && !x.viewable(window()); },
             [this](QWidget &) { x.activate(window()); }},
            // A window manager's answers to a restore come in any order, some of them late: here
            // the input goes to the window the user was in, then to the main window again.
            {"the main window brought back with the input given late to it",
             [this] { x.minimise(window()); }, [this] { return x.iconic(window()) && !x.viewable(window()); },
             [this](QWidget &waiting) {
                 x.activate(window());
                 waitFor([&] { return !window().isMinimized() && QApplication::activeWindow() == &waiting; });
                 x.activate(window());
             }},
            // The press on the button makes the main window active for a moment, with no key or
            // click that the program sees, before the release minimises it.
            {"the main window minimised by a click on its title bar's button",
             [this] {
                 const std::optional<QPoint> button = x.minimiseButton(window());
                 ASSERT_TRUE(button.has_value());
                 x.slowClick(*button);
             },
             [this] { return x.iconic(window()) && !x.viewable(window()); },
             [this](QWidget &) { x.activate(window()); }},
            {"another program made active, then Alt+Tab",
             [this] { x.activate(m_other); }, [this] { return x.focused() == m_other && QApplication::activeWindow() == nullptr; },
             [this](QWidget &) { x.altTab(); }},
        };
    }

    // Takes the user away from the program by `way` and back while `window` waits with what was
    // typed in it, then checks that the program is seen as it was, and runs `finish` (which
    // closes the window). Each step runs from the event loop, as the user's actions do; a window
    // that goes meanwhile ends the steps, and awayAndBackDone() stays false.
    void awayAndBack(QWidget &window, const Way &way, std::function<void()> finish)
    {
        m_awayDone = false;
        const QPointer<QWidget> kept(&window);
        const auto before = std::make_shared<std::string>();
        const auto step = [kept](std::function<void()> action) {
            QTimer::singleShot(0, [kept, action = std::move(action)] {
                if (!kept.isNull())
                    action();
            });
        };
        step([this, kept, before, &way, step, finish = std::move(finish)] {
            ASSERT_TRUE(x.settle());
            *before = seen();
            way.leave();
            ASSERT_TRUE(waitFor(way.left)) << "not away: " << seen();
            ASSERT_TRUE(x.settle());
            step([this, kept, before, &way, step, finish] {
                way.comeBack(*kept);
                // A window that stays out of sight ends the steps: what closes it is not run.
                ASSERT_TRUE(waitFor([this, kept] {
                    return !kept.isNull() && shownByManager(*kept) && QApplication::activeWindow() != nullptr;
                })) << "not back: " << seen();
                ASSERT_TRUE(x.settle());
                step([this, kept, before, finish] {
                    // The window manager's and the program's answers may take a moment.
                    EXPECT_TRUE(waitFor([this, before] { return x.settle() && seen() == *before; }));
                    EXPECT_EQ(seen(), *before);
                    finish();
                    m_awayDone = true;
                });
            });
        });
    }
    bool awayAndBackDone() const { return m_awayDone; }

    // The contractor picker the letter's button opens, once shown with the input; null where it
    // did not come.
    contractors::RecordListBase *lettersPicker(registers::dokKVKOR &letter)
    {
        letter.cmdWpiszKon->click();
        auto *picker = window().windows().findAs<contractors::RecordListBase>(QStringLiteral("dajSWKON"));
        const auto shown = [&] { return shownByManager(*picker) && QApplication::activeWindow() == picker; };
        return picker != nullptr && waitFor(shown) ? picker : nullptr;
    }
    // A scheduler register with a note of today whose time has come: the next minute's tick shows
    // the reminder.
    void noteDueNow()
    {
        createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
        const QDateTime now = QDateTime::currentDateTime();
        database().execute(
            QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Datazap, Tresc, Indstt, "
                           "Indoso) VALUES ((SELECT MAX(Indrte) FROM swrte), '1', ?, '00:00:00', ?, ?, ?, 'Spotkanie', "
                           "(SELECT MIN(Indstt) FROM swstt), 'AD')"),
            {now.date(), now.date().year(), now.date().month(), now});
    }

    quint32 m_other = 0;
    bool m_awayDone = false;
};


// The calendar behind a list while the main window was minimised fills its area when it comes to
// the front after the window came back, through the window manager or the reminder's
// "« Program".
TEST_F(WindowStatesTest, TheCalendarGridFillsItsAreaAfterTheWindowComesBack)
{
    startShown();
    createRegister(QStringLiteral("mnuNarzKreKoresp"), QStringLiteral("Przychodząca"));
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    const auto fills = [](const QTableWidget &grid) {
        int width = 0;
        for (int c = 0; c < grid.columnCount(); ++c)
            width += grid.columnWidth(c);
        int height = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            height += grid.rowHeight(r);
        const QSize area = grid.viewport()->size();
        return width >= area.width() * 9 / 10 && height >= area.height() * 9 / 10;
    };
    const std::pair<const char *, std::function<void()>> restores[] = {
        {"the window manager", [this] { x.activate(window()); }},
        {"« Program", [this] { window().mnuTrayRestore_Click(); }},
    };
    for (const auto &[how, restore] : restores) {
        SCOPED_TRACE(how);
        openCalendar();
        auto *calendar = window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"));
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(waitFor([&fills, calendar] { return fills(*calendar->gridTERMI); }));
        openLetters();

        x.minimise(window());
        ASSERT_TRUE(waitFor([this] { return x.iconic(window()) && window().isMinimized(); }));
        restore();
        ASSERT_TRUE(waitFor([this] { return shownByManager(window()) && !window().isMinimized(); }));
        openCalendar();
        EXPECT_TRUE(waitFor([&fills, calendar] { return fills(*calendar->gridTERMI); }))
            << "the grid's area is " << calendar->gridTERMI->viewport()->width() << " by "
            << calendar->gridTERMI->viewport()->height();
    }
}


// The calendar keeps the focus where the user left it, in the notes grid beside an overdue list
// holding a note, through the automatic refresh's ticks and the reminder's "« Program", with
// the main window on the screen or minimised: "Nowy" then proposes the day of the chosen cell.
TEST_F(WindowStatesTest, TheCalendarKeepsItsFocusThroughTheRefreshAndTheReminder)
{
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const QString status = d.scalar(QStringLiteral("SELECT MIN(Indstt) FROM swstt")).toString();
        core::RegValueSave(core::ProgKey() + QStringLiteral("\\Kolory Terminarz"), QStringLiteral("Zalegle - status"),
                           status + u';');
    }
    startShown();
    session.program.settings.AutoRefresh = QStringLiteral("1");
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    // An overdue note of yesterday and a note of today whose time has come.
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[numer, day] : {std::pair{"1", now.date().addDays(-1)}, std::pair{"2", now.date()}}) {
        database().execute(
            QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Datazap, Tresc, Indstt, Indoso) "
                           "VALUES ((SELECT MAX(Indrte) FROM swrte), ?, ?, '00:00:00', ?, ?, ?, 'Spotkanie', "
                           "(SELECT MIN(Indstt) FROM swstt), 'AD')"),
            {QString::fromLatin1(numer), day, day.year(), day.month(), now});
    }
    openCalendar();
    auto *calendar = window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"));
    ASSERT_NE(calendar, nullptr);
    ASSERT_FALSE(calendar->overdue().rows.isEmpty());
    const QDate chosen = calendar->aktDatapocz().addDays(2);

    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "on the screen");
        calendar->gridTERMI->setFocus();
        calendar->gridTERMI->setCurrentCell(3, 3);
        ASSERT_TRUE(x.settle());
        ASSERT_EQ(QApplication::focusWidget(), calendar->gridTERMI);
        // The refresh comes every other tick of a one-minute setting.
        for (int tick = 0; tick < 2; ++tick)
            window().AutoRefreshTick();
        EXPECT_EQ(QApplication::focusWidget(), calendar->gridTERMI) << "after the refresh";

        if (minimised) {
            x.minimise(window());
            ASSERT_TRUE(waitFor([this] { return x.iconic(window()) && window().isMinimized(); }));
        }
        window().minuteTick();
        auto *reminder = window().windows().findAs<scheduler::dlgPrzypo>(QStringLiteral("dlgPrzypo"));
        ASSERT_NE(reminder, nullptr);
        ASSERT_TRUE(waitFor([this, reminder] { return shownByManager(*reminder); }));
        x.activate(*reminder);
        ASSERT_TRUE(waitFor([reminder] { return QApplication::activeWindow() == reminder; }));
        QTest::mouseClick(reminder->cmdProgram, Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == &window(); }));
        ASSERT_TRUE(x.settle());
        EXPECT_EQ(calendar->focusWidget(), calendar->gridTERMI);
        EXPECT_EQ(QApplication::focusWidget(), calendar->gridTERMI);

        QTest::mouseClick(calendar->cmdNowy, Qt::LeftButton);
        auto *editor = window().windows().findAs<scheduler::dokKVTER>(QStringLiteral("dokKVTER"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->txtData->date(), chosen);
        editor->close();
        ASSERT_TRUE(x.settle());
    }
}


// Every window that waits over the main window with what the user typed in it comes back as it
// was when the user goes away from the program and back: the main window minimised (by the
// window manager, by the program or by a click on its title bar's button) and brought back, or
// another program made active and Alt+Tab back. The same windows in the same stacking, the same
// one active, the same field with the focus, its text and its selection; closing the window then
// still asks about what was typed, a dictionary stores the entry, and digits typed over the
// settlement's selected amount replace it.
TEST_F(WindowStatesTest, AWindowOverTheMainWindowComesBackAsItWas)
{
    createDocumentRegisters();
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const QDate today = QDate::currentDate();
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Indoso, Datazap, Indgko) "
                                 "VALUES (7, 'Hurtownia', 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                  {QDateTime::currentDateTime()});
        d.execute(QStringLiteral("INSERT INTO swdza (Inddok, Nazwa) VALUES ('FV', 'Faktura VAT')"));
        d.execute(QStringLiteral("UPDATE swrza SET Dokumenty = 'FV;'"));
        d.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Inddok, Numdok, "
                                 "Datawyst, Indoso, Wskzam, Indkon, Indwal, WartBrutto, Zaplacono) "
                                 "SELECT MIN(Indrza), '1', ?, ?, ?, ?, 'Faktura', 'FV', 'FV 1', ?, 'AD', 0, 7, 'PLN', "
                                 "1230000, 0 FROM swrza"),
                  {today, today.year(), today.month(), QDateTime::currentDateTime(), today});
    }
    m_other = x.otherProgram();
    startShown();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    const auto stored = [this](const QString &sql) { return database().scalar(sql).toString().toStdString(); };
    // Each opens its window, types into it and calls awayAndBack with what closes it; then
    // checks what the closing kept.
    struct Case {
        const char *name;
        std::function<void(const Way &)> run;
    };
    const auto newEntry = [this](dictionaries::DictionaryWindow &dictionary, const QString &name) {
        ASSERT_TRUE(waitFor([&] { return shownByManager(dictionary); }));
        dictionary.button(QStringLiteral("cmdNowy"))->click();
        ASSERT_TRUE(x.settle());
        QTest::keyClicks(QApplication::focusWidget(), name);
    };
    // Closes the window with the answer queued for its question; a window that goes on closing
    // is gone before the next case looks for its kind.
    const auto closeAnswering = [this](QWidget &w, ui::Button answer) {
        dialogs.clear();
        dialogs.queue(answer);
        const QPointer<QWidget> closed(&w);
        const bool deleted = w.testAttribute(Qt::WA_DeleteOnClose);
        w.close();
        if (deleted) {
            EXPECT_TRUE(waitFor([&closed] { return closed.isNull(); }));
        }
    };
    const QString question = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");
    // "Nowy" of the shown picker `pickerName` opens the editor `editorName`, `name` is typed into
    // its first field, and it comes back with the keyboard: Esc pressed on it asks about what was
    // typed and closes the editor alone. The picker closes.
    const auto pickersNewEditor = [&](const Way &way, const char *pickerName, const char *editorName, const QString &name) {
        auto *picker = window().windows().findAs<contractors::RecordListBase>(QString::fromLatin1(pickerName));
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(waitFor([&] { return shownByManager(*picker); }));
        picker->cmdNowy_Click();
        QWidget *editor = window().windows().find(QString::fromLatin1(editorName));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitFor([&] { return shownByManager(*editor) && QApplication::activeWindow() == editor; }));
        QTest::keyClicks(QApplication::focusWidget(), name);
        awayAndBack(*editor, way, [&] {
            dialogs.clear();
            dialogs.queue(ui::Button::No);
            const QPointer<QWidget> open(editor);
            x.escape();
            EXPECT_TRUE(waitFor([&] { return open.isNull() || !open->isVisible(); })) << "Esc left it open: " << seen();
        });
        EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the editor went";
        EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
        EXPECT_TRUE(shownByManager(*picker)) << "the picker went with its editor";
        picker->close();
    };
    // The contractor picker of a new letter's editor, shown with the input, for `run`; the
    // letter's editor closes after it.
    const auto withLettersPicker = [&](const std::function<void(contractors::RecordListBase &)> &run) {
        registers::dokKVKOR *letter = newLetter();
        ASSERT_NE(letter, nullptr);
        contractors::RecordListBase *picker = lettersPicker(*letter);
        ASSERT_NE(picker, nullptr);
        run(*picker);
        closeAnswering(*letter, ui::Button::No);
    };
    // "Znajdź" opened by the command over the active window, with `text` typed in it, comes back
    // as it was; it closes.
    const auto searchComesBack = [&](const Way &way, const char *command, const QString &text) {
        window().runCommand(QString::fromLatin1(command));
        auto *search = window().windows().findAs<lists::dlgZnajdz>(QStringLiteral("dlgZnajdz"));
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(waitFor([&] { return shownByManager(*search) && QApplication::activeWindow() == search; }));
        search->txtSzukaj->setFocus();
        QTest::keyClicks(search->txtSzukaj, text);
        awayAndBack(*search, way, [search] { search->close(); });
        EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the search went";
    };
    int entries = 0;
    const Case cases[] = {
        {"a dictionary opened by Insert in the other documents' editor",
         [&](const Way &way) {
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+I"))));
             pressKey(window().windows().find(QStringLiteral("karKVUPO")), Qt::Key_Insert);
             auto *editor = window().windows().findAs<registers::dokKVUPO>(QStringLiteral("dokKVUPO"));
             ASSERT_NE(editor, nullptr);
             ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
             const QString name = QStringLiteral("Sekretariat %1").arg(++entries);
             whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &dictionary) {
                 newEntry(dictionary, name);
                 awayAndBack(dictionary, way, [&] { closeAnswering(dictionary, ui::Button::Yes); });
             });
             QTest::keyClick(editor->cmbIndkom, Qt::Key_Insert);
             EXPECT_TRUE(awayAndBackDone()) << "the dictionary went";
             EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
             EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM swkom WHERE nazwa = '%1'").arg(name)), "1");
             closeAnswering(*editor, ui::Button::No);
         }},
        {"a dictionary of the main menu",
         [&](const Way &way) {
             window().runCommand(QStringLiteral("mnuSloGrupyKon"));
             auto *dictionary = window().windows().findAs<dictionaries::DictionaryWindow>(QStringLiteral("sloSWGKO"));
             ASSERT_NE(dictionary, nullptr);
             const QString name = QStringLiteral("Hurtownie %1").arg(++entries);
             newEntry(*dictionary, name);
             awayAndBack(*dictionary, way, [&] { closeAnswering(*dictionary, ui::Button::Yes); });
             EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the dictionary went";
             EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
             EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = '%1'").arg(name)), "1");
         }},
        {"the contractor picker of a letter's editor",
         [&](const Way &way) {
             withLettersPicker([&](contractors::RecordListBase &picker) {
                 picker.box(0)->setFocus();
                 QTest::keyClicks(picker.box(0), QStringLiteral("Hurt"));
                 awayAndBack(picker, way, [&picker] { picker.close(); });
                 EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the picker went";
             });
         }},
        {"the contractor editor opened by \"Nowy\" in the picker of a letter's editor",
         [&](const Way &way) {
             withLettersPicker([&](contractors::RecordListBase &) {
                 pickersNewEditor(way, "dajSWKON", "dokSWKON", QStringLiteral("Drukarnia"));
             });
         }},
        {"the representative editor opened by \"Nowy\" in the representative picker of a note's editor",
         [&](const Way &way) {
             openCalendar();
             window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"))->cmdNowy->click();
             auto *note = window().windows().findAs<scheduler::dokKVTER>(QStringLiteral("dokKVTER"));
             ASSERT_NE(note, nullptr);
             ASSERT_TRUE(waitFor([&] { return shownByManager(*note); }));
             note->cmdWpiszPrzed->click();
             pickersNewEditor(way, "dajSWPKO", "dokSWPKO", QStringLiteral("Nowak"));
             closeAnswering(*note, ui::Button::No);
         }},
        {"\"Znajdź\" of the correspondence list",
         [&](const Way &way) {
             openLetters();
             searchComesBack(way, "mnuKarZnajdz", QStringLiteral("Faktura"));
         }},
        // The list pop-up's "Znajdź..." over the picker in front.
        {"\"Znajdź\" over the contractor picker of a letter's editor",
         [&](const Way &way) {
             withLettersPicker([&](contractors::RecordListBase &picker) {
                 searchComesBack(way, "mnuRSZnajdz", QStringLiteral("Hurt"));
                 picker.close();
             });
         }},
        {"the print dialog of the contractors' list",
         [&](const Way &way) {
             reports::rapPrint *print = contractorsPrint();
             ASSERT_NE(print, nullptr);
             ASSERT_TRUE(waitFor([&] { return shownByManager(*print) && QApplication::activeWindow() == print; }));
             awayAndBack(*print, way, [print] { print->close(); });
             EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the print dialog went";
         }},
        {"a letter's editor",
         [&](const Way &way) {
             registers::dokKVKOR *letter = newLetter();
             ASSERT_NE(letter, nullptr);
             ASSERT_TRUE(activeSoon(letter));
             // A number typed, then a date begun.
             letter->txtNumdok->setFocus();
             QTest::keyClicks(letter->txtNumdok, QStringLiteral("FV 12"));
             letter->txtData->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(letter->txtData, QStringLiteral("15.0"));
             awayAndBack(*letter, way, [&] { closeAnswering(*letter, ui::Button::No); });
             EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the editor went";
             EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
         }},
        {"the settlement of a purchase document",
         [&](const Way &way) {
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
             whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
                 ASSERT_TRUE(waitFor([&] { return shownByManager(settlement); }));
                 ASSERT_TRUE(activeSoon(&settlement));
                 ASSERT_EQ(QApplication::focusWidget(), settlement.paidBox());
                 settlement.paidBox()->selectAll();
                 awayAndBack(settlement, way, [&settlement] {
                     QTest::keyClicks(settlement.paidBox(), QStringLiteral("500,00"));
                     settlement.okButton()->click();
                 });
             });
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
             EXPECT_TRUE(awayAndBackDone()) << "the settlement went";
             EXPECT_EQ(stored(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Numer = '1'")), "5000000");
         }},
        {"the report preview of the contractors' print dialog",
         [&](const Way &way) {
             reports::rapPrint *print = contractorsPrint();
             ASSERT_NE(print, nullptr);
             whenModal<reports::rapView>([&](reports::rapView &preview) {
                 ASSERT_TRUE(waitFor([&] { return shownByManager(preview) && preview.CRView->pageCount() > 0; }));
                 awayAndBack(preview, way, [&preview] { preview.reject(); });
             });
             print->lstSzablon->setListIndex(0);
             print->cmdPodglad->click();
             EXPECT_TRUE(awayAndBackDone()) << "the preview went";
             print->close();
         }},
        {"the import of contractors",
         [&](const Way &way) {
             whenModal<admin::dlgImport>([&](admin::dlgImport &import) {
                 ASSERT_TRUE(waitFor([&] { return shownByManager(import); }));
                 ASSERT_TRUE(activeSoon(&import));
                 import.txtPlik->setFocus();
                 QTest::keyClicks(import.txtPlik, QStringLiteral("kontrahenci.txt"));
                 awayAndBack(import, way, [&import] { import.reject(); });
             });
             window().runCommand(QStringLiteral("mnuNarzImport"));
             EXPECT_TRUE(awayAndBackDone()) << "the import went";
         }},
    };
    for (const Way &way : ways()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            c.run(way);
            // A case that failed half way leaves the main window as the next one expects it.
            if (x.iconic(window()))
                x.activate(window());
            ASSERT_TRUE(waitFor([this] { return shownByManager(window()); }));
            ASSERT_TRUE(x.settle());
        }
    }
}


// A picker the program hid keeps the field the user typed in when the window system's word that
// it got the input comes late, after the hiding: brought back with the main window or opened
// again by its letter, it has the input in that field, where the late word moved it to the next
// field of the hidden window.
TEST_F(WindowStatesTest, AHiddenPickerKeepsItsFieldThroughALateWordOfTheInput)
{
    createDocumentRegisters();
    startShown();
    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    // How the picker is hidden, and how it comes back.
    struct Hiding {
        const char *name;
        std::function<void(contractors::RecordListBase &)> hide;
        std::function<void()> comeBack;
    };
    const Hiding hidings[] = {
        {"hidden with the main window minimised by the program",
         [this](contractors::RecordListBase &) { window().showMinimized(); }, [this] { x.activate(window()); }},
        {"closed, then opened again", [](contractors::RecordListBase &picker) { picker.close(); },
         [letter] { letter->cmdWpiszKon->click(); }},
    };
    for (const Hiding &hiding : hidings) {
        SCOPED_TRACE(hiding.name);
        contractors::RecordListBase *picker = lettersPicker(*letter);
        ASSERT_NE(picker, nullptr);
        picker->box(0)->setFocus();
        picker->box(0)->clear();
        QTest::keyClicks(picker->box(0), QStringLiteral("Hurt"));
        ASSERT_TRUE(x.settle());
        hiding.hide(*picker);
        ASSERT_TRUE(waitFor([&] { return !picker->isVisible() && !x.viewable(*picker); }));
        ASSERT_TRUE(x.settle());
        // The word that it lost the input, then that it got it back.
        x.focusOut(*picker);
        ASSERT_TRUE(waitFor([] { return QGuiApplication::focusWindow() == nullptr; }));
        x.focusIn(*picker);
        ASSERT_TRUE(x.settle());
        hiding.comeBack();
        ASSERT_TRUE(waitFor([&] { return shownByManager(*picker) && QApplication::activeWindow() == picker; }))
            << seen();
        ASSERT_TRUE(x.settle());
        EXPECT_EQ(QApplication::focusWidget(), picker->box(0)) << seen();
        EXPECT_EQ(str(picker->box(0)->text()), "Hurt");
        picker->close();
        ASSERT_TRUE(waitFor([&] { return !picker->isVisible(); }));
    }
    dialogs.queue(ui::Button::No);
    letter->close();
}


// Alt+Tab back from another program brings the program's windows up as they stood among
// themselves, all above the other program: the main window, a letter, its contractor picker, the
// editor the picker's "Nowy" opened, with the input and what was typed in it, and the reminder,
// which has no owner, over them as it asks to be; where the window manager raised the editor
// alone and left the others behind the other program.
TEST_F(WindowStatesTest, AltTabBackBringsTheProgramsWindowsUpAsTheyStood)
{
    createDocumentRegisters();
    m_other = x.otherProgram();
    startShown();
    noteDueNow();
    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    contractors::RecordListBase *picker = lettersPicker(*letter);
    ASSERT_NE(picker, nullptr);
    picker->cmdNowy_Click();
    QWidget *editor = window().windows().find(QStringLiteral("dokSWKON"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitFor([&] { return shownByManager(*editor) && QApplication::activeWindow() == editor; }));
    window().minuteTick();
    auto *reminder = window().windows().findAs<scheduler::dlgPrzypo>(QStringLiteral("dlgPrzypo"));
    ASSERT_NE(reminder, nullptr);
    ASSERT_TRUE(waitFor([&] { return shownByManager(*reminder); }));
    editor->activateWindow();
    ASSERT_TRUE(activeSoon(editor));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Drukarnia"));
    ASSERT_TRUE(x.settle());
    // The program's windows on the screen from the bottom of the window manager's stack to the
    // top, each marked where it stands under the other program.
    const auto stood = [this] {
        std::vector<std::string> order;
        bool above = false;
        for (const quint32 id : x.stacking()) {
            if (id == m_other)
                above = true;
            else if (const QWidget *w = QWidget::find(WId(id)); w != nullptr && x.viewable(*w))
                order.push_back(str(w->windowTitle()) + (above ? "" : " (under the other program)"));
        }
        return order;
    };
    const std::vector<std::string> expected = stood();
    ASSERT_EQ(expected.size(), 5u);
    const std::string before = seen();
    const std::string input = before.substr(before.find("; active:"));
    x.activate(m_other);
    ASSERT_TRUE(waitFor([&] { return x.focused() == m_other && QApplication::activeWindow() == nullptr; })) << seen();
    ASSERT_TRUE(x.settle());

    x.altTab();
    ASSERT_TRUE(waitFor([&] {
        return QApplication::activeWindow() == editor && x.focused() == quint32(editor->winId());
    })) << seen();
    EXPECT_TRUE(waitFor([&] { return x.settle() && stood() == expected; }));
    EXPECT_EQ(stood(), expected);
    EXPECT_EQ(seen().substr(seen().find("; active:")), input);

    dialogs.queue(ui::Button::No);
    editor->close();
    picker->close();
    dialogs.queue(ui::Button::No);
    letter->close();
    reminder->close();
}


// A click on the main window's title bar a moment after a restore makes the main window active
// and leaves it so, where the input went back to the window the user was in before the restore:
// that window gets it back only where the window manager gives it to the main window of itself.
// The press comes once the letter has the input back, or just as the main window is about to hand
// it on, before the program has taken the press in: its request then reached the window manager
// after the press and undid it.
TEST_F(WindowStatesTest, AClickOnTheMainWindowJustAfterARestoreKeepsTheInputThere)
{
    createDocumentRegisters();
    startShown();
    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    for (const bool asItHandsOn : {false, true}) {
        SCOPED_TRACE(asItHandsOn ? "pressed as the main window hands the input on" : "pressed once the letter has it");
        letter->activateWindow();
        ASSERT_TRUE(activeSoon(letter));
        x.minimise(window());
        ASSERT_TRUE(waitFor([this] { return x.iconic(window()) && window().isMinimized(); }));
        int steps = 0;
        if (asItHandsOn) {
            // The button goes down, and the window manager takes the press, while the program is
            // held in its step.
            window().setHandBackStep([this, &steps] {
                if (steps++ == 0) {
                    x.pressButton(x.titleBar(window()));
                    EXPECT_TRUE(x.syncHeld());
                }
            });
        }
        const auto atEnd = qScopeGuard([this] { window().setHandBackStep({}); });
        x.activate(window());
        if (asItHandsOn) {
            ASSERT_TRUE(waitFor([&steps] { return steps > 0; })) << "the input was not handed on: " << seen();
            x.releaseButton();
        } else {
            ASSERT_TRUE(waitFor([&] { return shownByManager(*letter) && QApplication::activeWindow() == letter; }))
                << seen();
            ASSERT_TRUE(x.settle());
            ASSERT_TRUE(window().handingInputBack());
            x.slowClick(x.titleBar(window()));
        }
        ASSERT_TRUE(waitFor([this] { return !window().handingInputBack(); }));
        // The window manager's focus for the press may come late; nothing takes it away after.
        EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == &window(); })) << seen();
        ASSERT_TRUE(x.settle());
        EXPECT_EQ(QApplication::activeWindow(), &window()) << seen();
    }
    letter->close();
}


// The reminder window can be neither maximised nor minimised: it asks the window manager for
// neither, and a window manager that offers the minimise all the same (openbox does for every
// window it decorates) finds it back in sight at once, where it went out of sight with no place
// in the task bar to bring it back from.
TEST_F(WindowStatesTest, TheReminderCanBeNeitherMinimisedNorMaximised)
{
    startShown();
    noteDueNow();
    window().minuteTick();
    auto *reminder = window().windows().findAs<scheduler::dlgPrzypo>(QStringLiteral("dlgPrzypo"));
    ASSERT_NE(reminder, nullptr);
    ASSERT_TRUE(waitFor([this, reminder] { return shownByManager(*reminder); }));
    ASSERT_TRUE(x.settle());
    EXPECT_FALSE(x.allows(*reminder, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_TRUE(x.allows(*reminder, "_NET_WM_ACTION_CLOSE"));
    x.minimise(*reminder);
    ASSERT_TRUE(x.sync());
    EXPECT_TRUE(waitFor([this, reminder] { return shownByManager(*reminder) && !reminder->isMinimized(); }))
        << "the reminder stays minimised";
    reminder->close();
}

// The reminder minimised by the window manager while the user types in an editor comes back in
// sight without taking the input: the editor keeps it, with what was typed.
TEST_F(WindowStatesTest, TheReminderComesBackWithoutTakingTheInput)
{
    createDocumentRegisters();
    startShown();
    noteDueNow();
    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    window().minuteTick();
    auto *reminder = window().windows().findAs<scheduler::dlgPrzypo>(QStringLiteral("dlgPrzypo"));
    ASSERT_NE(reminder, nullptr);
    ASSERT_TRUE(waitFor([this, reminder] { return shownByManager(*reminder); }));
    letter->activateWindow();
    ASSERT_TRUE(activeSoon(letter));
    letter->txtNumdok->setFocus();
    QTest::keyClicks(letter->txtNumdok, QStringLiteral("FV 12"));
    ASSERT_TRUE(x.settle());
    const std::string before = seen();
    bool minimised = false;
    QObject::connect(reminder->windowHandle(), &QWindow::windowStateChanged, reminder,
                     [&minimised](Qt::WindowState state) { minimised = minimised || state == Qt::WindowMinimized; });
    x.minimise(*reminder);
    ASSERT_TRUE(waitFor([&] { return minimised && shownByManager(*reminder) && !reminder->isMinimized(); }));
    EXPECT_TRUE(waitFor([&] { return x.settle() && seen() == before; }));
    EXPECT_EQ(seen(), before);
    reminder->close();
    dialogs.queue(ui::Button::No);
    letter->close();
}

// A modal window over a modeless one, both closed after the user went away from the program and
// came back, leaves the input with the program: the modal window's closing gives it to the
// modeless one, the modeless one's to the window that opened it, however the user closes them
// (the title bar's close button, Alt+F4, the window's own button), where the window manager
// gave it to the window used before: after Alt+Tab another program's window, after a restore at
// times the main window in place of the letter that opened a picker.
TEST_F(WindowStatesTest, ClosingTheWindowsAfterComingBackLeavesTheInputWithTheProgram)
{
    createDocumentRegisters();
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Indoso, Datazap, Indgko) "
                                 "VALUES (7, 'Hurtownia', 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                  {QDateTime::currentDateTime()});
    }
    m_other = x.otherProgram();
    startShown();
    const auto hasInput = [this](const QWidget &w) {
        return QApplication::activeWindow() == &w && x.focused() == quint32(w.winId());
    };
    // The window manager may take a moment to settle on where the input goes: it stays there.
    const auto keepsInput = [this, &hasInput](const QWidget &w) { return hasInput(w) && x.settle() && hasInput(w); };
    const auto buttonNamed = [](QWidget &w, const QString &text) -> QAbstractButton * {
        for (QAbstractButton *button : w.findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text().remove(u'&') == text)
                return button;
        }
        return nullptr;
    };
    // How the user closes a window that has the input.
    struct Closing {
        const char *name;
        std::function<void(QWidget &, QAbstractButton *own)> close;
    };
    const Closing closings[] = {
        {"the title bar's close button", [this](QWidget &w, QAbstractButton *) { x.close(w); }},
        {"Alt+F4", [this](QWidget &, QAbstractButton *) { x.altF4(); }},
        {"Esc", [this](QWidget &, QAbstractButton *) { x.key(0xff1b); }},
        {"its own button",
         [](QWidget &, QAbstractButton *own) {
             ASSERT_NE(own, nullptr);
             QTest::mouseClick(own, Qt::LeftButton);
         }},
    };
    // Each opens the modeless window over `opener` and returns it; then opens the modal one over
    // it, which runs `act` and returns once it is closed. The buttons that close each, by their
    // text (none: the window is closed by the other ways alone).
    struct Case {
        const char *name;
        std::function<QWidget *(QWidget *&opener)> modeless;
        std::function<void(QWidget &modeless, std::function<void(QWidget &)> act)> modal;
        QString modelessButton;
        QString modalButton;
    };
    QPointer<registers::dokKVKOR> letter;
    const Case cases[] = {
        {"the contractor editor opened by \"Nowy\" in the picker of a letter's editor",
         [this, &letter](QWidget *&opener) -> QWidget * {
             letter = newLetter();
             if (letter.isNull())
                 return nullptr;
             opener = letter;
             letter->cmdWpiszKon->click();
             return window().windows().find(QStringLiteral("dajSWKON"));
         },
         [this](QWidget &picker, std::function<void(QWidget &)> act) {
             static_cast<contractors::RecordListBase &>(picker).cmdNowy_Click();
             QWidget *editor = window().windows().find(QStringLiteral("dokSWKON"));
             ASSERT_NE(editor, nullptr);
             const QPointer<QWidget> open(editor);
             act(*editor);
             ASSERT_TRUE(waitFor([&] { return open.isNull() || !open->isVisible(); }));
         },
         QStringLiteral("Zamknij"), QStringLiteral("Anuluj")},
    };
    // The window manager's restore and Alt+Tab back from another program.
    const std::vector<Way> all = ways();
    for (const Way &way : {all.front(), all.back()}) {
        for (const Closing &closing : closings) {
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + way.name + ", closed by " + closing.name);
                const std::string by = closing.name;
                if (by == "its own button" && c.modalButton.isEmpty())
                    continue;
                QWidget *opener = nullptr;
                QWidget *modeless = c.modeless(opener);
                ASSERT_NE(modeless, nullptr);
                ASSERT_TRUE(waitFor([&] { return shownByManager(*modeless) && hasInput(*modeless); })) << seen();
                bool closed = false;
                c.modal(*modeless, [&](QWidget &modal) {
                    ASSERT_TRUE(waitFor([&] { return shownByManager(modal) && hasInput(modal); })) << seen();
                    way.leave();
                    ASSERT_TRUE(waitFor(way.left)) << seen();
                    ASSERT_TRUE(x.settle());
                    way.comeBack(modal);
                    ASSERT_TRUE(waitFor([&] { return shownByManager(modal) && hasInput(modal); })) << seen();
                    ASSERT_TRUE(x.settle());
                    dialogs.clear();
                    dialogs.queue(ui::Button::No);
                    closing.close(modal, buttonNamed(modal, c.modalButton));
                    closed = true;
                });
                ASSERT_TRUE(closed);
                EXPECT_TRUE(waitFor([&] { return keepsInput(*modeless); }))
                    << "after the modal window: " << seen() << ", the window manager's input with " << x.focused()
                    << ", the keyboard with " << x.keyboard()
                    << (x.focused() == m_other ? " (the other program)" : "");
                ASSERT_TRUE(x.settle());
                const QPointer<QWidget> going(modeless);
                dialogs.clear();
                dialogs.queue(ui::Button::No);
                closing.close(*modeless, buttonNamed(*modeless, c.modelessButton));
                EXPECT_TRUE(waitFor([&] { return (going.isNull() || !going->isVisible()) && keepsInput(*opener); }))
                    << "after the modeless window: " << seen() << ", the window manager's input with " << x.focused()
                    << ", the keyboard with " << x.keyboard() << ", the window that opened it " << opener->winId()
                    << (x.focused() == m_other ? " (the other program)" : "");
                ASSERT_TRUE(x.settle());
                if (!letter.isNull()) {
                    dialogs.clear();
                    dialogs.queue(ui::Button::No);
                    letter->close();
                    ASSERT_TRUE(waitFor([&] { return letter.isNull() || !letter->isVisible(); }));
                }
                ASSERT_TRUE(x.settle());
            }
        }
    }
}

}  // namespace
}  // namespace kv::app

