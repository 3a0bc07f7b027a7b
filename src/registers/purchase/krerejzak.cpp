#include "registers/purchase/krerejzak.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "registers/purchase/dlgparrejzak.h"
#include "registers/purchase/register_row.h"
#include "shell/listfillers_combo.h"
#include "shell/numbering.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Zudidov rejestru dokumentów zakupu");
const QString kRegisters = QStringLiteral("SELECT indrza, nazwa FROM swrza ORDER BY nazwa");
const QString kParamsDialog = QStringLiteral("dlgParRejZak");

// The pages in the order of the stack; "SprawdzUsun" shares the page of "Sprawdz".
const QStringList kPages = {QStringLiteral("Start"),       QStringLiteral("Nowy"),       QStringLiteral("Modyfikuj"),
                            QStringLiteral("Usun"),        QStringLiteral("Dokumenty"),  QStringLiteral("Rodzaj"),
                            QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"),   QStringLiteral("Poczatkowe"),
                            QStringLiteral("Sprawdz"),     QStringLiteral("Koniec")};

}  // namespace

kreRejzak::kreRejzak(RegisterDialogServices services, QWidget *parent)
    : RegisterWizard(zakWizardFlow(), kPages, parent), m_services(std::move(services))
{
    makeRegisterDialog(this, QStringLiteral("kreRejzak"), kCaption);
    db::Database *database = m_services.database;

    auto *outer = new QVBoxLayout(this);
    m_frame = addWizardFrame(this, outer, QStringLiteral("#3f6f4f"), TitlePlace::BelowPages);

    m_start = addWizardStartPage(m_frame.pages);
    const WizardNamePage name = addWizardNamePage(m_frame.pages, QStringLiteral("Nazwa nowego rejestru np. Dokumenty VAT, Rachunki."),
                                                  kRegisters, QStringLiteral("SWRZA"), database);
    m_nazwa = name.name;
    m_rejestry = name.registers;
    m_rejestrMod = addWizardRegisterPage(m_frame.pages, RegisterChoice::Modify, kRegisters, QStringLiteral("SWRZA"), database);
    m_rejestrUsun = addWizardRegisterPage(m_frame.pages, RegisterChoice::Delete, kRegisters, QStringLiteral("SWRZA"), database);
    QVBoxLayout *l = nullptr;
    // Dokumenty
    QWidget *p = wizardPage(QStringLiteral("pboxDokumenty"), l);
    m_rodzaj = new controls::DrvCombo(p);
    m_rodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    m_rodzaj->setSql(QStringLiteral("LIST V;Rejestr dokumentów VAT|R;Rejestr rachunków|O;Ogólny rejestr uproszczony"));
    addCaptioned(l, QStringLiteral("Rodzaj rejestru"), m_rodzaj, p);
    m_dokumenty = new controls::DrvListCheck(p);
    m_dokumenty->setObjectName(QStringLiteral("lstDokumenty"));
    m_dokumenty->setSlownik(QStringLiteral("SWDZA"));
    m_dokumenty->setDatabase(database);
    m_dokumenty->setSql(QStringLiteral("SELECT inddok, nazwa FROM swdza ORDER BY nazwa"));
    addCaptioned(l, QStringLiteral("Zaznacz dokumenty występujące w rejestrze"), m_dokumenty, p);
    auto *row = new QHBoxLayout;
    m_roboczy = namedBox(QStringLiteral("cbRoboczy"), QStringLiteral("Rejestr roboczy"), p);
    auto *defineKinds = new QPushButton(QStringLiteral("Definiuj dokumenty..."), p);
    defineKinds->setObjectName(QStringLiteral("cmdDokumenty"));
    defineKinds->setAutoDefault(false);
    row->addWidget(m_roboczy);
    row->addStretch();
    row->addWidget(defineKinds);
    l->addLayout(row);
    m_frame.pages->addWidget(p);
    // Rodzaj
    p = wizardPage(QStringLiteral("pboxRodzaj"), l);
    m_waluta = new controls::DrvCombo(p);
    m_waluta->setObjectName(QStringLiteral("cmbWaluta"));
    m_waluta->setSql(QStringLiteral("SELECT indwal, indwal FROM swwal ORDER BY indwal"));
    m_waluta->setSlownik(QStringLiteral("SWWAL"));
    m_waluta->setDatabase(database);
    addCaptioned(l, QStringLiteral("Rejestr prowadzony w walucie:"), m_waluta, p);
    m_stawkiVAT = namedBox(QStringLiteral("cbStawkiVAT"), QStringLiteral("Rejestracja wartości dokumentów wg stawek VAT"), p);
    m_termin = namedBox(QStringLiteral("cbTermin"), QStringLiteral("Rejestracja sposobu i terminu płatności"), p);
    m_wyroznik = namedBox(QStringLiteral("cbWyroznik"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem #1"), p);
    m_wyroznik2 = namedBox(QStringLiteral("cbWyroznik2"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem #2"), p);
    m_zatwierdzanie = namedBox(QStringLiteral("cbZatwierdzanie"), QStringLiteral("Zatwierdzanie dokumentów"), p);
    for (QCheckBox *b : {m_stawkiVAT, m_termin, m_wyroznik, m_wyroznik2, m_zatwierdzanie})
        l->addWidget(b);
    l->addStretch();
    m_frame.pages->addWidget(p);
    const WizardContinuity continuity = addWizardContinuityPage(m_frame.pages, false);
    m_miesieczna = continuity.monthly;
    m_roczna = continuity.yearly;
    m_numAuto = continuity.autoNumbering;
    m_numEdycja = continuity.numbersEditable;
    const WizardNumberPage number = addWizardNumberPage(m_frame.pages);
    m_form = number.form;
    m_przykNum = number.example;
    // Poczatkowe
    p = wizardPage(QStringLiteral("pboxPocz"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Ustawienia początkowe dokumentu"), p));
    m_inddok = nullableCombo(QStringLiteral("cmbInddok"), QString(), QStringLiteral("SWDZA"), nullptr, p);
    addCaptioned(l, QStringLiteral("&Dokument"), m_inddok, p);
    m_indfpl = nullableCombo(QStringLiteral("cmbIndfpl"), QStringLiteral("SELECT indfpl, nazwa FROM swfpl ORDER BY nazwa"),
                             QStringLiteral("SWFPL"), database, p);
    addCaptioned(l, QStringLiteral("&Forma płatności"), m_indfpl, p);
    m_startDot = addWizardStartLines(l, p);
    l->addStretch();
    m_frame.pages->addWidget(p);
    m_param = addWizardTextPage(m_frame.pages, QStringLiteral("pboxSprawdz"), QStringLiteral("txtParam"),
                                QStringLiteral("Sprawdź ustawione parametry kreatora"));
    m_koniec = addWizardTextPage(m_frame.pages, QStringLiteral("pboxKoniec"), QStringLiteral("txtKoniec"), QString());

    m_buttons = addWizardButtons(this, outer);
    resize(600, 400);

    connect(m_rodzaj, &controls::DrvCombo::valueChanged, this, [this] { kindRule(); });
    connect(m_dokumenty, &controls::DrvListCheck::valueChanged, this, [this] { fillStartDocuments(); });
    connect(m_form, &NumberForm::changed, this, [this] { ShowNumberExamples(); });
    // The dictionary opens over the wizard; no dictionary write reaches the wizard while it is
    // shown, so it reads the kinds again itself when the dictionary closed, keeping the ticks.
    connect(defineKinds, &QPushButton::clicked, this, [this] {
        if (!m_services.openDictionary)
            return;
        m_services.openDictionary(QStringLiteral("sloSWDZA"), this);
        if (m_dokumenty->sql().isEmpty())
            return;
        const QVariant start = m_inddok->Value();
        try {
            m_dokumenty->Refresh();
        } catch (const std::exception &) {
            if (m_services.errorShow)
                m_services.errorShow(kCaption + QStringLiteral(":cmdDokumenty_Click"));
        }
        fillStartDocuments();
        m_inddok->setValue(start);
    });

    // Loading. A list that cannot be read stays empty.
    ui::BusyCursor busy;
    refreshEach(m_rejestry, m_rejestrMod, m_rejestrUsun, m_waluta, m_indfpl, m_rodzaj, m_dokumenty);
    // The home currency is proposed when it is defined.
    if (m_waluta->Exists(QStringLiteral("PLN")))
        m_waluta->setValue(QStringLiteral("PLN"));
    m_form->part2()->setValue(QStringLiteral("/Miesiąc"));
    m_form->part3()->setValue(QStringLiteral("/Rok[2]"));
    // A register needs its kind, and the kind decides which document kinds the page lists: the
    // wizard starts with the register of VAT documents, so no register can reach its creation
    // without a kind.
    m_rodzaj->setValue(QStringLiteral("V"));
    fillStartDocuments();
    setParts();
}

void kreRejzak::info(const QString &text)
{
    m_services.dialogs->message(text, m_services.title, ui::Buttons::Ok, ui::Icon::Information);
}

void kreRejzak::kindRule()
{
    const ZakKindRule rule = zakKindRule(m_rodzaj->Value().toString());
    m_stawkiVAT->setEnabled(rule.ratesEnabled);
    if (rule.ratesCleared)
        m_stawkiVAT->setChecked(false);
    if (rule.documentsSql.isEmpty()) {
        m_dokumenty->Clear();
        m_dokumenty->setSql(QString());
        return;
    }
    m_dokumenty->setSql(rule.documentsSql);
    try {
        m_dokumenty->Refresh();
    } catch (const std::exception &) {
        m_dokumenty->Clear();
    }
    fillStartDocuments();
}

void kreRejzak::fillStartDocuments()
{
    shell::DrvComboEntries entries(*m_inddok);
    try {
        shell::WypelnijDokZak(m_dokumenty->Value(), entries, QStringLiteral("(brak)"), false, *m_services.database);
    } catch (const std::exception &) {
        m_inddok->Clear();
    }
}

void kreRejzak::ShowNumberExamples()
{
    const QDate today = m_services.clock->today();
    m_przykNum->setText(numberExamples(m_form->rawTemplate(), m_miesieczna->isChecked(), today));
}

bool kreRejzak::checkPage()
{
    ui::DialogService &dialogs = *m_services.dialogs;
    const QString &title = m_services.title;
    if (m_page == u"Modyfikuj" && !wizardRegisterChosen(*m_rejestrMod, dialogs, title))
        return false;
    if (m_page == u"Usun") {
        if (!wizardRegisterChosen(*m_rejestrUsun, dialogs, title))
            return false;
        qint32 count = 0;
        if (!wizardDeleteConfirmed(*m_services.database, shell::RegisterKind::Purchase, m_rejestrUsun->Value().toInt(), dialogs,
                                   title, count))
            return false;
        m_deleteCount = count;
    }
    if (m_page == u"Nowy" && m_nazwa->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        m_nazwa->setFocus();
        return false;
    }
    if (m_page == u"Dokumenty" && m_dokumenty->Value().isEmpty()) {
        info(QStringLiteral("Zaznacz przynajmniej jeden dokument, który będzie występował w rejestrze. Definicja dokumentów - "
                            "menu Słownik, polecenie Dokumenty zakupu."));
        m_dokumenty->setFocus();
        return false;
    }
    if (m_page == u"Rodzaj" && m_waluta->ItemText().isEmpty() && !m_waluta->entries().isEmpty()) {
        info(QStringLiteral("Wybierz walutę, w której będzie prowadzony rejestr."));
        m_waluta->setFocus();
        return false;
    }
    if (m_page == u"Rodzaj" && m_waluta->ItemText().isEmpty()) {
        if (dialogs.message(QStringLiteral("Wymagane jest wprowadzenie waluty, w której będzie prowadzony rejestr. Waluty nie "
                                           "zostały jeszcze wprowadzone. Chcesz wprowadzić waluty teraz?"),
                            title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) == ui::Button::Yes &&
            m_services.openDictionary)
            m_services.openDictionary(QStringLiteral("sloSWWAL"), this);
        return false;
    }
    // The focus would go to the first part, which never takes it.
    if (m_page == u"NumSklad" && !wizardNumberFormAccepted(*m_form, m_miesieczna->isChecked(), dialogs, title))
        return false;
    return true;
}

void kreRejzak::createRegister()
{
    if (Utworz())
        finishPages(m_koniec, QStringLiteral("Rejestr o nazwie: ") + m_nazwa->text() +
                                  QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu "
                                                 "Narzędzia polecenie Parametry rejestru... Aby usunąć rejestr wybierz z menu "
                                                 "Narzędzia polecenie Zudidov rejestrów dokumentów zakupu..."));
}

void kreRejzak::deleteRegister()
{
    const QString name = m_rejestrUsun->ItemText();
    if (UsunRejestr(m_rejestrUsun->Value().toInt()))
        finishPages(m_koniec, QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" został poprawnie usunięty. "));
}

void kreRejzak::pageReached()
{
    if (m_page == u"NumSklad") {
        ShowNumberExamples();
    } else if (m_page == u"Sprawdz") {
        ZakWizardSummary s;
        s.nazwa = m_nazwa->text();
        s.dokumenty = m_dokumenty->Value();
        putNumbering(s, *m_form, m_miesieczna->isChecked(), m_numAuto->isChecked(), m_numEdycja->isChecked());
        s.rodzaj = m_rodzaj->Value().toString();
        s.stawkiVAT = m_stawkiVAT->isChecked();
        s.termin = m_termin->isChecked();
        s.wyroznik = m_wyroznik->isChecked();
        s.zatwierdzanie = m_zatwierdzanie->isChecked();
        m_param->setPlainText(BuildSummary(s));
    } else if (m_page == u"SprawdzUsun") {
        m_param->setPlainText(BuildDeleteSummary(m_rejestrUsun->ItemText(), m_deleteCount));
    }
}

bool kreRejzak::Utworz()
{
    ZakRegisterRow row;
    row.nazwa = m_nazwa->text();
    row.Dokumenty = m_dokumenty->Value();
    row.NumAuto = m_numAuto->isChecked();
    row.NumEdycja = m_numEdycja->isChecked();
    row.rodzaj = m_rodzaj->Value().toString();
    row.Roboczy = m_roboczy->isChecked();
    row.StartDok = m_inddok->Value();
    row.Startfpl = m_indfpl->Value();
    row.StartDotLinie = m_startDot->Value();
    row.StawkiVAT = m_stawkiVAT->isChecked();
    row.termin = m_termin->isChecked();
    row.wyroznik = m_wyroznik->isChecked();
    row.wyroznik2 = m_wyroznik2->isChecked();
    row.Indwal = m_waluta->Value();
    row.Zatwierdzanie = m_zatwierdzanie->isChecked();
    row.NumSzablon = m_form->numberTemplate();
    row.NumMiesieczna = m_miesieczna->isChecked();
    ZakWrite result = ZakWrite::Refused;
    try {
        ui::BusyCursor busy;
        result = createZakRegister(*m_services.database, row, *m_services.dialogs);
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Utwórz"));
        return false;
    }
    if (result == ZakWrite::NameTaken) {
        info(QStringLiteral("Rejestr o nazwie: ") + row.nazwa +
             QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."));
        return false;
    }
    if (result != ZakWrite::Done)
        return false;
    // The new register is listed by the main window's chooser; it becomes active only when the
    // user chooses it there.
    if (m_services.registersWritten)
        m_services.registersWritten();
    if (m_services.state)
        m_services.state->ZmianaZakRejestr();
    return true;
}

bool kreRejzak::UsunRejestr(qint32 id)
{
    try {
        ui::BusyCursor busy;
        if (deleteZakRegister(*m_services.database, id) == ZakDelete::ClosedMonth) {
            busy.restore();
            info(closedMonthDeleteMessage());
            return false;
        }
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
        return false;
    }
    // When the active register went, the working state reads the chooser again: an open editor
    // of its document closes through its own closing and the list follows the chooser.
    if (m_services.registersWritten)
        m_services.registersWritten();
    if (m_services.state)
        m_services.state->ZmianaZakRejestr();
    return true;
}

void kreRejzak::modify()
{
    ui::BusyCursor busy;
    const qint32 id = m_rejestrMod->Value().toInt();
    if (m_services.windows)
        if (QWidget *open = m_services.windows->find(kParamsDialog)) {
            open->close();
            m_services.windows->remove(open);
        }
    auto *dialog = new dlgParRejZak(m_services, m_services.owner);
    if (m_services.windows)
        m_services.windows->add(kParamsDialog, dialog);
    dialog->setNumRejestr(id);
    dialog->RejestrChange();
    done(QDialog::Accepted);
    busy.restore();
    dialog->setModal(true);
    dialog->exec();
}

}  // namespace kv::registers
