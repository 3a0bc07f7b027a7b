#include "platform/controls/paged_combo.h"

#include "support/keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv::controls {
namespace {

// A long list in memory that counts what is asked of it: "Pozycja 00001" to "Pozycja 05000",
// with codes 1 to 5000, and a few others at the end.
class CountedPages : public grid::EntryPages {
public:
    CountedPages()
    {
        for (int n = 1; n <= 5000; ++n)
            m_texts << QString("Pozycja %1").arg(n, 5, 10, QChar('0'));
        m_texts << "Rachunek" << "rata" << "Zakup";
    }
    int size() const { return int(m_texts.size()); }
    QString text(int code) const { return m_texts.at(code - 1); }

    QList<grid::PagedEntry> read(const std::optional<QVariantList> &from, bool backwards, int limit) const override
    {
        ++reads;
        longest = std::max(longest, limit);
        QList<grid::PagedEntry> out;
        int at = from ? from->value(0).toInt() + (backwards ? -1 : 1) : (backwards ? size() - 1 : 0);
        for (; at >= 0 && at < size() && out.size() < limit; at += backwards ? -1 : 1)
            out << entry(at);
        return out;
    }
    std::optional<grid::PagedEntry> find(const QVariant &code) const override
    {
        ++reads;
        const int at = code.toInt() - 1;
        return at >= 0 && at < size() ? std::optional(entry(at)) : std::nullopt;
    }
    std::optional<grid::PagedEntry> search(const QString &typed, const std::optional<QVariantList> &from) const override
    {
        ++reads;
        const int start = from ? from->value(0).toInt() + 1 : 0;
        for (int k = 0; k < size(); ++k) {
            const int at = (start + k) % size();
            if (grid::beginsWithTyped(m_texts.at(at), typed))
                return entry(at);
        }
        return std::nullopt;
    }

    mutable int reads = 0;
    mutable int longest = 0;

private:
    grid::PagedEntry entry(int at) const { return {at + 1, m_texts.at(at), {at}}; }
    QStringList m_texts;
};

class PagedComboTest : public ::testing::Test {
protected:
    PagedComboTest()
    {
        auto *layout = new QVBoxLayout(&window);
        combo = new PagedCombo;
        combo->setCanbenull(true);
        combo->setNullstring("(brak)");
        layout->addWidget(combo);
        combo->setPages(pages);
        window.show();
        combo->setFocus();
    }
    ~PagedComboTest() override
    {
        QApplication::setKeyboardInputInterval(m_interval);
        QApplication::processEvents();
    }

    // Each key typed from now on starts a new search, or goes on with the last.
    static void typingGoesOn(bool goOn) { QApplication::setKeyboardInputInterval(goOn ? 60000 : 0); }

    QString shown(int row) const { return combo->popupList()->model()->index(row, 0).data().toString(); }
    int rows() const { return combo->popupList()->model()->rowCount(); }
    QString current() const { return combo->popupList()->currentIndex().data().toString(); }

    std::shared_ptr<CountedPages> pages = std::make_shared<CountedPages>();
    QWidget window;
    PagedCombo *combo = nullptr;

private:
    int m_interval = QApplication::keyboardInputInterval();
};

// The closed list reads nothing until the user moves in it, then one entry (or one search) a key:
// the next, the one before (the empty choice before the first), the first and the last, and the
// next that begins with what is typed.
TEST_F(PagedComboTest, KeysOnTheClosedListReadOneEntryAKey)
{
    EXPECT_EQ(pages->reads, 0);
    EXPECT_EQ(combo->ItemText(), "(brak)");
    EXPECT_EQ(combo->currentText(), "(brak)");
    int changed = 0;
    QObject::connect(combo, &PagedCombo::valueChanged, [&changed] { ++changed; });
    typingGoesOn(false);
    const struct {
        int key;
        const char *text;
        QVariant value;
    } steps[] = {
        {Qt::Key_Down, nullptr, 1},     {Qt::Key_Down, nullptr, 2},     {Qt::Key_Up, nullptr, 1},
        {Qt::Key_Up, nullptr, {}},      {Qt::Key_Up, nullptr, {}},      {Qt::Key_End, nullptr, 5003},
        {Qt::Key_PageDown, nullptr, 5003}, {Qt::Key_PageUp, nullptr, 5002}, {Qt::Key_Home, nullptr, {}},
        {0, "r", 5001},                 {0, "r", 5002},                 {0, "p", 1},
    };
    int changes = 0;
    QVariant before;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.text ? s.text : QKeySequence(s.key).toString().toStdString());
        const int reads = pages->reads;
        if (s.text) {
            typeText(combo, QString::fromUtf8(s.text));
        } else {
            key(combo, s.key);
        }
        EXPECT_LE(pages->reads - reads, 1);
        EXPECT_LE(pages->longest, 1);
        EXPECT_EQ(combo->Value(), s.value);
        EXPECT_EQ(combo->currentText(), s.value.isValid() ? pages->text(s.value.toInt()) : QString("(brak)"));
        changes += before != s.value ? 1 : 0;
        before = s.value;
    }
    EXPECT_EQ(changed, changes);

    // Typed on, the text goes on from the entry it found.
    typeText(combo, "P");
    typingGoesOn(true);
    typeText(combo, "ozycja 0421");
    EXPECT_EQ(combo->Value(), 4210);
    combo->setValue(17);
    EXPECT_EQ(combo->currentText(), "Pozycja 00017");
    combo->setValue(99999);
    EXPECT_FALSE(combo->Value().isValid()) << "a code no entry has chooses nothing";
}

// The open list shows the empty choice and the first page, reads the next page as the user comes
// near the end of what it holds and lets go of what lies far behind; End and Home read the last
// and the first page, a typed text the entries around what it finds; Enter chooses.
TEST_F(PagedComboTest, TheOpenListReadsAPageAtATimeAndHoldsFew)
{
    combo->showPopup();
    ASSERT_NE(combo->popupList(), nullptr);
    QAbstractItemView *list = combo->popupList();
    EXPECT_EQ(rows(), 1 + PagedCombo::kPage);
    EXPECT_EQ(shown(0), "(brak)");
    EXPECT_EQ(shown(1), "Pozycja 00001");
    EXPECT_EQ(current(), "(brak)");

    QScrollBar *bar = list->verticalScrollBar();
    // As the user drags the bar down, the list laid out again between two moves.
    const auto drag = [bar](bool down) {
        for (int i = 0; i < 40; ++i) {
            bar->setValue(down ? bar->maximum() : bar->minimum());
            QApplication::processEvents();
        }
    };
    drag(true);
    EXPECT_LE(rows(), PagedCombo::kHeldAtMost + 1);
    EXPECT_NE(shown(0), "(brak)") << "the top went";
    const QString far = shown(rows() - 1);
    EXPECT_GT(far, "Pozycja 03000");
    drag(false);
    EXPECT_EQ(shown(0), "(brak)") << "back at the top";
    EXPECT_EQ(shown(1), "Pozycja 00001");
    EXPECT_LE(rows(), PagedCombo::kHeldAtMost + 1);
    EXPECT_LE(pages->longest, PagedCombo::kPage);

    key(list, Qt::Key_End);
    EXPECT_EQ(current(), "Zakup");
    key(list, Qt::Key_Up);
    EXPECT_EQ(current(), "rata");
    key(list, Qt::Key_Home);
    EXPECT_EQ(current(), "(brak)");
    typingGoesOn(false);
    typeText(list, "P");
    typingGoesOn(true);
    typeText(list, "ozycja 0350");
    EXPECT_EQ(current(), "Pozycja 03500");
    key(list, Qt::Key_Down);
    EXPECT_EQ(current(), "Pozycja 03501");
    EXPECT_EQ(combo->Value(), QVariant()) << "nothing is chosen before Enter";
    int changed = 0;
    QObject::connect(combo, &PagedCombo::valueChanged, [&changed] { ++changed; });
    key(list, Qt::Key_Return);
    EXPECT_EQ(combo->popupList(), nullptr);
    EXPECT_EQ(combo->Value(), 3501);
    EXPECT_EQ(changed, 1);

    // Opened again, around the chosen entry; the pointer moved over a row makes it current, a
    // click chooses it; Esc closes the list alone.
    combo->showPopup();
    list = combo->popupList();
    EXPECT_EQ(current(), "Pozycja 03501");
    EXPECT_TRUE(shown(0) < "Pozycja 03501" && shown(rows() - 1) > "Pozycja 03501");
    const QPoint at = list->visualRect(list->model()->index(list->currentIndex().row() + 2, 0)).center();
    QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(current(), "Pozycja 03503");
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &click);
    }
    EXPECT_EQ(combo->Value(), 3503);
    EXPECT_EQ(combo->popupList(), nullptr);
    combo->showPopup();
    EXPECT_TRUE(escapeClosesOnlyThePopUp(&window));
    EXPECT_EQ(combo->Value(), 3503);
}

}  // namespace
}  // namespace kv::controls
