#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QStringList>

namespace kv::scheduler {

// Keeps the message boxes raised while a transaction is open and shows them afterwards, so that
// nobody waits on a box while the database is locked. Each kept box is answered with its
// default button.
class OdroczoneKomunikaty final : public ui::DialogService {
public:
    explicit OdroczoneKomunikaty(ui::DialogService &docelowe) : m_docelowe(docelowe) {}

    // Shows the kept boxes on the real service, in order, and forgets them.
    void pokaz();
    bool puste() const { return m_komunikaty.isEmpty(); }
    // The texts kept so far.
    QStringList teksty() const;

    ui::Button message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                       std::optional<ui::Button> defaultButton) override;
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> inputPassword(const QString &, const QString &) override { return {}; }
    std::optional<QString> openFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QString> saveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QString> folder(const QString &, const QString &) override { return {}; }

private:
    struct Komunikat {
        QString tekst;
        QString tytul;
        ui::Icon ikona;
    };
    ui::DialogService &m_docelowe;
    QList<Komunikat> m_komunikaty;
};

}  // namespace kv::scheduler
