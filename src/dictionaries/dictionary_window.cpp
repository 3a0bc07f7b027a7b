/*
 * Builds a dialog from a dictionary description and keeps it in step with a DictionaryStore, which
 * holds the rules and the data. A user's action goes from a control's signal to a store method,
 * and showState then copies the store's rows, values and enabled flags back into the widgets. The
 * controls are made once, in the order of the description's fields, and box number 0 is the key,
 * so field i is value i + 1 throughout. While showState writes to the list and the boxes their
 * signals are blocked, otherwise a refresh would come back as a user's change. Closing also goes
 * through the store, which may refuse it.
 */
#include "dictionaries/dictionary_window.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/field_focus.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvnumber.h"
#include "platform/richtext/frmrichbox.h"
#include "platform/richtext/rich_text_edit.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDynamicPropertyChangeEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::dictionaries {

namespace {

// Compares position by position, key as well as text, so the same entries in another order count
// as different. showState rebuilds the list widget when this is false.
bool sameRows(const QList<ListRow> &a, const QList<ListRow> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).text != b.at(i).text || a.at(i).key != b.at(i).key)
            return false;
    }
    return true;
}

// The text broken into lines at blanks so that no line is wider than `width` pixels (a check box
// of a long caption takes two lines, as its place in the frame allows).
QString wrapped(const QString &text, const QFontMetrics &metrics, int width)
{
    // Fills lines greedily: a word joins the line while the joined text still fits. With a width
    // of 100 and three words of 40 with blanks of 5, two words take 85 and share a line, and the
    // third would make 130 and starts the next. A single word wider than the limit is not cut but
    // gets a line of its own; runs of blanks shrink to one, and an empty text gives an empty
    // string.
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(u'\n');
}

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // In a dialog a push button is auto-default unless told otherwise, and would take over Enter
    // when focused. With this off, Enter stays with the button that build() makes the default.
    button->setAutoDefault(false);
    button->setMinimumWidth(ui::twipsToPixels(1005));
    return button;
}

}  // namespace

// A dialog to the window manager, which keeps it in front of its owner, the window that opened it.
DictionaryWindow::DictionaryWindow(DictionaryDescription description, DictionaryServices services,
                                   QString readOnlyBackground, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_store(std::move(description), std::move(services)),
      m_readOnlyBackground(std::move(readOnlyBackground))
{
    // The order of the steps below matters: showState reads m_controls and the store's values by
    // index, so the widgets must exist and the store must be loaded before it runs for the first
    // time.
    setObjectName(m_store.description().windowName());
    setWindowTitle(m_store.caption());
    build();
    connectActions();
    m_store.load();
    showState();
}

// Lays out the list on the left, the frame with the key and property boxes on the right and the
// buttons below. Nothing is filled in here; the boxes get their contents and enabled state from
// showState.
void DictionaryWindow::build()
{
    const DictionaryDescription &d = m_store.description();
    auto *top = new QVBoxLayout(this);
    // The layout keeps the window at its size hint, so the user cannot resize it and it grows or
    // shrinks with its contents.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto *body = new QHBoxLayout;
    top->addLayout(body);

    m_list = new controls::DrvList(this);
    m_list->setObjectName(QStringLiteral("lst") + d.dictionary());
    m_list->setFixedSize(ui::twipsToPixels(2940), ui::twipsToPixels(2985, Qt::Vertical));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(m_list);

    m_frame = new QGroupBox(QStringLiteral("Właściwości"), this);
    m_frame->setObjectName(QStringLiteral("fraWlas"));
    m_frame->setMinimumWidth(ui::twipsToPixels(3825));
    m_frame->setMinimumHeight(ui::twipsToPixels(2985, Qt::Vertical));
    body->addWidget(m_frame);
    auto *grid = new QGridLayout(m_frame);
    grid->setColumnStretch(1, 1);

    // The next free row of the frame's grid: a label and its box take two rows, a check box one, a
    // group of compound key fields one.
    int row = 0;
    m_keyBox = new QLineEdit(m_frame);
    m_keyBox->setObjectName(d.key.control);
    m_keyBox->setFixedWidth(ui::twipsToPixels(d.key.widthTwips));
    if (d.keyKind == KeyKind::Compound) {
        // The key is made of property fields: no box of its own.
        m_keyBox->hide();
    } else if (d.keyKind == KeyKind::Counter) {
        grid->addWidget(new QLabel(d.key.label, m_frame), row++, 0, 1, 2);
        // A counter key is shown but not typed; the label beside it tells the user that it is
        // assigned automatically.
        m_keyBox->setReadOnly(true);
        grid->addWidget(m_keyBox, row, 0);
        grid->addWidget(new QLabel(QStringLiteral("(Nadawany automatycznie)"), m_frame), row++, 1);
    } else {
        grid->addWidget(new QLabel(d.key.label, m_frame), row++, 0, 1, 2);
        m_keyBox->setMaxLength(d.key.maxLength);
        // A number typed as the key takes digits alone.
        if (d.keyKind == KeyKind::WholeNumber)
            m_keyBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_keyBox));
        grid->addWidget(m_keyBox, row++, 0, 1, 2);
    }
    // m_controls must end up with one control per field in the description's order, because
    // showState pairs m_controls.at(i) with fields.at(i) and values.at(i + 1).
    for (int i = 0; i < d.fields.size(); ++i) {
        const DictionaryField &f = d.fields.at(i);
        QWidget *control = makeControl(f, i);
        m_controls.append(control);
        // True at the first field of a key made of two or more fields, which is then laid out
        // whole. With keyFieldCount 2 and i at 0, the inner loop makes controls 0 and 1, i goes up
        // by 1 and the loop's own step continues at field 2. With a count of 0 or 1 the test fails
        // and the field is laid out like the others.
        if (i + 1 < d.keyFieldCount) {
            // The fields of a compound key stand side by side, each under its label.
            auto *pair = new QGridLayout;
            for (int k = 0; k < d.keyFieldCount; ++k) {
                QWidget *keyControl = k == 0 ? control : makeControl(d.fields.at(i + k), i + k);
                // The control for k = 0 was appended before this branch; adding it again would
                // shift the later indexes.
                if (k > 0)
                    m_controls.append(keyControl);
                pair->addWidget(new QLabel(d.fields.at(i + k).label, m_frame), 0, k);
                pair->addWidget(keyControl, 1, k, Qt::AlignLeft);
            }
            // The empty column after the last key field takes the spare width, so the fields stay
            // together at the left.
            pair->setColumnStretch(d.keyFieldCount, 1);
            grid->addLayout(pair, row++, 0, 1, 2);
            i += d.keyFieldCount - 1;
            continue;
        }
        if (f.kind != FieldKind::Check)
            grid->addWidget(new QLabel(f.label, m_frame), row++, 0, 1, 2);
        if (f.kind == FieldKind::RichText) {
            // The box beside its edit button.
            auto *line = new QHBoxLayout;
            line->addWidget(control, 0, Qt::AlignTop);
            auto *edit = new QToolButton(m_frame);
            edit->setObjectName(QStringLiteral("cmdEdytTresc"));
            edit->setText(QStringLiteral("..."));
            edit->setToolTip(QStringLiteral("Edytuj szablon"));
            edit->setFixedSize(ui::twipsToPixels(495), ui::twipsToPixels(450, Qt::Vertical));
            // The lambda copies i, so the button keeps this field's index after the loop has moved
            // on.
            connect(edit, &QToolButton::clicked, this, [this, i] { editRichText(i); });
            line->addWidget(edit, 0, Qt::AlignTop);
            line->addStretch(1);
            grid->addLayout(line, row++, 0, 1, 2);
            continue;
        }
        grid->addWidget(control, row++, 0, 1, 2, Qt::AlignLeft);
    }
    // The spare height goes to the row below the last one used, which keeps the boxes packed at
    // the top of the frame.
    grid->setRowStretch(row, 1);

    auto *buttons = new QHBoxLayout;
    top->addLayout(buttons);
    m_cmdNowy = makeButton(QStringLiteral("cmdNowy"), QStringLiteral("&Nowy"), this);
    m_cmdUsun = makeButton(QStringLiteral("cmdUsun"), QStringLiteral("&Usuń"), this);
    m_cmdZapisz = makeButton(QStringLiteral("cmdZapisz"), QStringLiteral("&Zapisz"), this);
    m_cmdAnuluj = makeButton(QStringLiteral("cmdAnuluj"), QStringLiteral("Anuluj"), this);
    m_cmdZamknij = makeButton(QStringLiteral("cmdZamknij"), QStringLiteral("Z&amknij"), this);
    m_cmdZapisz->setDefault(true);
    buttons->addStretch(1);
    for (QPushButton *b : {m_cmdNowy, m_cmdUsun, m_cmdZapisz, m_cmdAnuluj})
        buttons->addWidget(b);
    buttons->addSpacing(ui::twipsToPixels(600));
    buttons->addWidget(m_cmdZamknij);
}

// Makes the box for one field and connects it so that a change reaches the store as box index + 1,
// place 0 being the key's. The caller puts the control into the layout and into m_controls.
QWidget *DictionaryWindow::makeControl(const DictionaryField &field, int index)
{
    const int width = ui::twipsToPixels(field.widthTwips);
    switch (field.kind) {
    case FieldKind::Check: {
        auto *box = new QCheckBox(m_frame);
        // The caption wraps at 24 pixels less than the field's width, which leaves room for the
        // tick box: a field 200 pixels wide wraps at 176.
        box->setText(wrapped(field.label, box->fontMetrics(), width - 24));
        box->setObjectName(field.control);
        // The clicked signal comes from the user's action and not from setChecked, and the store
        // expects 1 or 0 rather than a bool.
        connect(box, &QCheckBox::clicked, this, [this, index](bool ticked) { userChanged(index + 1, ticked ? 1 : 0); });
        return box;
    }
    case FieldKind::Number: {
        auto *box = new controls::DrvNumber(m_frame);
        box->setObjectName(field.control);
        box->setFixedWidth(width);
        if (!field.mask.isEmpty())
            box->setMaskpicture(field.mask);
        box->setMinvalue(field.minValue);
        box->setMaxvalue(field.maxValue);
        connect(box, &controls::DrvNumber::valueChanged, this, [this, box, index] { userChanged(index + 1, box->Value()); });
        // Leaving the box lets the store react to the finished number; the refresh then shows
        // whatever the store changed in other boxes or in the buttons.
        connect(box, &controls::DrvNumber::focusLost, this, [this, index] {
            m_store.fieldLeft(index);
            showState();
        });
        return box;
    }
    case FieldKind::RichText: {
        auto *box = new richtext::RichTextEdit(m_frame);
        box->setObjectName(field.control);
        box->setReadOnly(true);
        box->setFixedSize(width, ui::twipsToPixels(1005, Qt::Vertical));
        // Mouse events of a scrolling text box arrive at its viewport, so the filter sits there.
        // The property carries the field's index to eventFilter, which opens the editor on a
        // double click.
        box->viewport()->installEventFilter(this);
        box->viewport()->setProperty("richField", index);
        return box;
    }
    case FieldKind::Date: {
        auto *box = new controls::DrvDate(m_frame);
        box->setObjectName(field.control);
        // A whole date and the calendar button fit, whatever the font.
        const int dateWidth = QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("00.00.00000"))
                              + box->sizeHint().height() + ui::twipsToPixels(180);
        // The description's width is a minimum here: the wider of the two wins, so a narrow
        // setting cannot cut off the date.
        box->setFixedWidth(std::max(width, dateWidth));
        connect(box, &controls::DrvDate::valueChanged, this, [this, box, index] { userChanged(index + 1, box->Value()); });
        return box;
    }
    // Text leaves the switch and is built below it, so the function returns a control on that path
    // too.
    case FieldKind::Text:
        break;
    }
    auto *box = new QLineEdit(m_frame);
    box->setObjectName(field.control);
    box->setFixedWidth(width);
    if (field.maxLength > 0)
        box->setMaxLength(field.maxLength);
    // textEdited is sent for typing but not for setText, so a value put in by the program does not
    // mark the entry as changed.
    connect(box, &QLineEdit::textEdited, this, [this, index](const QString &text) { userChanged(index + 1, text); });
    return box;
}

void DictionaryWindow::connectActions()
{
    connect(m_keyBox, &QLineEdit::textEdited, this, [this](const QString &text) { userChanged(0, text); });
    if (m_store.description().key.upperCase) {
        // Letters are turned to capitals when the box is finished with, not at each keystroke.
        // "ab1" goes to the store as "AB1" and showState writes it back into the box; a key
        // already in capitals is left alone, so merely passing through the box changes nothing.
        connect(m_keyBox, &QLineEdit::editingFinished, this, [this] {
            if (controls::stillInField(*m_keyBox))
                return;
            const QString upper = m_keyBox->text().toUpper();
            if (upper != m_keyBox->text())
                userChanged(0, upper);
        });
    }
    connect(m_list, &controls::DrvList::valueChanged, this, &DictionaryWindow::chosenInList);
    // The store may refuse a new entry when saving the pending changes fails, hence the check of
    // isNewEntry before the focus is moved.
    connect(m_cmdNowy, &QPushButton::clicked, this, [this] {
        m_store.Nowy();
        showState();
        if (m_store.isNewEntry())
            focusFirstBox();
    });
    connect(m_cmdUsun, &QPushButton::clicked, this, [this] {
        m_store.Usun();
        showState();
    });
    connect(m_cmdZapisz, &QPushButton::clicked, this, [this] {
        m_store.Zapisz();
        showState();
    });
    // Anuluj takes the same path as Escape, which QDialog also sends to reject; Zamknij goes
    // straight to closeEvent, where the store is asked about unsaved changes.
    connect(m_cmdAnuluj, &QPushButton::clicked, this, &DictionaryWindow::reject);
    connect(m_cmdZamknij, &QPushButton::clicked, this, &DictionaryWindow::close);
}

// The common end of the boxes' change signals. The refresh is needed at once because the first
// change can switch the Save button on.
void DictionaryWindow::userChanged(int index, const QVariant &value)
{
    m_store.setValue(index, value);
    showState();
}

void DictionaryWindow::chosenInList()
{
    // The store may turn the choice down and stay on the old row, so the list is redrawn from the
    // store instead of being trusted to show the right one.
    m_store.chooseRow(m_list->ListIndexGet());
    showState();
    // A mouse click selects its row after this notice: the list is shown once more when the click
    // is done, so that it still highlights the row of the entry in the frame.
    QTimer::singleShot(0, this, &DictionaryWindow::showState);
}

// Brings the widgets to the store's present state. It can be called at any time after build() and
// load(), and repeated calls are harmless, since the list and the text, number, date and rich text
// boxes are rewritten only where they differ.
void DictionaryWindow::showState()
{
    const DictionaryDescription &d = m_store.description();
    {
        // Without the block, clearing, filling or moving the list would send valueChanged and call
        // chooseRow again from within the refresh.
        const QSignalBlocker blockList(m_list);
        // The rows last put into the widget are kept in m_shownRows, so an ordinary refresh, such
        // as the one after each keystroke, does not rebuild the list.
        if (!sameRows(m_shownRows, m_store.rows())) {
            m_list->Clear();
            for (const ListRow &row : m_store.rows())
                m_list->AddEntry(row.key, row.text);
            m_shownRows = m_store.rows();
        }
        const int current = m_store.currentRow();
        // A null item clears the selection when the store has no current row.
        m_list->setCurrentItem(current >= 0 ? m_list->topLevelItem(current) : nullptr);
    }
    m_frame->setTitle(m_store.frameCaption());

    const QList<QVariant> &values = m_store.values();
    {
        const QSignalBlocker blockKey(m_keyBox);
        // Setting the text moves the cursor to the end, so it is skipped when the text is the
        // same; otherwise typing in the middle of a key would be disturbed.
        if (m_keyBox->text() != values.at(0).toString())
            m_keyBox->setText(values.at(0).toString());
    }
    lists::ControlEnable(*m_keyBox, m_store.keyEnabled(), m_readOnlyBackground);
    for (int i = 0; i < m_controls.size(); ++i) {
        QWidget *control = m_controls.at(i);
        const QVariant &value = values.at(i + 1);
        const QSignalBlocker block(control);
        switch (d.fields.at(i).kind) {
        case FieldKind::Text: {
            auto *box = static_cast<QLineEdit *>(control);
            if (box->text() != value.toString())
                box->setText(value.toString());
            break;
        }
        case FieldKind::Check: static_cast<QCheckBox *>(control)->setChecked(value.toInt() != 0); break;
        case FieldKind::RichText: {
            auto *box = static_cast<richtext::RichTextEdit *>(control);
            // The comparison is with the RTF last handed to the box, not with what the box would
            // give back, which need not be the same characters. The null test makes the first
            // refresh set the text even when the value is empty.
            if (box->property("shownRtf").toString() != value.toString() || box->property("shownRtf").isNull()) {
                box->setRtf(value.toString());
                box->setProperty("shownRtf", value.toString());
            }
            if (auto *edit = findChild<QToolButton *>(QStringLiteral("cmdEdytTresc")))
                edit->setEnabled(m_store.propertiesEnabled());
            break;
        }
        case FieldKind::Date: {
            auto *box = static_cast<controls::DrvDate *>(control);
            if (box->Value() != value)
                box->setValue(value);
            break;
        }
        case FieldKind::Number: {
            auto *box = static_cast<controls::DrvNumber *>(control);
            if (box->Value() != value)
                box->setValue(value);
            break;
        }
        }
        // The leading fields of a compound key follow the key's rule, the others that of the
        // properties, so a stored entry's key can be locked while its properties are open.
        const bool keyField = i < d.keyFieldCount;
        lists::ControlEnable(*control, keyField ? m_store.keyEnabled() : m_store.propertiesEnabled(),
                             m_readOnlyBackground);
    }
    m_cmdNowy->setEnabled(m_store.newEnabled());
    m_cmdUsun->setEnabled(m_store.deleteEnabled());
    m_cmdZapisz->setEnabled(m_store.saveEnabled());
    // Asking for the field also clears the request, so the focus moves once and later refreshes
    // leave it alone. It comes last because a disabled widget refuses the focus. A value of -1
    // means the key box.
    if (const std::optional<int> field = m_store.takeFocusField(); field && *field < m_controls.size())
        (*field < 0 ? m_keyBox : m_controls.at(*field))->setFocus();
}

// Puts the cursor where a new entry starts: the first key field of a compound key, whose own key
// box is hidden, else the key box if it can be typed in, else the first property.
void DictionaryWindow::focusFirstBox()
{
    QWidget *first = nullptr;
    if (m_store.keyEnabled() && m_store.description().keyKind == KeyKind::Compound && !m_controls.isEmpty())
        first = m_controls.constFirst();
    else if (m_store.keyEnabled())
        first = m_keyBox;
    else if (!m_controls.isEmpty())
        first = m_controls.constFirst();
    if (first == nullptr)
        return;
    first->setFocus();
    // A proposed value (the next period, say) is selected, so typing replaces it.
    if (auto *edit = qobject_cast<QLineEdit *>(first))
        edit->selectAll();
}

void DictionaryWindow::editRichText(int index)
{
    // The edit button is disabled in this state, but a double click on the box comes here by way
    // of eventFilter, so the state is checked again.
    if (!m_store.propertiesEnabled())
        return;
    const DictionaryField &field = m_store.description().fields.at(index);
    bool kept = false;
    QString text;
    {
        // The busy cursor covers the making of the editor and is taken back before the user works
        // in it. The result is copied out before the block ends, as the editor is destroyed there.
        ui::BusyCursor busy;
        richtext::frmRichBox editor(this, m_store.dialogs(), QString());
        busy.restore();
        editor.setText(m_store.values().at(index + 1).toString());
        editor.setRMenu(field.fieldMenu);
        editor.TextLength = 0;
        editor.exec();
        kept = editor.Zapisz;
        text = editor.Text();
    }
    // Every save in the editor is a change, also of an unchanged text.
    if (kept)
        userChanged(index + 1, text);
    activateWindow();
}

bool DictionaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's richField property tells a rich text box from other watched objects.
    // Returning true ends the double click here, so the box does not also handle it.
    if (event->type() == QEvent::MouseButtonDblClick && watched->property("richField").isValid()) {
        editRichText(watched->property("richField").toInt());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Does nothing for a dictionary that is not divided into sets. Otherwise the store narrows its
// list to the set, and the window takes the title if one is given.
void DictionaryWindow::UstawProgram(const QString &indprg, const QString &title)
{
    if (m_store.description().setField.isEmpty())
        return;
    if (!m_store.UstawProgram(indprg, title)) {
        // A set the user may not see: the window shows none of it and closes once the caller
        // that asked has finished with it.
        QMetaObject::invokeMethod(this, [window = QPointer<DictionaryWindow>(this)] {
            // The close waits for the event loop, and the pointer turns null if the window is
            // deleted before then.
            if (window)
                window->close();
        }, Qt::QueuedConnection);
        return;
    }
    // The title change comes back through event(), which hands the new caption to the store.
    if (!title.isEmpty())
        setWindowTitle(title);
    showState();
}

bool DictionaryWindow::event(QEvent *event)
{
    // Lets a caller choose the set by setting a dynamic property, without knowing this class. The
    // empty title passed on keeps the present caption.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "UstawProgram") {
        UstawProgram(property("UstawProgram").toString(), QString());
    } else if (event->type() == QEvent::WindowTitleChange) {
        // Errors are reported under the caption the window shows.
        m_store.setCaption(windowTitle());
    }
    return QDialog::event(event);
}

// After another database has been opened the store reads its list afresh, dropping unsaved changes
// without a question, and the widgets follow.
void DictionaryWindow::BaseChange()
{
    m_store.BaseChange();
    showState();
}

// Looks among the property controls first and then at the key box; an unknown name gives null,
// which the caller must check for.
QWidget *DictionaryWindow::control(const QString &name) const
{
    for (QWidget *c : m_controls) {
        if (c->objectName() == name)
            return c;
    }
    return name == m_keyBox->objectName() ? m_keyBox : nullptr;
}

QPushButton *DictionaryWindow::button(const QString &name) const { return findChild<QPushButton *>(name); }

// The first Anuluj on a changed entry drops the changes and leaves the window open; with nothing
// to drop it closes the window through closeEvent.
void DictionaryWindow::reject()
{
    if (m_store.Anuluj())
        close();
    else
        showState();
}

// The store decides, and may save or ask on the way, so the widgets are refreshed whatever the
// answer.
void DictionaryWindow::closeEvent(QCloseEvent *event)
{
    const bool mayClose = m_store.closeRequest();
    showState();
    if (!mayClose) {
        event->ignore();
        // A refused close brings a minimized window back, so that the user sees the entry that
        // kept it open.
        if (isMinimized())
            showNormal();
        return;
    }
    event->accept();
    // Ends a modal show as well; the base class would ask "Anuluj" once more.
    QDialog::done(QDialog::Rejected);
}

}  // namespace kv::dictionaries
