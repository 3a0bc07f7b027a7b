#pragma once

#include "platform/richtext/rich_box_rules.h"
#include "platform/richtext/rich_text_edit.h"

#include <QDialog>
#include <QList>
#include <QRect>

#include <array>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;

namespace kv::ui {
class DialogService;
}

namespace kv::richtext {

// "Szablon": the program's rich-text editing window, modal over its caller. The caller sets
// Text (and RMenu when it offers fields), shows the window with exec(), and takes Text back
// when Zapisz is true. "Zapisz" and "Anuluj" only hide the window, so that the caller can read
// both; Esc and the close box cancel. A caller that shows the hourglass while the window loads
// holds it (ui::BusyCursor) over the construction only.
class frmRichBox : public QDialog {
    Q_OBJECT
public:
    // `documentsFolder` is where "File" starts looking for RTF files; `mainWindow` is the frame
    // of the main window, after which the window is sized and placed (an empty rectangle keeps
    // its natural size).
    frmRichBox(QWidget *owner, ui::DialogService &dialogs, const QString &documentsFolder,
               const QRect &mainWindow = QRect());

    // The text of the box as RTF; setting a text that is not RTF shows it as plain text.
    QString Text() const;
    void setText(const QString &text);

    // Shows or hides the formatting toolbar.
    bool RTFTools() const { return m_tools; }
    void setRTFTools(bool tools);

    // The insert-field menus (see parseFieldMenu); an empty definition changes nothing.
    void setRMenu(const QString &definition);

    // Runs a toolbar command by its key: "File", "Bold", "Italic", "Underline", "Left",
    // "Center", "Right", "Bullet", "Indent-", "Indent+"; other keys do nothing.
    void WykonajPolecenie(const QString &key);

    bool Zapisz = false;     // the user kept the text with "Zapisz"
    qint64 TextLength = 0;   // the longest plain text "Zapisz" accepts; 0: no limit

    RichTextEdit *rtfData = nullptr;
    QToolBar *toolbarRTF = nullptr;
    QComboBox *cmbFontName = nullptr;
    QComboBox *cmbFontSize = nullptr;
    QToolButton *btnInsert = nullptr;  // "Insert", with the drop-down list of fields
    QMenu *mnuInsertList = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;

    QMenu *mnuWstaw = nullptr;
    QMenu *mnuPola = nullptr;
    std::array<QMenu *, kFieldGroups> mnuPolaGrupa{};
    std::array<QList<QAction *>, kFieldGroups> mnuGrupa;
    QAction *mnuWytnij = nullptr;
    QAction *mnuKopiuj = nullptr;
    QAction *mnuWklej = nullptr;
    QAction *mnuUsun = nullptr;
    QAction *mnuZaznacz = nullptr;

    // The toolbar's button of a key ("Bold", ...), or nullptr.
    QAction *toolButton(const QString &key) const;

    // Enables the pop-up menu's items for the selection and the clipboard, as before showing it.
    void preparePopup();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildPopup();
    void placeAfter(const QRect &mainWindow);
    void accept() override;
    void loadFile();
    void insertField(const QString &tag);
    void followSelection();
    void applyFontName();
    void applyFontSize();

    ui::DialogService &m_dialogs;
    QString m_documentsFolder;
    bool m_tools = true;
    QList<QAction *> m_buttons;
    QActionGroup *m_alignment = nullptr;
};

}  // namespace kv::richtext
