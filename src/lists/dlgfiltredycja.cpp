/*
 * Lets the user define a named filter for a list window as a series of conditions, each made of a
 * column, a comparison, a value and an And/Or. Odczyt must run first: it loads the stored
 * conditions and the list's columns. Choosing a condition copies it into the controls,
 * ZapiszWarunek copies the controls back into m_conditions, and ZapiszFiltr alone writes to the
 * registry. Unsaved work is recorded in the buttons themselves: an enabled cmdDodaj means a
 * pending condition, an enabled cmdZapisz a changed filter. Change signals set these states, so
 * the order in which controls are filled and buttons reset matters.
 */
#include "lists/dlgfiltredycja.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvnumber.h"
#include "platform/grid/copy_text.h"
#include "platform/settings/registry.h"
#include "platform/ui/dialogs.h"
#include "shell/kartoteka.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::lists {

namespace {

const QString kConditionTitle = QStringLiteral("Błąd definicji warunku filtra");
const QString kSaveTitle = QStringLiteral("Błąd Zapisu filtra");

QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

dlgFiltrEdycja::dlgFiltrEdycja(FindEnvironment env, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_env(std::move(env))
{
    setObjectName(QStringLiteral("dlgFiltrEdycja"));
    setWindowTitle(QStringLiteral("Definicja filtra"));

    txtNazwa = new QLineEdit(this);
    txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(50);
    lstWarunek = new controls::DrvList(this);
    lstWarunek->setObjectName(QStringLiteral("lstWarunek"));
    lstWarunek->setMinimumSize(460, 150);
    cmbOperlog = new controls::DrvCombo(this);
    cmbOperlog->setObjectName(QStringLiteral("cmbOperlog"));
    cmbKolumna = new controls::DrvCombo(this);
    cmbKolumna->setObjectName(QStringLiteral("cmbKolumna"));
    cmbKolumna->setMinimumWidth(160);
    cmbOperpor = new controls::DrvCombo(this);
    cmbOperpor->setObjectName(QStringLiteral("cmbOperpor"));
    txtWartosc = new QLineEdit(this);
    txtWartosc->setObjectName(QStringLiteral("txtWartosc"));
    txtWartosc->setMaxLength(30);
    cmbWartosc = new controls::DrvCombo(this);
    cmbWartosc->setObjectName(QStringLiteral("cmbWartosc"));
    numWartosc = new controls::DrvNumber(this);
    numWartosc->setObjectName(QStringLiteral("numWartosc"));
    numWartosc->setMaskpicture(QStringLiteral("0.####"));
    datWartosc = new controls::DrvDate(this);
    datWartosc->setObjectName(QStringLiteral("datWartosc"));
    datWartosc->setEnabledclick(false);
    cmdNowy = new QPushButton(QStringLiteral("&Nowy"), this);
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), this);
    cmdDodaj = new QPushButton(QStringLiteral("&Zapisz"), this);
    cmdZapisz = new QPushButton(QStringLiteral("OK"), this);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdNowy->setObjectName(QStringLiteral("cmdNowy"));
    cmdUsun->setObjectName(QStringLiteral("cmdUsun"));
    cmdDodaj->setObjectName(QStringLiteral("cmdDodaj"));
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    // Without this, Enter in a text box would press one of these buttons, as a QDialog does with
    // auto-default buttons.
    for (QPushButton *b : {cmdNowy, cmdUsun, cmdDodaj, cmdZapisz, cmdAnuluj})
        b->setAutoDefault(false);
    cmdDodaj->setEnabled(false);

    auto *frame = new QGroupBox(QStringLiteral("Warunek filtra"), this);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(labelFor(QStringLiteral("Oper. logiczny"), cmbOperlog, frame), 0, 0);
    grid->addWidget(labelFor(QStringLiteral("Kolumna"), cmbKolumna, frame), 0, 1);
    grid->addWidget(labelFor(QStringLiteral("Operator porówniania"), cmbOperpor, frame), 0, 2);
    grid->addWidget(labelFor(QStringLiteral("Wartość"), txtWartosc, frame), 0, 3);
    grid->addWidget(cmbOperlog, 1, 0);
    grid->addWidget(cmbKolumna, 1, 1);
    grid->addWidget(cmbOperpor, 1, 2);
    auto *value = new QHBoxLayout;
    value->setContentsMargins(0, 0, 0, 0);
    // The four value boxes share one grid cell; UstawOperator shows the one that fits the column's
    // kind and hides the others.
    for (QWidget *w : {static_cast<QWidget *>(txtWartosc), static_cast<QWidget *>(cmbWartosc),
                       static_cast<QWidget *>(numWartosc), static_cast<QWidget *>(datWartosc)}) {
        w->setMinimumWidth(130);
        value->addWidget(w);
    }
    grid->addLayout(value, 1, 3);
    auto *conditionButtons = new QHBoxLayout;
    conditionButtons->addStretch();
    conditionButtons->addWidget(cmdNowy);
    conditionButtons->addWidget(cmdUsun);
    conditionButtons->addWidget(cmdDodaj);
    grid->addLayout(conditionButtons, 2, 0, 1, 4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelFor(QStringLiteral("Nazwa filtra"), txtNazwa, this));
    layout->addWidget(txtNazwa);
    layout->addWidget(labelFor(QStringLiteral("Warunki filtra"), lstWarunek, this));
    layout->addWidget(lstWarunek, 1);
    layout->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdZapisz);
    buttons->addWidget(cmdAnuluj);
    layout->addLayout(buttons);

    setTabOrder(txtNazwa, lstWarunek);
    setTabOrder(lstWarunek, cmbOperlog);
    setTabOrder(cmbOperlog, cmbKolumna);
    setTabOrder(cmbKolumna, cmbOperpor);
    setTabOrder(cmbOperpor, txtWartosc);
    setTabOrder(txtWartosc, cmbWartosc);
    setTabOrder(cmbWartosc, numWartosc);
    setTabOrder(numWartosc, datWartosc);
    setTabOrder(datWartosc, cmdNowy);
    setTabOrder(cmdNowy, cmdUsun);
    setTabOrder(cmdUsun, cmdDodaj);
    setTabOrder(cmdDodaj, cmdZapisz);
    setTabOrder(cmdZapisz, cmdAnuluj);

    cmbOperlog->AddEntry(QStringLiteral("And"), QStringLiteral("i (iloczyn)"));
    cmbOperlog->AddEntry(QStringLiteral("Or"), QStringLiteral("lub (suma)"));
    cmbOperlog->setValue(QStringLiteral("And"));
    // The text box stays in view, which is also what UstawOperator shows when no column is chosen.
    cmbWartosc->hide();
    numWartosc->hide();
    datWartosc->hide();

    // The name belongs to the filter and not to a condition, so it leaves cmdDodaj alone.
    connect(txtNazwa, &QLineEdit::textChanged, this, [this] { cmdZapisz->setEnabled(true); });
    connect(lstWarunek, &controls::DrvList::valueChanged, this, [this] { showCondition(currentIndex()); });
    connect(cmbKolumna, &controls::DrvCombo::valueChanged, this, &dlgFiltrEdycja::columnChanged);
    connect(cmbOperpor, &controls::DrvCombo::valueChanged, this, [this] {
        operatorChanged();
        changed();
    });
    connect(cmbOperlog, &controls::DrvCombo::valueChanged, this, &dlgFiltrEdycja::changed);
    connect(cmbWartosc, &controls::DrvCombo::valueChanged, this, &dlgFiltrEdycja::changed);
    connect(numWartosc, &controls::DrvNumber::valueChanged, this, &dlgFiltrEdycja::changed);
    connect(datWartosc, &controls::DrvDate::valueChanged, this, &dlgFiltrEdycja::changed);
    // textEdited fires for the user's typing only. With textChanged, the clear and setText calls
    // in PokazWartosc would mark a condition as changed merely because it was shown.
    connect(txtWartosc, &QLineEdit::textEdited, this, &dlgFiltrEdycja::changed);
    connect(cmdNowy, &QPushButton::clicked, this, &dlgFiltrEdycja::NowyWarunek);
    connect(cmdUsun, &QPushButton::clicked, this, &dlgFiltrEdycja::UsunWarunek);
    connect(cmdDodaj, &QPushButton::clicked, this, &dlgFiltrEdycja::ZapiszWarunek);
    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        if (ZapiszFiltr())
            accept();
    });
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgFiltrEdycja::reject);
}

// The environment must carry a dialog service, as it is used here without a test; the registry and
// errorShow may be absent and are tested where they are used.
ui::DialogService &dlgFiltrEdycja::dialogs() const { return *m_env.dialogs; }

// The list's value is the condition's position in m_conditions, as entered by OdswiezWarunki. No
// choice gives -1, which the callers' range checks turn away.
int dlgFiltrEdycja::currentIndex() const
{
    const QVariant v = lstWarunek->Value();
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

// The pointer leads into m_columns and holds only until Odczyt fills that list anew. It is null
// when no column is chosen.
const FilterColumn *dlgFiltrEdycja::chosenColumn() const
{
    const QVariant v = cmbKolumna->Value();
    const int i = v.isValid() && !v.isNull() ? v.toInt() : -1;
    return i >= 0 && i < m_columns.size() ? &m_columns.at(i) : nullptr;
}

// Hidden value boxes are switched along with the visible one, so that a later change of column
// brings up a box in the right state.
void dlgFiltrEdycja::conditionControlsEnable(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(cmbOperlog), static_cast<QWidget *>(cmbKolumna),
                       static_cast<QWidget *>(cmbOperpor), static_cast<QWidget *>(txtWartosc),
                       static_cast<QWidget *>(cmbWartosc), static_cast<QWidget *>(numWartosc),
                       static_cast<QWidget *>(datWartosc)})
        ControlEnable(*w, enabled, m_env.readOnlyBackground);
}

void dlgFiltrEdycja::Odczyt(const QString &opcja, shell::Kartoteka *listWindow, const QString &filterName)
{
    m_target = listWindow;
    m_section = listWindow ? listWindow->RegSection() : QString();
    // Any option other than "Nowy" loads the stored filter. m_oldName keeps the name it is stored
    // under, which ZapiszFiltr needs to recognise a renaming.
    if (opcja != u"Nowy") {
        m_oldName = filterName;
        txtNazwa->setText(filterName);
        if (m_env.registry)
            m_conditions = FilterStore(*m_env.registry, m_env.filtersKey).read(m_section, filterName);
    }
    // The columns come from the list's query, so a list window that has none yet is refreshed
    // first.
    if (m_target && !m_target->KarQuery())
        m_target->KarRefresh(false);
    const grid::ListQuery *query = m_target ? m_target->KarQuery() : nullptr;
    m_columns = query ? filterColumns(*query, m_env.catalog) : QList<FilterColumn>{};
    cmbKolumna->Clear();
    // The combo's value is the index into m_columns that chosenColumn reads back, so the two must
    // be filled together.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        cmbKolumna->AddEntry(int(i), m_columns.at(i).caption);
    OdswiezWarunki(m_conditions.isEmpty() ? -1 : 0);
    if (m_conditions.isEmpty()) {
        cmdUsun->setEnabled(false);
        conditionControlsEnable(false);
    }
    // These come last: setting the name above fires textChanged, which enables cmdZapisz. Left
    // enabled, it would make reject ask about changes the user never made.
    cmdZapisz->setEnabled(false);
    cmdDodaj->setEnabled(false);
}

// Marks both the condition and the filter as unsaved. NowyWarunek and ZapiszFiltr later read
// cmdDodaj, and reject reads cmdZapisz.
void dlgFiltrEdycja::changed()
{
    cmdDodaj->setEnabled(true);
    cmdZapisz->setEnabled(true);
}

// Refills the operators for the chosen column's kind and swaps the value box to match. Without a
// column the operator list stays empty and the text box is shown. The operator chosen before is
// lost here, so callers put it back themselves.
void dlgFiltrEdycja::UstawOperator()
{
    txtWartosc->hide();
    cmbWartosc->hide();
    numWartosc->hide();
    datWartosc->hide();
    cmbOperpor->Clear();
    const FilterColumn *column = chosenColumn();
    const FieldKind kind = column ? column->kind : FieldKind::Text;
    if (column) {
        for (const FilterOperator &op : operatorsFor(kind))
            cmbOperpor->AddEntry(op.code, op.display);
    }
    switch (kind) {
    case FieldKind::Boolean:
        cmbWartosc->Clear();
        cmbWartosc->AddEntry(QStringLiteral("True"), QStringLiteral("Tak"));
        cmbWartosc->AddEntry(QStringLiteral("False"), QStringLiteral("Nie"));
        cmbWartosc->show();
        cmbOperpor->setValue(QStringLiteral("="));
        break;
    case FieldKind::Date: datWartosc->show(); break;
    case FieldKind::Text: txtWartosc->show(); break;
    case FieldKind::Number: numWartosc->show(); break;
    }
    PokazWartosc();
}

void dlgFiltrEdycja::columnChanged()
{
    // The operator is read before UstawOperator clears the list and restored only if the new
    // column's kind offers it too; otherwise the user has to choose again.
    const QVariant remembered = cmbOperpor->Value();
    UstawOperator();
    if (remembered.isValid() && cmbOperpor->Exists(remembered))
        cmbOperpor->setValue(remembered);
    operatorChanged();
    cmdDodaj->setEnabled(true);
}

void dlgFiltrEdycja::operatorChanged()
{
    const bool noValue = operatorTakesNoValue(cmbOperpor->ItemText());
    // An operator that takes no value also drops the one entered, so no stale value stays in a
    // locked box.
    if (noValue) {
        txtWartosc->clear();
        numWartosc->setValue(QVariant());
        datWartosc->setValue(QVariant());
    }
    // cmbWartosc is not among these, so its enabled state comes from conditionControlsEnable
    // alone. For the others the test of cmbKolumna keeps them locked while the filter has no
    // condition to edit.
    for (QWidget *w : {static_cast<QWidget *>(txtWartosc), static_cast<QWidget *>(numWartosc),
                       static_cast<QWidget *>(datWartosc)})
        ControlEnable(*w, !noValue && cmbKolumna->isEnabled(), m_env.readOnlyBackground);
}

// Empties the value boxes, then decodes the chosen condition's stored value by the kind of the
// column now in the combo. With no condition or no column the boxes stay empty.
void dlgFiltrEdycja::PokazWartosc()
{
    txtWartosc->clear();
    numWartosc->setValue(QVariant());
    datWartosc->setValue(QVariant());
    const int index = currentIndex();
    const FilterColumn *column = chosenColumn();
    if (index < 0 || index >= m_conditions.size() || !column)
        return;
    const FiltrWarunek &c = m_conditions.at(index);
    switch (column->kind) {
    // A value stored with apostrophes, 'True', is stripped to True to match the combo's entries.
    case FieldKind::Boolean: cmbWartosc->setValue(QString(c.value).remove(u'\'')); break;
    case FieldKind::Date:
        // A comparison ending in " Date()" already names what to compare with, so there is no
        // stored date to show.
        if (!c.comparison.endsWith(QStringLiteral(" Date()")))
            datWartosc->setValue(decodeDate(c.value));
        break;
    case FieldKind::Text: txtWartosc->setText(decodeText(c.value)); break;
    case FieldKind::Number:
        // decodeNumber yields Money's raw units, hence fromRaw; a value it can't decode leaves the
        // box empty.
        if (const std::optional<qint64> n = decodeNumber(c.value))
            numWartosc->setValue(QVariant::fromValue(Money::fromRaw(*n)));
        break;
    }
}

void dlgFiltrEdycja::showCondition(int index)
{
    if (index < 0 || index >= m_conditions.size())
        return;
    const FiltrWarunek c = m_conditions.at(index);
    QVariant column;
    // Conditions are matched to columns by caption; if two columns share one, the first is taken.
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).caption == c.column) {
            column = int(i);
            break;
        }
    }
    // The column goes in before the operator, because a change of column rebuilds the operator
    // list and would discard an operator set earlier.
    cmbKolumna->setValue(column);
    // A caption that the list does not have leaves no column chosen; the operators and the value
    // box are reset here to suit that.
    if (!column.isValid())
        UstawOperator();
    // Anything but "Or", such as the empty operator of a new condition, shows as "And".
    cmbOperlog->setValue(c.logicalOperator == u"Or" ? QStringLiteral("Or") : QStringLiteral("And"));
    cmbOperpor->setValue(c.comparison.isEmpty() ? QVariant() : QVariant(c.comparison));
    operatorChanged();
    PokazWartosc();
}

// Rebuilds the list from m_conditions. Entries are keyed from 0 but numbered for the user from 1,
// so the condition at index 2 reads as the third. An index out of range, such as 0 on an empty
// list, selects nothing.
void dlgFiltrEdycja::OdswiezWarunki(int select)
{
    lstWarunek->Clear();
    for (qsizetype i = 0; i < m_conditions.size(); ++i)
        lstWarunek->AddEntry(int(i), conditionEntryText(int(i) + 1, m_conditions.at(i)));
    if (select >= 0 && select < m_conditions.size())
        lstWarunek->setValue(select);
}

void dlgFiltrEdycja::conditionError(const QString &text, QWidget *focus)
{
    dialogs().message(text, kConditionTitle, ui::Buttons::Ok, ui::Icon::Warning);
    if (focus)
        focus->setFocus();
}

// Checks the controls and copies them into the chosen entry of m_conditions, in memory only. On
// false the entry is unchanged, and ZapiszFiltr stops as well.
bool dlgFiltrEdycja::ZapiszWarunek()
{
    const int index = currentIndex();
    if (index < 0 || index >= m_conditions.size())
        return false;
    const FilterColumn *column = chosenColumn();
    if (!column) {
        conditionError(QStringLiteral("Wybierz kolumnę warunku filtru."), nullptr);
        return false;
    }
    const QString op = cmbOperpor->Value().toString();
    if (op.isEmpty()) {
        conditionError(QStringLiteral("Ustal operator porówniania warunku."), nullptr);
        return false;
    }
    // isHidden tells whether this box itself was hidden, whatever the state of the dialog around
    // it. A disabled box belongs to an operator without a value and needs no date.
    if (!datWartosc->isHidden() && datWartosc->isEnabled() && !datWartosc->date().isValid()) {
        conditionError(QStringLiteral("Wprowadź dane do pola wartość."), datWartosc);
        return false;
    }
    // A yes/no condition without its value would be stored with none.
    if (column->kind == FieldKind::Boolean && cmbWartosc->Value().toString().isEmpty()) {
        conditionError(QStringLiteral("Wprowadź dane do pola wartość."), cmbWartosc);
        return false;
    }
    FiltrWarunek &c = m_conditions[index];
    c.column = cmbKolumna->ItemText();
    c.field = column->field;
    c.comparison = op;
    c.descriptiveOperator = OpisOperatora(op);
    c.logicalOperator = cmbOperlog->Value().toString();
    // Tests for null carry no value, so one left from an earlier operator is removed.
    if (op == u"Is Null" || op == u"Is Not Null") {
        c.value.clear();
    } else {
        switch (column->kind) {
        case FieldKind::Boolean: c.value = cmbWartosc->Value().toString(); break;
        case FieldKind::Date: c.value = encodeDate(op, datWartosc->date()); break;
        case FieldKind::Text: c.value = encodeText(op, txtWartosc->text()); break;
        case FieldKind::Number: {
            const std::optional<Money> n = numWartosc->number();
            // An empty number box is passed on as empty text, not as zero.
            c.value = encodeNumber(n ? grid::plainAmount(n->raw()) : QString());
            break;
        }
        }
    }
    OdswiezWarunki(index);
    // The button is switched off after the list is rebuilt, since showing the condition again can
    // enable it through columnChanged.
    cmdDodaj->setEnabled(false);
    cmdZapisz->setEnabled(true);
    return true;
}

void dlgFiltrEdycja::NowyWarunek()
{
    // A pending edit is stored first, because the rebuilt list moves on to the new condition and
    // overwrites the controls.
    if (cmdDodaj->isEnabled())
        ZapiszWarunek();
    // This must precede the rebuilding of the list: operatorChanged unlocks the value boxes only
    // while cmbKolumna is enabled.
    conditionControlsEnable(true);
    m_conditions.append(FiltrWarunek{});
    OdswiezWarunki(int(m_conditions.size()) - 1);
    cmdUsun->setEnabled(true);
    cmbKolumna->setFocus();
    // The new condition counts as pending from the start, so ZapiszFiltr has to pass it through
    // ZapiszWarunek and can't store it without a column or an operator.
    cmdDodaj->setEnabled(true);
}

void dlgFiltrEdycja::UsunWarunek()
{
    const int index = currentIndex();
    if (index >= 0 && index < m_conditions.size())
        m_conditions.removeAt(index);
    // The choice returns to the first condition, wherever the deleted one stood.
    OdswiezWarunki(0);
    if (m_conditions.isEmpty()) {
        cmdUsun->setEnabled(false);
        // With no condition left, an enabled cmdDodaj would send ZapiszFiltr into ZapiszWarunek,
        // which fails without a chosen entry, and the emptied filter could not be removed from the
        // registry.
        cmdDodaj->setEnabled(false);
        conditionControlsEnable(false);
    }
    cmdZapisz->setEnabled(true);
}

// Stores the whole filter; true tells the callers to close the dialog. The checks run from the
// name through the pending condition to the clash with another filter, and the registry is changed
// only after them.
bool dlgFiltrEdycja::ZapiszFiltr()
{
    const QString name = txtNazwa->text();
    if (name.isEmpty()) {
        dialogs().message(QStringLiteral("Wprowadź nazwę filtra."), kSaveTitle, ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    if (!validFilterName(name)) {
        dialogs().message(QStringLiteral("Nazwa filtra nie może zawierać znaku \"\\\"."), kSaveTitle, ui::Buttons::Ok,
                          ui::Icon::Information);
        return false;
    }
    if (cmdDodaj->isEnabled() && !ZapiszWarunek())
        return false;
    if (!m_env.registry)
        return false;
    FilterStore store(*m_env.registry, m_env.filtersKey);
    // Blank conditions don't count, so a filter made up only of those is treated as empty.
    const bool anyCondition =
        std::any_of(m_conditions.cbegin(), m_conditions.cend(), [](const FiltrWarunek &c) { return !c.isBlank(); });
    if (!anyCondition) {
        // An edited filter whose every condition was deleted goes away.
        if (!m_oldName.isEmpty() && store.remove(m_section, m_oldName))
            m_oldName.clear();
        return false;
    }
    // Names differing only in case are one filter: changing "Faktury" to "faktury" neither asks
    // about replacing nor removes the old name, which would delete what was just written. A new
    // filter has an empty m_oldName and so always goes through the exists test.
    const bool sameName = name.compare(m_oldName, Qt::CaseInsensitive) == 0;
    if (!sameName && store.exists(m_section, name)) {
        const ui::Button answer =
            dialogs().message(QStringLiteral("Filtr: ") + name + QStringLiteral(" już istnieje. Zastąpić go?"),
                              QStringLiteral("Filtr"), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No);
        if (answer != ui::Button::Yes)
            return false;
    }
    if (!store.write(m_section, name, m_conditions)) {
        if (m_env.errorShow)
            m_env.errorShow(windowTitle() + QStringLiteral(":ZapiszFiltr"));
        return false;
    }
    // A renamed filter loses its old entry only after the new one was written, so a failed write
    // leaves the old filter in place.
    if (!m_oldName.isEmpty() && !sameName)
        store.remove(m_section, m_oldName);
    m_oldName = name;
    return true;
}

// Cancel, Esc and the window's close button all arrive here. An enabled cmdZapisz stands for
// unsaved changes and brings up the question; "Cancel" as the answer, or a save that fails, keeps
// the dialog open with everything typed.
void dlgFiltrEdycja::reject()
{
    if (!cmdZapisz->isEnabled()) {
        QDialog::reject();
        return;
    }
    const ui::Button answer =
        dialogs().message(QStringLiteral("Dane filtra: ") + txtNazwa->text() + QStringLiteral(" zostały zmienione. Zapisać zmiany?"),
                          QStringLiteral("Filtr"), ui::Buttons::YesNoCancel, ui::Icon::Question);
    if (answer == ui::Button::Yes) {
        if (ZapiszFiltr())
            QDialog::accept();
    } else if (answer == ui::Button::No) {
        QDialog::reject();
    }
}

}  // namespace kv::lists
