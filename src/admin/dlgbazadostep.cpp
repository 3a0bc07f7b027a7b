#include "admin/dlgbazadostep.h"

#include "core/button_row.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::admin {

namespace {

const QString kCaption = QStringLiteral("Dostęp użytkownika do rejestrów");
const QString kChoices = QStringLiteral("LIST p;Podgląd|e;Edycja|x;Brak");

}  // namespace

dlgBazaDostep::dlgBazaDostep(AdminEnvironment env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    txtUser = new QLineEdit(this);
    txtUser->setMaxLength(20);
    txtUser->setReadOnly(true);
    lists::ControlEnable(*txtUser, false, m_env.readOnlyBackground);
    auto *label = new QLabel(QStringLiteral("Użytkownik:"), this);
    label->setBuddy(txtUser);

    parDostep = new controls::DrvParam(this);
    parDostep->setDatabase(m_env.database);
    parDostep->setCaptions(QStringLiteral("Rodzaj: Nazwa rejestru"), QStringLiteral("Dostęp"));
    parDostep->setColumnWidth(0, 300);
    parDostep->horizontalHeader()->setStretchLastSection(true);
    QPalette palette = parDostep->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    parDostep->setPalette(palette);
    parDostep->setMinimumSize(460, 260);

    auto *user = new QHBoxLayout;
    user->addWidget(label);
    user->addWidget(txtUser, 1);
    QHBoxLayout *buttons =
        core::buttonRow(this, {{&cmbOk, QStringLiteral("OK")}, {&cbAnuluj, QStringLiteral("Anuluj")}});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(user);
    layout->addWidget(parDostep, 1);
    layout->addLayout(buttons);

    connect(cmbOk, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    connect(cbAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgBazaDostep::Odczyt(const QString &indprg, const QString &indoso, const QString &userRow)
{
    ui::BusyCursor busy;
    m_indoso = indoso;
    const qsizetype tab = userRow.indexOf(u'\t');
    txtUser->setText(tab >= 0 ? userRow.mid(tab + 1) : userRow);
    parDostep->setRows(1);
    m_tables.clear();
    if (!m_env.database)
        return;
    try {
        m_tables = core::readRegisterAccess(*m_env.database, indoso, indprg);
        for (const core::TableAccess &t : m_tables) {
            for (const core::RegisterRow &r : t.registers) {
                parDostep->RowAdd(r.title, r.id, QStringLiteral("COMBO"),
                                  r.access.isEmpty() ? QVariant() : QVariant(r.access), QStringLiteral("TEXT"), 0,
                                  t.table.table, kChoices, QStringLiteral("(wg uprawnień)"));
            }
        }
        if (parDostep->Rows() > 1)
            parDostep->setRow(1);
    } catch (const std::exception &) {
        if (m_env.errorShow)
            m_env.errorShow(kCaption + QStringLiteral(":Odczyt"));
    }
}

bool dlgBazaDostep::Zapisz()
{
    if (!m_env.database)
        return false;
    // The rows were added table after table, register after register.
    QList<core::TableAccess> chosen = m_tables;
    int row = 1;
    for (core::TableAccess &t : chosen) {
        for (core::RegisterRow &r : t.registers)
            r.access = parDostep->Value(row++).toString();
    }
    ui::BusyCursor busy;
    try {
        QString tooLong;
        if (!core::saveRegisterAccess(*m_env.database, m_indoso, chosen, &tooLong)) {
            busy.restore();
            m_env.dialogs->message(
                QStringLiteral("Ustawienia dostępu do rejestrów rodzaju \"") + tooLong +
                    QStringLiteral("\" nie mieszczą się w parametrze bazy danych (") +
                    QString::number(core::kParameterLength) +
                    QStringLiteral(" znaków). Ustaw \"(wg uprawnień)\" dla części rejestrów i spróbuj ponownie."),
                kCaption, ui::Buttons::Ok, ui::Icon::Warning);
            return false;
        }
        return true;
    } catch (const std::exception &) {
        if (m_env.errorShow)
            m_env.errorShow(kCaption + QStringLiteral(":Zapisz"));
        return false;
    }
}

}  // namespace kv::admin
