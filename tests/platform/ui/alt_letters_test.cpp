#include "platform/ui/alt_letters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// A key pressed in a box with the guard on the application: what the box holds afterwards.
QString typed(QWidget &box, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&box, &press);
    if (auto *line = qobject_cast<QLineEdit *>(&box))
        return line->text();
    return static_cast<QPlainTextEdit &>(box).toPlainText();
}

TEST(AltLetterGuardTest, AnAltLetterNothingTookIsNotTypedWhileAltGrCharactersAre)
{
    kv::ui::AltLetterGuard guard;
    qApp->installEventFilter(&guard);
    QLineEdit line(QStringLiteral("Złoty polski"));
    line.end(false);
    EXPECT_EQ(typed(line, Qt::Key_M, Qt::AltModifier, QStringLiteral("m")), QStringLiteral("Złoty polski"));
    EXPECT_EQ(typed(line, Qt::Key_3, Qt::AltModifier, QStringLiteral("3")), QStringLiteral("Złoty polski"));
    // AltGr+L types "ł"; a plain key types its letter.
    EXPECT_EQ(typed(line, Qt::Key_L, Qt::AltModifier, QStringLiteral("ł")), QStringLiteral("Złoty polskił"));
    EXPECT_EQ(typed(line, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")), QStringLiteral("Złoty polskiła"));
    QPlainTextEdit text;
    EXPECT_EQ(typed(text, Qt::Key_M, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("M")), QString());
    qApp->removeEventFilter(&guard);
}

}  // namespace
