/*
 * Checks the templates dictionary, whose content is rich text kept as RTF in swszu.Tresc. The
 * first test works on the store alone, the second on a real window whose edit button opens the
 * rich-text editor. Saving in the editor only marks the entry as changed; the table is written
 * when the window's own save button is clicked.
 */
#include "dictionary_fixture.h"

#include "dictionaries/dictionary_window.h"
#include "platform/richtext/frmrichbox.h"
#include "platform/richtext/rtf_reader.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace kv::dictionaries::test {
namespace {

constexpr int kTemplateName = 1;
constexpr int kContent = 2;

// Compares content by its text, since the RTF source also carries control words and escapes. Input
// that cannot be read as RTF fails the calling test.
QString plainOf(const QString &rtf)
{
    QTextDocument document;
    EXPECT_TRUE(richtext::readRtfText(rtf, document));
    return document.toPlainText();
}

class TemplateTest : public DictionaryTest {
protected:
    // Clicks the edit button; `inEditor` acts in the rich-text window while it is shown.
    void edit(DictionaryWindow &window, const std::function<void(richtext::frmRichBox &)> &inEditor)
    {
        // Set before the click, because the callback runs from the event loop that turns while the
        // editor is open inside click(). That is also why inEditor may be captured by reference.
        // The action has to close the editor, or click() does not return.
        QTimer::singleShot(0, [&inEditor] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *editor = qobject_cast<richtext::frmRichBox *>(w); editor && editor->isVisible()) {
                    inEditor(*editor);
                    return;
                }
            }
            ADD_FAILURE() << "no editor shown";
        });
        window.findChild<QToolButton *>(QStringLiteral("cmdEdytTresc"))->click();
    }

    std::unique_ptr<DictionaryWindow> window()
    {
        return std::make_unique<DictionaryWindow>(*findDictionary(QStringLiteral("sloSWSZU")), services(), QString());
    }
};

TEST_F(TemplateTest, ContentIsNeverStoredNull)
{
    db.execute(QStringLiteral("INSERT INTO swszu (nazwa, Tresc) VALUES ('Stare', NULL)"));
    DictionaryStore s = store(QStringLiteral("sloSWSZU"));
    s.load();
    EXPECT_TRUE(s.values().at(kContent).toString().isEmpty());
    // Only the name is changed here, yet the save also replaces the Null content with an RTF
    // document that holds no text.
    s.setValue(kTemplateName, QStringLiteral("Stare 2"));
    ASSERT_TRUE(s.Zapisz());
    const QString stored = scalar(QStringLiteral("SELECT Tresc FROM swszu")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf"))) << stored.toStdString();
    EXPECT_TRUE(plainOf(stored).isEmpty());

    s.Nowy();
    s.setValue(kTemplateName, QStringLiteral("Upoważnienie"));
    ASSERT_TRUE(s.Zapisz());
    // Both rows count: the old one repaired by its save and the new one whose content was never
    // touched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swszu WHERE Tresc LIKE '{\\rtf%'")).toInt(), 2);
}

TEST_F(TemplateTest, EditorSaveIsAChangeAndItsCancelIsNone)
{
    db.execute(QStringLiteral("INSERT INTO swszu (nazwa, Tresc) VALUES ('Umowa', NULL)"));
    auto w = window();
    QPushButton *save = w->button(QStringLiteral("cmdZapisz"));
    ASSERT_FALSE(save->isEnabled());

    // Cancelled, and closed by its close box: nothing changes.
    edit(*w, [](richtext::frmRichBox &editor) {
        // Text typed before the cancel must not reach the entry, so the window's save button stays
        // disabled.
        editor.setText(QStringLiteral("inny"));
        editor.cmdAnuluj->click();
    });
    EXPECT_FALSE(save->isEnabled());
    edit(*w, [](richtext::frmRichBox &editor) { editor.close(); });
    EXPECT_FALSE(save->isEnabled());

    // Saved unchanged: a change all the same.
    edit(*w, [](richtext::frmRichBox &editor) { editor.cmdZapisz->click(); });
    EXPECT_TRUE(save->isEnabled());

    // The field menus insert their markers as written.
    edit(*w, [](richtext::frmRichBox &editor) {
        // The ampersand marks the menu's shortcut letter and is no part of its title.
        ASSERT_EQ(editor.mnuPolaGrupa.at(0)->title().remove(u'&'), QStringLiteral("Upoważnienie"));
        ASSERT_EQ(editor.mnuGrupa.at(0).size(), 3);
        ASSERT_EQ(editor.mnuGrupa.at(2).size(), 2);
        // The second entry of the first group and the second of the third; the markers they insert
        // are looked for in the stored text below.
        editor.mnuGrupa.at(0).at(1)->trigger();
        editor.mnuGrupa.at(2).at(1)->trigger();
        editor.cmdZapisz->click();
    });
    save->click();
    const QString stored = scalar(QStringLiteral("SELECT Tresc FROM swszu")).toString();
    EXPECT_TRUE(plainOf(stored).contains(QStringLiteral("@UpowaznienieDataWaznosci")));
    EXPECT_TRUE(plainOf(stored).contains(QStringLiteral("@UzytkownikNazwa")));

    // A user who may only view gets nothing from a save in the editor.
    viewOnly = true;
    // A second window is built after the flag is set. The same editor save that counted as a
    // change above leaves its save button disabled.
    auto seen = window();
    edit(*seen, [](richtext::frmRichBox &editor) { editor.cmdZapisz->click(); });
    EXPECT_FALSE(seen->button(QStringLiteral("cmdZapisz"))->isEnabled());
}

}  // namespace
}  // namespace kv::dictionaries::test
