/*
 * Runs the modal dialog that records how much of one purchase document has been paid.
 * setParameters names the document and must come before showModal, which reads it once through
 * LoadSettlement. Each reaction to typing copies the boxes into m_values, lets the step functions
 * change it and writes the result back with signals blocked. Zapisz takes its input from the boxes
 * themselves and saves against m_version, the stored version the user has seen or agreed to write
 * over.
 */
#include "registers/purchase/dokzazap.h"

#include "core/locked_retry.h"
#include "core/rights.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvnumber.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "registers/purchase/document.h"
#include "shell/list_fillers.h"
#include "shell/list_fillers_combo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Rozliczenie zakupu");
// Counted in UTF-16 units, as QString::size() counts.
constexpr int kRemarksLength = 255;

// A missing amount becomes an invalid QVariant, not 0, so an empty box and a typed zero stay
// different.
QVariant moneyValue(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

}  // namespace

// The services are kept by value, but their pointers are borrowed: database, dialogs and clock are
// used without a null test, so they must be set and must outlive the dialog. The callbacks may be
// empty; each is tested before it is called.
dokZAZAP::dokZAZAP(ZakSettlementServices services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("dokZAZAP"));
    setWindowTitle(kCaption);
    // Setting the flags outright replaces the defaults, which leaves a title bar with a close
    // button and nothing to maximise. The fixed-size hint acts on Windows only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

dokZAZAP::~dokZAZAP()
{
    // The boxes lose the focus while they are destroyed: their reactions must not reach this window.
    m_paid->removeEventFilter(this);
    // The lambdas were connected with this as their context, so disconnect(this) removes them as
    // well. It has to happen in this body: m_values and the other members are destroyed right
    // after it, while the child boxes live on until the QWidget destructor deletes them.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

void dokZAZAP::build()
{
    // Created without a parent; layout->addLayout(grid) below takes it over.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // Each field stands under its label; `row` counts pairs of lines.
    const auto place = [this, grid](int row, int column, const QString &caption, QWidget *field, int span = 1) {
        auto *label = new QLabel(caption, this);
        // The buddy makes an & in the caption work: Alt+U, from "&Uwagi", moves the focus to the
        // remarks box.
        label->setBuddy(field);
        grid->addWidget(label, row * 2, column, 1, span);
        grid->addWidget(field, row * 2 + 1, column, 1, span);
        return label;
    };
    const auto dateBox = [this] {
        auto *d = new controls::DrvDate(this);
        d->setEnabledclick(false);
        return d;
    };
    m_documentKind = new controls::DrvCombo(this);
    m_documentKind->setMinimumWidth(m_documentKind->fontMetrics().horizontalAdvance(QStringLiteral("Faktura korygująca")) + 40);
    m_number = new QLineEdit(this);
    m_datawyst = dateBox();
    place(0, 0, QStringLiteral("Dokument"), m_documentKind);
    place(0, 1, QStringLiteral("Numer"), m_number, 2);
    place(0, 3, QStringLiteral("Data wystawienia"), m_datawyst);

    m_gross = new controls::DrvNumber(this);
    m_currency = new QLineEdit(this);
    QFont bold = m_currency->font();
    bold.setBold(true);
    m_currency->setFont(bold);
    m_currency->setAlignment(Qt::AlignCenter);
    m_paymentMethod = new QLineEdit(this);
    m_terplat = dateBox();
    place(1, 0, QString::fromUtf16(u"Wartość dokumentu"), m_gross);
    place(1, 1, QStringLiteral("Waluta"), m_currency);
    place(1, 2, QString::fromUtf16(u"Sposób zapłaty"), m_paymentMethod);
    place(1, 3, QString::fromUtf16(u"Termin płatności"), m_terplat);

    m_paid = new controls::DrvNumber(this);
    m_paymentDate = dateBox();
    m_delay = new controls::DrvNumber(this);
    // The delay is a number of whole days, so its mask has no decimal part.
    m_delay->setMaskpicture(QStringLiteral("#,##0"));
    m_remaining = new controls::DrvNumber(this);
    QLabel *paidLabel = place(2, 0, QString::fromUtf16(u"&Zapłacono"), m_paid);
    QFont boldLabel = paidLabel->font();
    boldLabel.setBold(true);
    paidLabel->setFont(boldLabel);
    place(2, 1, QString::fromUtf16(u"Data zapłaty"), m_paymentDate);
    place(2, 2, QString::fromUtf16(u"Zwłoka [dni]"), m_delay);
    place(2, 3, QString::fromUtf16(u"Pozostało do zapłaty"), m_remaining);

    m_remarks = new QPlainTextEdit(this);
    // Tab leaves the box instead of being typed into it; without this the tab order set below
    // would stop at the remarks.
    m_remarks->setTabChangesFocus(true);
    m_remarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_remarks->setFixedHeight(m_remarks->fontMetrics().lineSpacing() * 2 + 12);
    place(3, 0, QStringLiteral("&Uwagi"), m_remarks, 4);

    m_settleAll = new QCheckBox(QStringLiteral("&Rozlicz wszystko"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // Enter in a one-line box presses this button. In the remarks Enter starts a new line, which
    // is why the Ctrl+Enter shortcuts are added below.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_settleAll);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(bottom);

    m_documentKind->setObjectName(QStringLiteral("cmbDokum"));
    m_number->setObjectName(QStringLiteral("txtNumer"));
    m_paid->setObjectName(QStringLiteral("txtZaplacono"));
    m_paymentDate->setObjectName(QStringLiteral("txtDatazaplaty"));
    m_remaining->setObjectName(QStringLiteral("txtDoZaplaty"));
    m_remarks->setObjectName(QStringLiteral("txtUwagi"));
    m_settleAll->setObjectName(QStringLiteral("cbZaplacono"));

    // Read-only boxes, in the read-only colours and out of the tab order.
    for (QWidget *w : std::initializer_list<QWidget *>{m_documentKind, m_number, m_datawyst, m_paymentMethod, m_terplat, m_gross, m_delay, m_currency})
        lists::ControlEnable(*w, false, m_services.readOnlyBackground);

    setTabOrder(m_paid, m_paymentDate);
    setTabOrder(m_paymentDate, m_remaining);
    setTabOrder(m_remaining, m_remarks);
    setTabOrder(m_remarks, m_settleAll);
    setTabOrder(m_settleAll, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, [this] { Zapisz(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The paid amount is worked through when its box is left, so the other boxes stay still while
    // it is typed. The remaining amount and the payment date are followed at each change of value.
    connect(m_paid, &controls::DrvNumber::focusLost, this, [this] { onPaidLeft(); });
    m_paid->installEventFilter(this);
    connect(m_remaining, &controls::DrvNumber::valueChanged, this, [this] { onRemainingTyped(); });
    connect(m_paymentDate, &controls::DrvDate::valueChanged, this, [this] { onPaymentDateChanged(); });
    // clicked comes from the user's action only, unlike toggled, which setChecked in showValues
    // would raise too.
    connect(m_settleAll, &QCheckBox::clicked, this, [this] { onSettleAllClicked(); });
    // Cuts the remarks while they are typed, pasted or loaded: a paste that makes 300 characters
    // leaves the first 255, with the cursor at the end. The blocker keeps setPlainText from
    // calling this reaction again.
    connect(m_remarks, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_remarks->toPlainText();
        if (text.size() > kRemarksLength) {
            const QSignalBlocker block(m_remarks);
            m_remarks->setPlainText(text.left(kRemarksLength));
            m_remarks->moveCursor(QTextCursor::End);
        }
    });
    // Ctrl+Enter is OK from any box, the remarks too.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { Zapisz(); });
    m_paid->setFocus();
}

// Changes only the parameters and the OK button. m_loaded is left as it is, so parameters given
// after the first showModal do not by themselves cause another read.
void dokZAZAP::setParameters(const shell::PurchaseSettlement &parameters)
{
    m_parameters = parameters;
    m_ok->setEnabled(!m_services.readOnly || !m_services.readOnly(parameters.parIndrza));
}

void dokZAZAP::showModal()
{
    // The document is read once: coming back from another window keeps what the user typed.
    if (!m_loaded)
        LoadSettlement();
    // Set by LoadSettlement. The boxes were not filled in that case, so the user gets the message
    // and the list is refreshed, but exec is not reached.
    if (m_gone) {
        m_services.dialogs->message(lists::rowFateMessage(lists::RowKind::Document, m_parameters.parNumer, *m_gone,
                                                          lists::SeenIn::List, u"Dokumentu nie rozliczono."),
                                    m_services.title, ui::Buttons::Ok, ui::Icon::Information);
        if (m_services.refreshList)
            m_services.refreshList(m_parameters.parNumer, m_parameters.parData);
        return;
    }
    m_paid->setFocus();
    // The accept or reject result is not passed on; the list learns of a save through refreshList
    // in Zapisz.
    exec();
}


void dokZAZAP::LoadSettlement()
{
    // Set before anything can throw, so a failed read is reported once and not repeated by a later
    // showModal.
    m_loaded = true;
    try {
        db::Database &database = *m_services.database;
        // The kinds are filled only while the combo has no value, so a further call keeps the
        // choice already there.
        if (!m_documentKind->Value().isValid()) {
            if (const std::optional<QString> kinds = settlementKinds(database, m_parameters.parIndrza)) {
                shell::DrvComboEntries entries(*m_documentKind);
                shell::WypelnijDokZak(*kinds, entries, QString(), false, database);
            }
            // The document's own kind when the register still allows it.
            if (m_documentKind->Exists(m_parameters.parInddok))
                m_documentKind->setValue(m_parameters.parInddok);
        }
        // The document the list showed, by its identity, in whatever version it is stored, its
        // version and fields read in one read with that check.
        lists::ShownRowCommand command;
        command.database = &database;
        command.anyVersion = true;
        const lists::ShownRow shown = lists::shownInRegister(zakDocumentVersions(), lists::RowKind::Document, m_parameters.parIndrza,
                                                             m_parameters.parNumer, m_parameters.parIdent);
        std::optional<SettlementDocument> document;
        const lists::StoredRow stored = lists::loadShownRow(command, shown, [&](const lists::StoredRow &) {
            document =
                readSettlementDocument(database, m_parameters.parIndrza, m_parameters.parInddok, m_parameters.parNumer);
        });
        // The fate counts only when the list gave an identity to compare with. Without one, a
        // document that cannot be read goes to the else branch below and leaves the payment form
        // and the version empty.
        if (m_parameters.parIdent && stored.fate.kind != lists::RowFate::Kind::AsSeen) {
            m_gone = stored.fate;
            return;
        }
        m_version = stored.version;
        if (document) {
            m_number->setText(document->numdok);
            m_currency->setText(document->indwal);
            m_remarks->setPlainText(document->uwagi);
            m_paymentMethod->setText(document->formaNazwa);
        } else {
            m_paymentMethod->clear();
            m_version = {};
        }
        // Taken back from the box, not from document->uwagi, because the box changes the text:
        // "\r\n" comes out as "\n", and anything past 255 characters is cut. Untouched remarks
        // therefore give Zapisz two equal texts.
        m_remarksRead = m_remarks->toPlainText();
        {
            const QSignalBlocker block(m_datawyst);
            m_datawyst->setValue(document ? dateValue(document->Datawyst) : QVariant());
        }
        // The optional itself is passed, so starting values are also produced when no document was
        // found.
        m_values = settlementStart(document, m_services.clock->today());
        showValues();
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Load"));
    }
}

// The delay is not read back: it is a result of delayStep, and m_values keeps the last one worked
// out.
void dokZAZAP::readBoxes()
{
    m_values.gross = m_gross->number();
    m_values.paid = m_paid->number();
    m_values.remaining = m_remaining->number();
    m_values.paymentDate = m_paymentDate->date();
    m_values.dueDate = m_terplat->date();
    m_values.dueDateText = m_terplat->text();
    m_values.settleAll = m_settleAll->isChecked();
}

void dokZAZAP::showValues()
{
    // Unblocked, setting m_remaining would run onRemainingTyped, whose readBoxes would copy the
    // old payment date over the new one in m_values before the line for that box is reached.
    const QSignalBlocker b1(m_gross), b2(m_paid), b3(m_remaining), b4(m_paymentDate), b5(m_terplat), b6(m_delay),
        b7(m_settleAll);
    m_gross->setValue(moneyValue(m_values.gross));
    m_paid->setValue(moneyValue(m_values.paid));
    m_remaining->setValue(moneyValue(m_values.remaining));
    m_paymentDate->setValue(dateValue(m_values.paymentDate));
    m_terplat->setValue(dateValue(m_values.dueDate));
    m_delay->setValue(m_values.delay ? QVariant::fromValue(Money::fromUnits(*m_values.delay)) : QVariant());
    m_settleAll->setChecked(m_values.settleAll);
}

// delayStep runs after remainingStep so that it works from the values that step leaves behind.
void dokZAZAP::onPaidLeft()
{
    readBoxes();
    remainingStep(m_values, m_services.clock->today());
    delayStep(m_values);
    showValues();
}

// The gross value is put in after readBoxes, which would otherwise overwrite it with the old paid
// amount. A document without a gross value empties the paid box.
void dokZAZAP::onPaidFilled()
{
    readBoxes();
    m_values.paid = m_values.gross;
    remainingStep(m_values, m_services.clock->today());
    delayStep(m_values);
    showValues();
}

// Writes back the paid box alone. Running showValues here would set the remaining box while the
// user is still typing in it.
void dokZAZAP::onRemainingTyped()
{
    readBoxes();
    remainingTyped(m_values);
    const QSignalBlocker block(m_paid);
    m_paid->setValue(moneyValue(m_values.paid));
}

// A new payment date changes the delay and leaves the amounts alone.
void dokZAZAP::onPaymentDateChanged()
{
    readBoxes();
    delayStep(m_values);
    showValues();
}

// When clicked arrives the box already has its new state, so settleAllStep gets ticked and
// unticked alike through m_values.settleAll.
void dokZAZAP::onSettleAllClicked()
{
    readBoxes();
    settleAllStep(m_values, m_services.clock->today());
    delayStep(m_values);
    showValues();
}

// Checks the rights, collects the boxes, then tries the save until it succeeds or an answer ends
// it. Success and a document that is gone for good close the dialog; the other endings leave it
// open with what was typed.
void dokZAZAP::Zapisz()
{
    if (m_services.readOnly && m_services.readOnly(m_parameters.parIndrza)) {
        // OK still on: the rights were taken since the dialog opened, and the user is told. With
        // OK off (a view-only register) Ctrl+Enter does nothing.
        if (m_ok->isEnabled())
            m_services.dialogs->message(core::viewOnlySaveMessage(), m_services.title, ui::Buttons::Ok,
                                        ui::Icon::Information);
        return;
    }
    SettlementWrite w;
    w.indrza = m_parameters.parIndrza;
    w.inddok = m_parameters.parInddok;
    w.number = m_parameters.parNumer;
    // Read from the box, not from m_values: Ctrl+Enter can arrive while this box still has the
    // focus, before onPaidLeft has copied the amount.
    w.paid = m_paid->number();
    w.paymentDate = m_paymentDate->date();
    w.uwagi = m_remarks->toPlainText();
    w.uwagiRead = m_remarksRead;
    w.userSymbol = m_services.userSymbol ? m_services.userSymbol() : QString();
    w.editOwnOnly = m_services.editOwnOnly && m_services.editOwnOnly();
    ui::DialogService &dialogs = *m_services.dialogs;
    // Each question is asked with the write lock given back; the next try checks again.
    for (bool saved = false; !saved;) {
        // The moment of the try that writes, also after "Ponów".
        w.now = m_services.clock->now();
        // Set again for each try, because a Yes to the question below changes m_version.
        w.expected = m_version;
        lists::RowVersion stored;
        lists::RowFate fate;
        try {
            switch (saveSettlement(*m_services.database, w, &stored, &fate)) {
            case SettlementResult::Missing:
                dialogs.message(settlementMissingMessage(w.number), m_services.title, ui::Buttons::Ok, ui::Icon::Information);
                return;
            case SettlementResult::Gone:
                // Told in the editors' words; the list shows the documents as they are stored now.
                // A document moved is settled where it is now, a document deleted not at all.
                if (fate.kind == lists::RowFate::Kind::Moved)
                    lists::tellMovedSince(dialogs, m_services.title, lists::RowKind::Document, w.number, fate.place);
                else
                    dialogs.message(lists::rowFateMessage(lists::RowKind::Document, w.number, fate, lists::SeenIn::Window,
                                                          u"Dokumentu nie rozliczono."),
                                    m_services.title, ui::Buttons::Ok, ui::Icon::Information);
                if (m_services.refreshList)
                    m_services.refreshList(w.number, m_parameters.parData);
                // After a move the window stays open; after any other fate it closes as cancelled,
                // once the list has been refreshed.
                if (fate.kind != lists::RowFate::Kind::Moved)
                    reject();
                return;
            case SettlementResult::NotOwn:
                dialogs.message(settlementNotOwnMessage(), m_services.title, ui::Buttons::Ok, ui::Icon::Warning);
                return;
            case SettlementResult::SavedSince: {
                // The Yes is kept with the version read: it covers that save and this question, for
                // the next try and any later OK.
                const QString question = settlementSavedSinceQuestion(w, stored);
                if (dialogs.message(question, m_services.title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
                    != ui::Button::Yes)
                    return;
                lists::keepAgreement(m_version, stored, question);
                // Leaves the switch, not the loop: saved is still false, so the save is tried
                // again, now expecting the version the user agreed to write over.
                break;
            }
            case SettlementResult::Saved:
                saved = true;
                break;
            }
        } catch (const std::exception &e) {
            // A lock is treated as passing: the user may try again as often as needed, and
            // refusing returns to the open dialog. Other errors are reported once and are not
            // retried.
            if (core::lockedByAnotherUser(e)) {
                if (core::askRetryLocked(dialogs, m_services.title))
                    continue;
                return;
            }
            if (m_services.errorShow)
                m_services.errorShow(kCaption + QStringLiteral(":Zapisz"));
            return;
        }
    }
    if (m_services.refreshList)
        m_services.refreshList(w.number, m_parameters.parData);
    accept();
}

bool dokZAZAP::eventFilter(QObject *watched, QEvent *event)
{
    // A double click in the paid box fills in the gross value.
    if (watched == m_paid && event->type() == QEvent::MouseButtonDblClick) {
        // Returning true afterwards swallows the double click, so the box does not also select
        // text with it.
        onPaidFilled();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kv::registers
