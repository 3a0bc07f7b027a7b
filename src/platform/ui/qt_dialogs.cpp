#include "platform/ui/qt_dialogs.h"

#include "platform/db/open_files.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>

#include <utility>
#include <vector>

namespace kv::ui {

namespace {

QString windowTitle(const QString &title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole role(Button button)
{
    switch (button) {
    case Button::Ok:
    case Button::Yes:
    case Button::Retry: return QMessageBox::AcceptRole;
    case Button::No: return QMessageBox::NoRole;
    case Button::Cancel:
    case Button::Abort: return QMessageBox::RejectRole;
    case Button::Ignore: return QMessageBox::ActionRole;
    }
    return QMessageBox::ActionRole;
}

// The caption on the message box's button: the answers other than OK and Cancel (which Enter
// and Esc reach) carry a mnemonic, so a letter key answers the box.
QString captionOf(Button button)
{
    switch (button) {
    case Button::Yes: return QStringLiteral("&Tak");
    case Button::No: return QStringLiteral("&Nie");
    case Button::Retry: return QStringLiteral("P&onów");
    case Button::Abort: return QStringLiteral("&Przerwij");
    case Button::Ignore: return QStringLiteral("&Ignoruj");
    case Button::Ok:
    case Button::Cancel: break;
    }
    return buttonText(button);
}

// Where a file dialog starts: a folder, and the name it proposes in it.
struct Start {
    QString folder;
    QString name;
};

// The folder alone for a pattern such as "*.db", the folder and the name for a plain name; a
// "folder" that is a file, the folder it is in. A file of a database open in this process is
// never proposed: the dialog starts in its folder with no name.
Start startOf(const QString &folder, const QString &fileName)
{
    Start start{folder, fileName};
    if (fileName.contains(QLatin1Char('*')) || fileName.contains(QLatin1Char('?')))
        start.name.clear();
    if (const QFileInfo given(start.folder); !start.folder.isEmpty() && given.exists() && !given.isDir())
        start.folder = given.absolutePath();
    const QString full = start.folder.isEmpty() ? start.name : QDir(start.folder).filePath(start.name);
    if (!start.name.isEmpty() && db::isOpenDatabaseFile(full))
        start.name.clear();
    return start;
}

// The dialog's labels show the prompt as written: a prompt may name what a user stored.
void plainLabels(QWidget &dialog)
{
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

std::optional<QString> chosen(const QString &path)
{
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// The icons and kinds of the files a file dialog lists, told by their names alone. Qt's own
// provider, and the desktop's dialogs, read a file whose name says nothing to tell its kind by
// its content: opening and closing a database file the program has open releases every lock the
// program holds on it.
class FileIconsByName final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return icon(info.isRoot() ? Drive : Folder);
        const QMimeType kind = kindOf(info);
        const QIcon themed = QIcon::fromTheme(kind.iconName(), QIcon::fromTheme(kind.genericIconName()));
        return themed.isNull() ? icon(File) : themed;
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType kind = kindOf(info);
        return kind.isDefault() || kind.comment().isEmpty() ? QStringLiteral("Plik") : kind.comment();
    }

private:
    QMimeType kindOf(const QFileInfo &info) const
    {
        const QList<QMimeType> kinds = m_kinds.mimeTypesForFileName(info.fileName());
        return kinds.isEmpty() ? m_kinds.mimeTypeForName(QStringLiteral("application/octet-stream")) : kinds.constFirst();
    }

    QMimeDatabase m_kinds;
};

// Qt's own file dialog (never the desktop's), listing files with FileIconsByName. The dialog is
// made on the folder alone and given the name only once it tells kinds by names: the provider it
// is made with reads the file it is made on to tell its kind.
class FileDialog {
public:
    FileDialog(const QString &title, const Start &start)
        : m_dialog(dialogOwner(), windowTitle(title), start.folder)
    {
        m_dialog.setOption(QFileDialog::DontUseNativeDialog);
        m_dialog.setIconProvider(&m_icons);
        if (!start.name.isEmpty())
            m_dialog.selectFile(start.name);
    }
    QFileDialog &operator*() { return m_dialog; }
    QFileDialog *operator->() { return &m_dialog; }
    // The file or folder chosen; nothing when cancelled.
    std::optional<QString> run()
    {
        if (m_dialog.exec() != QDialog::Accepted || m_dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return chosen(m_dialog.selectedFiles().constFirst());
    }

private:
    FileIconsByName m_icons;  // outlives the dialog that uses it
    QFileDialog m_dialog;
};

}  // namespace

namespace {

// The windows asking, the innermost last.
QList<QPointer<QWidget>> &askingWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// The window the last dialog stood over.
QPointer<QWidget> &lastOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

bool onScreen(const QWidget *window) { return window != nullptr && window->isVisible() && !window->isMinimized(); }

// The window is `owner` or one of the windows it owns.
bool ownedBy(const QWidget *window, const QWidget *owner)
{
    for (; window != nullptr; window = window->parentWidget()) {
        if (window == owner)
            return true;
    }
    return false;
}

QWidget *chooseOwner()
{
    // A modal window blocks every window but those it owns: a dialog over a blocked one would
    // stand behind it.
    QWidget *modal = QApplication::activeModalWidget();
    const auto free = [modal](const QWidget *window) { return modal == nullptr || ownedBy(window, modal); };
    if (!askingWindows().isEmpty()) {
        QWidget *asking = askingWindows().constLast().data();
        if (asking != nullptr && onScreen(asking->window()) && free(asking->window()))
            return asking->window();
    }
    if (QWidget *active = QApplication::activeWindow(); active != nullptr && free(active))
        return active;
    if (modal != nullptr)
        return modal;
    if (onScreen(lastOwner()))
        return lastOwner();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<QMainWindow *>(top) != nullptr)
            return top;
    }
    return nullptr;
}

}  // namespace

QWidget *dialogOwner()
{
    QWidget *owner = chooseOwner();
    lastOwner() = owner;
    return owner;
}

AskingWindow::AskingWindow(QWidget &window)
{
    askingWindows().append(&window);
}

AskingWindow::~AskingWindow()
{
    askingWindows().removeLast();
}

Button QtDialogService::message(const QString &text, const QString &title, Buttons buttons,
                                Icon icon, std::optional<Button> defaultButton)
{
    QMessageBox box(dialogOwner());
    box.setWindowTitle(windowTitle(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(qtIcon(icon));

    const QList<Button> list = buttonList(buttons);
    const Button enter = defaultButtonOf(buttons, defaultButton);
    std::vector<std::pair<QAbstractButton *, Button>> shown;
    for (const Button b : list) {
        QPushButton *push = box.addButton(captionOf(b), role(b));
        shown.emplace_back(push, b);
        if (b == enter)
            box.setDefaultButton(push);
        if (b == Button::Cancel || (list.size() == 1))
            box.setEscapeButton(push);
    }
    box.exec();
    for (const auto &[widget, b] : shown) {
        if (box.clickedButton() == widget)
            return b;
    }
    return list.contains(Button::Cancel) ? Button::Cancel : enter;
}

std::optional<QString> QtDialogService::inputPassword(const QString &prompt, const QString &title)
{
    QInputDialog dialog(dialogOwner());
    dialog.setWindowTitle(windowTitle(title));
    dialog.setLabelText(QString());  // makes the label
    plainLabels(dialog);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(buttonText(Button::Ok));
    dialog.setCancelButtonText(buttonText(Button::Cancel));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogService::inputText(const QString &prompt, const QString &title,
                                                  const QString &defaultText)
{
    QInputDialog dialog(dialogOwner());
    dialog.setWindowTitle(windowTitle(title));
    dialog.setLabelText(QString());  // makes the label
    plainLabels(dialog);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(buttonText(Button::Ok));
    dialog.setCancelButtonText(buttonText(Button::Cancel));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString text = dialog.textValue();
    return text.isNull() ? QLatin1String("") : text;
}

std::optional<QString> QtDialogService::openFileName(const QString &title, const QString &folder,
                                                     const QString &fileName, const QString &filter)
{
    FileDialog dialog(title, startOf(folder, fileName));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters(filter));
    return dialog.run();
}

std::optional<QString> QtDialogService::saveFileName(const QString &title, const QString &folder,
                                                     const QString &fileName, const QString &filter)
{
    FileDialog dialog(title, startOf(folder, fileName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters(nameFilters(filter));
    return dialog.run();
}

std::optional<QString> QtDialogService::folder(const QString &title, const QString &startFolder)
{
    FileDialog dialog(title, startOf(startFolder, QString()));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog.run();
}

std::optional<QString> QtDialogService::printerSetup(const QString &title, const QString &printer)
{
    QPrinter chosenPrinter;
    if (!printer.isEmpty())
        chosenPrinter.setPrinterName(printer);
    QPrintDialog dialog(&chosenPrinter, dialogOwner());
    dialog.setWindowTitle(windowTitle(title));
    // A set-up chooses the printer and its page; it prints nothing, so no page range is offered.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosenPrinter.printerName();
}

std::optional<PrintChoice> QtDialogService::printChoice(const QString &title, const QString &printer, int minPage,
                                                        int maxPage)
{
    QPrinter chosenPrinter;
    if (!printer.isEmpty())
        chosenPrinter.setPrinterName(printer);
    chosenPrinter.setFromTo(minPage, minPage);
    QPrintDialog dialog(&chosenPrinter, dialogOwner());
    dialog.setWindowTitle(windowTitle(title));
    dialog.setMinMax(minPage, maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintChoice choice;
    choice.copies = std::max(1, chosenPrinter.copyCount());
    choice.collate = chosenPrinter.collateCopies();
    choice.pageRange = dialog.printRange() == QAbstractPrintDialog::PageRange;
    choice.fromPage = dialog.fromPage();
    choice.toPage = dialog.toPage();
    return choice;
}

}  // namespace kv::ui
