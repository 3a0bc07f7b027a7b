/*
 * A dialog for editing a formatted text, with a toolbar, a context menu and menus that insert
 * field tags at the cursor. Toolbar buttons send their key to WykonajPolecenie, which runs the
 * editor's command or loads a file, while the font boxes apply their text directly. In the other
 * direction, the editor's signals call followSelection, which sets the buttons and boxes to match
 * the selection. Field menus stay disabled until setRMenu gets a definition. Text passes in and
 * out as RTF through setText and Text, and accept checks its length before it closes the dialog
 * with Zapisz set.
 */
#include "platform/richtext/frmrichbox.h"

#include "platform/db/file_reads.h"
#include "platform/db/open_files.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace kv::richtext {

namespace {

constexpr int kIconSize = 16;

// Toolbar pictures, drawn: a letter, or lines standing for a paragraph.
QIcon letterIcon(const QString &letter, const std::function<void(QFont &)> &style)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(14);
    // The caller's function changes the font before it is used, so one routine draws the bold,
    // italic, underlined and plain letters.
    style(font);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

enum class Lines { Left, Center, Right, Bullets, IndentLess, IndentMore };

QIcon linesIcon(Lines kind)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    // Five lines of uneven length, at y = 2, 5, 8, 11 and 14, so that the alignment can be seen.
    const int widths[] = {14, 10, 14, 8, 12};
    for (int i = 0; i < 5; ++i) {
        const int y = 2 + i * 3;
        int left = 1;
        int width = widths[i];
        switch (kind) {
        case Lines::Center: left = 1 + (14 - width) / 2; break;
        case Lines::Right: left = 15 - width; break;
        case Lines::Bullets:
        case Lines::IndentLess:
        case Lines::IndentMore:
            // Columns 1 to 5 stay free for the bullet squares or the arrow; lines are cut to 9 so
            // that they still end by column 14.
            left = 6;
            width = std::min(width, 9);
            break;
        default: break;
        }
        painter.drawLine(left, y, left + width - 1, y);
        // Every other line gets a square, three in all.
        if (kind == Lines::Bullets && i % 2 == 0)
            painter.fillRect(1, y - 1, 3, 3, Qt::black);
    }
    if (kind == Lines::IndentLess || kind == Lines::IndentMore) {
        painter.setBrush(Qt::black);
        // The tip is the middle point: at x = 4 pointing right for more indent, at x = 1 pointing
        // left for less.
        const QPolygon arrow = kind == Lines::IndentMore ? QPolygon({QPoint(1, 5), QPoint(4, 8), QPoint(1, 11)})
                                                         : QPolygon({QPoint(4, 5), QPoint(1, 8), QPoint(4, 11)});
        painter.drawPolygon(arrow);
    }
    return QIcon(pixmap);
}

// A size in the program's number format: "10", "10,5".
QString sizeText(qreal points) { return QString::number(points, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')); }

}  // namespace

frmRichBox::frmRichBox(QWidget *owner, ui::DialogService &dialogs, const QString &documentsFolder,
                       const QRect &mainWindow)
    : QDialog(owner), m_dialogs(dialogs), m_documentsFolder(documentsFolder)
{
    setWindowTitle(QStringLiteral("Szablon"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The editor and the toolbar come before the layout, the tab order and the connections, which
    // all use them.
    rtfData = new RichTextEdit(this);
    rtfData->setObjectName(QStringLiteral("rtfData"));
    rtfData->setContextMenuPolicy(Qt::CustomContextMenu);
    buildToolbar();
    buildPopup();

    cmdZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    cmdZapisz->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdZapisz);
    buttons->addWidget(cmdAnuluj);
    auto *layout = new QVBoxLayout(this);
    // As the layout's menu bar, the toolbar stands above the editor, outside the layout's margins.
    layout->setMenuBar(toolbarRTF);
    layout->addWidget(rtfData, 1);
    layout->addLayout(buttons);

    setTabOrder(rtfData, cmdZapisz);
    setTabOrder(cmdZapisz, cmdAnuluj);
    setTabOrder(cmdAnuluj, cmbFontName);
    setTabOrder(cmbFontName, cmbFontSize);

    // This goes to the dialog's own accept, so the length is checked before anything closes.
    connect(cmdZapisz, &QPushButton::clicked, this, &frmRichBox::accept);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    // Several signals lead to the same refresh, because the look at the cursor can change by
    // moving, by selecting, by a new character format or by a command that leaves the cursor where
    // it is.
    connect(rtfData, &QTextEdit::cursorPositionChanged, this, &frmRichBox::followSelection);
    connect(rtfData, &QTextEdit::selectionChanged, this, &frmRichBox::followSelection);
    connect(rtfData, &QTextEdit::currentCharFormatChanged, this, &frmRichBox::followSelection);
    connect(rtfData, &RichTextEdit::commandRun, this, &frmRichBox::followSelection);
    connect(rtfData, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The items are enabled or disabled just before the menu opens, from the selection and the
        // clipboard of that moment.
        preparePopup();
        mnuWstaw->popup(rtfData->viewport()->mapToGlobal(pos));
    });

    // Needs the finished toolbar and layout, because the width depends on the toolbar's size hint
    // and the layout's margins.
    placeAfter(mainWindow);
    followSelection();
}

void frmRichBox::buildToolbar()
{
    toolbarRTF = new QToolBar(this);
    toolbarRTF->setObjectName(QStringLiteral("toolbarRTF"));
    toolbarRTF->setIconSize(QSize(kIconSize, kIconSize));
    // The key serves as the action's text, its object name for toolButton and the command name for
    // WykonajPolecenie, so all three must agree.
    const auto add = [this](const QString &key, const QString &tip, const QIcon &icon, bool checkable) {
        auto *action = toolbarRTF->addAction(icon, key);
        action->setObjectName(key);
        action->setToolTip(tip);
        action->setCheckable(checkable);
        // triggered comes from the user's click and not from setChecked, so followSelection can
        // set the buttons without running their commands.
        connect(action, &QAction::triggered, this, [this, key] { WykonajPolecenie(key); });
        m_buttons.append(action);
        return action;
    };
    const auto bold = [](QFont &f) { f.setBold(true); };
    const auto italic = [](QFont &f) { f.setItalic(true); };
    const auto underline = [](QFont &f) { f.setUnderline(true); };

    add(QStringLiteral("File"), QStringLiteral("Wczytaj z pliku"), style()->standardIcon(QStyle::SP_DialogOpenButton),
        false);

    cmbFontName = new QComboBox(toolbarRTF);
    cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    cmbFontName->setEditable(true);
    // A typed name or size is applied to the text but not added to the list.
    cmbFontName->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    cmbFontName->addItems(families);
    cmbFontName->setMinimumContentsLength(16);
    cmbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    toolbarRTF->addWidget(cmbFontName);

    cmbFontSize = new QComboBox(toolbarRTF);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setEditable(true);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    // Offers the even sizes from 8 to 72; others, such as 10,5, can be typed.
    for (int size = 8; size <= 72; size += 2)
        cmbFontSize->addItem(QString::number(size));
    cmbFontSize->setMinimumContentsLength(3);
    cmbFontSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    toolbarRTF->addWidget(cmbFontSize);

    // The keys reach an editable combo itself (its line edit hands the focus to it), which passes
    // them to the line edit past any filter: the combo is watched, and its line edit too.
    for (QComboBox *combo : {cmbFontName, cmbFontSize}) {
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }
    // activated reports a choice made by the user, not a text set by the program, so
    // followSelection does not apply a font by filling the boxes.
    connect(cmbFontName, &QComboBox::activated, this, &frmRichBox::applyFontName);
    connect(cmbFontSize, &QComboBox::activated, this, &frmRichBox::applyFontSize);

    add(QStringLiteral("Bold"), QStringLiteral("Pogrubienie"), letterIcon(QStringLiteral("B"), bold), true);
    add(QStringLiteral("Italic"), QStringLiteral("Kursywa"), letterIcon(QStringLiteral("I"), italic), true);
    add(QStringLiteral("Underline"), QStringLiteral("Podkreślenie"), letterIcon(QStringLiteral("U"), underline), true);
    toolbarRTF->addSeparator();
    // An action group is exclusive by default: checking one alignment unchecks the other two,
    // which followSelection relies on.
    m_alignment = new QActionGroup(this);
    m_alignment->addAction(add(QStringLiteral("Left"), QStringLiteral("Wyrównaj do lewej"), linesIcon(Lines::Left), true));
    m_alignment->addAction(add(QStringLiteral("Center"), QStringLiteral("Wyśrodkuj"), linesIcon(Lines::Center), true));
    m_alignment->addAction(
        add(QStringLiteral("Right"), QStringLiteral("Wyrównaj do prawej"), linesIcon(Lines::Right), true));
    toolbarRTF->addSeparator();
    add(QStringLiteral("Bullet"), QStringLiteral("Wypunktowanie"), linesIcon(Lines::Bullets), true);
    add(QStringLiteral("Indent-"), QStringLiteral("Zmniejsz wcięcie"), linesIcon(Lines::IndentLess), false);
    add(QStringLiteral("Indent+"), QStringLiteral("Zwiększ wcięcie"), linesIcon(Lines::IndentMore), false);
    toolbarRTF->addSeparator();

    // "Insert": the button itself does nothing; its drop-down lists the fields.
    mnuInsertList = new QMenu(this);
    btnInsert = new QToolButton(toolbarRTF);
    btnInsert->setObjectName(QStringLiteral("Insert"));
    btnInsert->setToolTip(QStringLiteral("Wstaw pole"));
    btnInsert->setIcon(letterIcon(QStringLiteral("@"), [](QFont &) {}));
    btnInsert->setMenu(mnuInsertList);
    btnInsert->setPopupMode(QToolButton::MenuButtonPopup);
    // There are no fields to list until setRMenu has filled the menu.
    btnInsert->setEnabled(false);
    toolbarRTF->addWidget(btnInsert);
}

void frmRichBox::buildPopup()
{
    mnuWstaw = new QMenu(QStringLiteral("Wstaw"), this);
    mnuPola = mnuWstaw->addMenu(QStringLiteral("Wstaw pole"));
    mnuPola->setEnabled(false);
    // All groups are made at once and only the first is visible; setRMenu shows those that its
    // definition names. Each starts with one placeholder item, which setRMenu reuses for the
    // group's first field.
    for (int g = 0; g < kFieldGroups; ++g) {
        mnuPolaGrupa[std::size_t(g)] = mnuPola->addMenu(QStringLiteral("Wstaw grupa %1").arg(g + 1));
        mnuPolaGrupa[std::size_t(g)]->menuAction()->setVisible(g == 0);
        mnuGrupa[std::size_t(g)].append(mnuPolaGrupa[std::size_t(g)]->addAction(QStringLiteral("(brak)")));
    }
    mnuWstaw->addSeparator();
    // The selection goes to the clipboard as plain text, without its formatting. textCursor()
    // returns a copy, but removing its selected text changes the document itself.
    mnuWytnij = mnuWstaw->addAction(QStringLiteral("Wy&tnij"), this, [this] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(rtfData->textCursor().selection().toPlainText());
        rtfData->textCursor().removeSelectedText();
    });
    mnuKopiuj = mnuWstaw->addAction(QStringLiteral("&Kopiuj"), this, [this] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(rtfData->textCursor().selection().toPlainText());
    });
    // Pasting takes only the clipboard's text, which gets the format at the cursor.
    mnuWklej = mnuWstaw->addAction(QStringLiteral("Wkl&ej"), this,
                                   [this] { rtfData->insertPlainText(QApplication::clipboard()->text()); });
    mnuUsun = mnuWstaw->addAction(QStringLiteral("&Usuń"), this, [this] { rtfData->textCursor().removeSelectedText(); });
    mnuWstaw->addSeparator();
    mnuZaznacz = mnuWstaw->addAction(QStringLiteral("Zaznacz &wszystko"), this, [this] { rtfData->selectAll(); });
}

// Height nine tenths of the main window's, from one twentieth below its top; width half of it
// (or the toolbar's, when wider); standing at its right, one twentieth of its own width away.
void frmRichBox::placeAfter(const QRect &mainWindow)
{
    // With no main window to measure against, the dialog gets a default size and stays resizable.
    if (mainWindow.isEmpty()) {
        resize(ui::twipsToPixels(9000), ui::twipsToPixels(7000, Qt::Vertical));
        return;
    }
    const int height = qRound(mainWindow.height() * 0.9);
    // The toolbar's width counts with a small allowance and the margins on both sides, so that its
    // buttons are not cut off.
    const int width =
        std::max(mainWindow.width() / 2, toolbarRTF->sizeHint().width() + ui::twipsToPixels(50) + 2 * layout()->contentsMargins().left());
    // For a main window of 1000 by 800 at 0, 0 and a toolbar that fits in 500, the dialog is 500
    // by 720 and stands at left 1000 - 500 - 25 = 475, top 40.
    const int left = mainWindow.left() + mainWindow.width() - width - qRound(width * 0.05);
    const int top = mainWindow.top() + qRound(mainWindow.height() * 0.05);
    setGeometry(left, top, width, height);
    setFixedSize(width, height);
}

QString frmRichBox::Text() const { return rtfData->rtf(); }

void frmRichBox::setText(const QString &text)
{
    // The new text can have another look at the cursor, so the toolbar is refreshed after it is
    // set.
    rtfData->setRtf(text);
    followSelection();
}

void frmRichBox::setRTFTools(bool tools)
{
    // Hides or shows the toolbar alone; the context menu works either way.
    m_tools = tools;
    toolbarRTF->setVisible(tools);
}

void frmRichBox::setRMenu(const QString &definition)
{
    // An empty definition leaves the field menus disabled, as they were built.
    if (definition.isEmpty())
        return;
    const FieldMenu menu = parseFieldMenu(definition);
    // The index goes straight into mnuPolaGrupa, so the definition must not yield more than
    // kFieldGroups names.
    for (qsizetype g = 0; g < menu.groupNames.size(); ++g) {
        QMenu *group = mnuPolaGrupa[std::size_t(g)];
        group->setTitle(menu.groupNames.at(g));
        group->menuAction()->setVisible(true);
    }
    for (std::size_t g = 0; g < menu.fields.size(); ++g) {
        QList<QAction *> &items = mnuGrupa[g];
        for (qsizetype k = 0; k < menu.fields[g].size(); ++k) {
            const QString &name = menu.fields[g].at(k);
            // Existing items are reused before new ones are made: field 0 takes over the
            // placeholder and field 1 adds an action. As k grows by one, at(k) is valid after the
            // append.
            if (k >= items.size())
                items.append(mnuPolaGrupa[g]->addAction(name));
            QAction *item = items.at(k);
            item->setText(name);
            // The menu shows the name, while the tag made from it is what goes into the text.
            item->setData(fieldTag(name));
            // Without this, an item reused by a later definition would keep its earlier connection
            // and insert its tag twice.
            disconnect(item, &QAction::triggered, this, nullptr);
            // The tag is read when the item is chosen, so it is the one set last.
            connect(item, &QAction::triggered, this, [this, item] { insertField(item->data().toString()); });
        }
    }
    for (const QString &name : menu.dropDown) {
        const QString tag = fieldTag(name);
        mnuInsertList->addAction(name, this, [this, tag] { insertField(tag); })->setData(tag);
    }
    // Enabled only now, when the menus have their fields.
    btnInsert->setEnabled(true);
    mnuPola->setEnabled(true);
}

// Finds a toolbar action by its key, or gives nullptr. followSelection uses the result unchecked,
// so the keys it asks for must be among those that buildToolbar adds.
QAction *frmRichBox::toolButton(const QString &key) const
{
    for (QAction *action : m_buttons) {
        if (action->objectName() == key)
            return action;
    }
    return nullptr;
}

void frmRichBox::WykonajPolecenie(const QString &key)
{
    using Command = RichTextEdit::Command;
    // Links the toolbar keys to the editor's commands. A new formatting button needs a row here as
    // well as its add call, since a key found nowhere does nothing.
    static constexpr std::pair<const char *, Command> kCommands[] = {
        {"Bold", Command::Bold},     {"Italic", Command::Italic}, {"Underline", Command::Underline},
        {"Left", Command::Left},     {"Center", Command::Center}, {"Right", Command::Right},
        {"Bullet", Command::Bullet}, {"Indent-", Command::IndentLess}, {"Indent+", Command::IndentMore},
    };
    // Loading a file is no editor command, so it is handled before the table.
    if (key == QLatin1String("File")) {
        loadFile();
        return;
    }
    for (const auto &[name, command] : kCommands) {
        if (key == QLatin1String(name)) {
            rtfData->run(command);
            return;
        }
    }
}

// A cancelled choice, an unreadable file and a file that is not RTF leave the text as it is; a
// file of the open database, a pipe, a device or a file too large for a text is refused with a message.
void frmRichBox::loadFile()
{
    const std::optional<QString> path = m_dialogs.openFileName(QStringLiteral("Otwórz"), m_documentsFolder, QString(),
                                                               QStringLiteral("Rich Text Format (*.rtf)|*.rtf"));
    if (!path)
        return;
    // The status tells a refusal, which gets a message, from other failures, which end below
    // without one.
    db::ReadStatus status;
    const std::optional<QByteArray> bytes = db::readFile(*path, db::kTextLimit, &status);
    if (status == db::ReadStatus::Refused || status == db::ReadStatus::NotAFile || status == db::ReadStatus::TooLarge)
        m_dialogs.message(db::readFailureMessage(*path, status, db::kTextLimit), QString(), ui::Buttons::Ok,
                          ui::Icon::Warning);
    // Checked apart from the status, so the document is not touched unless there are bytes to
    // read.
    if (!bytes)
        return;
    readRtf(*bytes, *rtfData->document());
    followSelection();
}

void frmRichBox::insertField(const QString &tag)
{
    rtfData->setFocus();
    // A selection is replaced by the tag, as with typed text.
    rtfData->textCursor().insertText(tag);
}

void frmRichBox::accept()
{
    // A text that is too long keeps the dialog open with a message, and Zapisz tells the caller
    // that nothing was accepted.
    if (const auto refusal = textLengthRefusal(textLength(*rtfData->document()), TextLength)) {
        m_dialogs.message(*refusal, QString(), ui::Buttons::Ok, ui::Icon::Information);
        Zapisz = false;
        return;
    }
    // Done after the length check, so a refused text stays as the user left it. The result goes
    // back into the editor because Text reads it from there.
    rtfData->setRtf(renameShellDialogFont(rtfData->rtf()));
    Zapisz = true;
    QDialog::accept();
}

void frmRichBox::preparePopup()
{
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    // The platform may give no clipboard data at all, and text that is present may be empty; paste
    // is offered in neither case.
    mnuWklej->setEnabled(clipboard && clipboard->hasText() && !clipboard->text().isEmpty());
    const bool selected = rtfData->textCursor().hasSelection();
    mnuWytnij->setEnabled(selected);
    mnuKopiuj->setEnabled(selected);
    mnuUsun->setEnabled(selected);
}

void frmRichBox::followSelection()
{
    const RichTextEdit::Look look = rtfData->selectionLook();
    {
        // The boxes are filled without sending signals, so showing the selection's font cannot be
        // taken for a change by the user.
        const QSignalBlocker nameBlocker(cmbFontName);
        const QSignalBlocker sizeBlocker(cmbFontSize);
        // When the look has no family, or no size above 0, the box keeps the text it had.
        if (look.family)
            cmbFontName->setEditText(*look.family);
        if (look.points && *look.points > 0)
            cmbFontSize->setEditText(sizeText(*look.points));
    }
    toolButton(QStringLiteral("Bold"))->setChecked(look.bold);
    toolButton(QStringLiteral("Italic"))->setChecked(look.italic);
    toolButton(QStringLiteral("Underline"))->setChecked(look.underline);
    toolButton(QStringLiteral("Bullet"))->setChecked(look.bullet);
    // Any other alignment, such as justified, shows as left, so one of the three buttons is always
    // checked.
    const QString alignment = look.alignment == Qt::AlignHCenter ? QStringLiteral("Center")
                              : look.alignment == Qt::AlignRight ? QStringLiteral("Right")
                                                                 : QStringLiteral("Left");
    // The exclusive group unchecks the other two.
    toolButton(alignment)->setChecked(true);
}

void frmRichBox::applyFontName()
{
    const QString family = cmbFontName->currentText().trimmed();
    // A blank name changes nothing, but the focus still returns to the text.
    if (!family.isEmpty())
        rtfData->setSelectionFont(family);
    rtfData->setFocus();
}

void frmRichBox::applyFontSize()
{
    bool ok = false;
    // Takes a decimal comma or point: "10,5" is read as 10.5.
    const qreal points = cmbFontSize->currentText().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Text that is not a number, 0, negative sizes and sizes above 1638 leave the selection as it
    // is.
    if (ok && points > 0 && points <= 1638)
        rtfData->setSelectionPoints(points);
    rtfData->setFocus();
}

void frmRichBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Typing goes into the text as soon as the window is shown.
    rtfData->setFocus();
}

// Enter in a font box applies what was typed, and does not press the default button.
bool frmRichBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter are separate keys in Qt; both apply the box.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == cmbFontName || watched == cmbFontName->lineEdit()) {
                applyFontName();
                // Returning true ends the event here, so it does not reach the dialog, whose
                // default button would save and close.
                return true;
            }
            if (watched == cmbFontSize || watched == cmbFontSize->lineEdit()) {
                applyFontSize();
                return true;
            }
        }
    }
    // Other keys and events take their usual way, so typing in the boxes is not affected.
    return QDialog::eventFilter(watched, event);
}

}  // namespace kv::richtext
