#pragma once

// The list window every list and picker of the program is made from: a grid over the list's
// query read in pages, sorting by a header click, the filter bar and the kept saved filter, the
// sums row, the copies of rows and addresses, the pop-up menu and the move between registers. A
// window of a register or a dictionary says what it lists and adds its own commands; the
// machinery stays here.

#include "core/clock.h"
#include "lists/move_register.h"
#include "lists/shown_row_check.h"
#include "platform/db/background_row.h"
#include "platform/grid/copy_text.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "platform/grid/sums_row.h"
#include "shell/kartoteka.h"
#include "shell/list_popup.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QItemSelection;
class QVBoxLayout;

namespace kv::controls {
class DrvCombo;
}
namespace kv::db {
class Database;
}

namespace kv::shell {
class BandBar;
}
namespace kv::ui {
class DialogService;
}

namespace kv::lists {

class FilterBands;

// What a list window is given by the window that creates it.
struct ListEnvironment {
    db::Database *database = nullptr;
    shell::ListPopupHost *popup = nullptr;  // the main window's list pop-up
    QProgressBar *progress = nullptr;       // the main window's progress bar
    std::function<void(const QString &text)> status;                             // the status bar's text
    std::function<void(const QString &procedure)> errorShow;                     // the error reporter
    std::function<QString(const QString &name, const QString &fallback)> readOption;  // the options cache
    std::function<void(const QString &name, const QString &value)> saveOption;
    // The status bar's saved-filter panel ("" clears it).
    std::function<void(const QString &filterName, QWidget *window)> filterStatus;
    // "Rozmiar czcionki kartoteki".
    std::function<int()> fontSize;
    // Today, for the move between registers and the columns that count days to it.
    const core::Clock *clock = &core::kSystemClock;
    // Asks and tells the user (required: the list's messages and questions go through it).
    ui::DialogService *dialogs = nullptr;
    // Before F5 reads the list again: the user's rights and the register choosers as the database
    // holds them now (another user may have changed them since the login).
    std::function<void()> refreshRights;
    // After a register another user deleted was told: the register choosers offer the registers
    // as the database holds them now.
    std::function<void()> refreshRegisters;
    // The list became the main window's active child window or stopped being it (also by going
    // away while active), and whether its sums row is shown: the main window's list commands
    // follow. A window with services of its own may tell those instead.
    std::function<void(bool active, bool sumsShown)> activation;
};

// One filled field of a window's filter bar: its label and value for the description, and its
// condition.
struct FilterPiece {
    QString label;
    QString value;
    grid::Condition condition;
};

// The filter bar's pieces of a register's parts (each with a label, a value and a condition).
template <typename Parts> QList<FilterPiece> filterPieces(const Parts &parts)
{
    QList<FilterPiece> out;
    for (const auto &p : parts)
        out << FilterPiece{p.label, p.value, p.condition};
    return out;
}

// What the move between registers needs of a register list.
struct MoveContext {
    DocumentList list = DocumentList::Correspondence;
    qint32 activeRegister = 0;
    bool workingRegister = false;
    QString userSymbol;
    bool editOwnOnly = false;
    std::function<bool(const QDate &)> periodDefined;      // OkresCheck
    std::function<bool(qint32 registerId)> mayEditRegister;  // not view-only, not excluded
};

// Gives a list the font size of the program's grids, its rows as high as the font; the font.
QFont setGridFontSize(QTableView &view, int size);

// Gives a list's columns their starting widths: the query's, and at least the caption's.
void setStartingWidths(QTableView &view, const QList<grid::ListColumn> &columns);

// A reader of a contractor's current address (street and number, code and town) for the
// address copy of the correspondence list.
std::function<std::optional<grid::ContractorAddress>(qint64)> contractorAddressReader(db::Database &database);

class ListWindow : public QWidget, public virtual shell::Kartoteka {
public:
    // `name` is the window's fixed name ("karKVKOR"), `caption` its base caption, `regSection`
    // its section of the saved filters.
    ListWindow(ListEnvironment env, QString name, QString caption, QString regSection, QWidget *parent = nullptr);
    ~ListWindow() override;

    // ---- Kartoteka ----
    QString RegSection() const override { return m_regSection; }
    QString FiltrOpis() const override { return m_barDescription + m_keptDescription; }
    const grid::ListQuery *KarQuery() const override { return &m_model->query(); }
    void KarRefresh(bool useFilter, const grid::Condition &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    void KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &data = {}) override;
    void KarSaveParam(const QString &opcja) override;
    void GridRefresh() override;
    void KarSumuj(bool wskSuma) override;
    bool offersSums() const override { return hasSums(); }
    bool sumsVisible() const override { return m_sums->isShown(); }
    void KarMarkAll() override;
    std::optional<QString> RowsCopy() override;
    std::optional<QString> AddressCopy() override;
    void KarSetRow(qint32 id) override;
    void moveToRegister(qint32 targetRegister, bool move) override;
    QString KarCurrentText(int column) const override;
    QVariant KarCurrentValue(const QString &field) const override;
    std::optional<qint64> KarCurrentIdentity() const override { return shownIdentity(currentRow()); }
    QStringList KarSelectedTexts(int column) const override;
    shell::MarkedRows KarMarkedRows(int column) const override;

    // ---- the grid ----
    QTableView *grid() const { return m_grid; }
    grid::ListModel *model() const { return m_model.get(); }
    grid::SumsRow *sumsRow() const { return m_sums; }
    const grid::RowSelection &selection() const { return m_selection; }
    QString order() const { return m_order; }
    QString name() const { return m_name; }
    // The name of the saved filter kept by the list; empty when none is kept.
    QString keptFilterName() const { return m_keptName; }
    // The current row, -1 without one; its line among the rows on the screen, -1 off the screen.
    int currentRow() const;
    // The identity of the row's document as its page read it (the query's carried "Ident");
    // nothing outside the list or where the query carries none.
    std::optional<qint64> shownIdentity(int row) const;
    // The version of the row as its page read it (the query's carried shownVersionExpression),
    // and that expression; null and empty where the query carries none.
    QVariant shownVersion(int row, QString *expression = nullptr) const;
    // The row as the list showed it, for a command on it: its document or note (`kind`) of
    // `table` by its register and number, with the identity and version its page read.
    ShownRow shownRow(int row, const VersionedTable &table, qint32 registerId, const QString &number,
                      RowKind kind = RowKind::Document) const;
    // After a printout of the marked rows, or of the current row alone (KarMarkedRowsMissing):
    // tells the user what became of each of the missing ones, documents or notes (`kind`) of
    // `table` in the register, since the list read it, ending in `notDone`; then the list is read
    // again.
    void tellMarkedRowsMissing(const QList<shell::MarkedRow> &missing, const QString &notDone, const VersionedTable &table,
                               qint32 registerId, RowKind kind = RowKind::Document);
    // Opens an editor on the row ("Popraw", "Duplikuj"): `open` hands the identity the row's page
    // read to the editor, which loads the document or note only where the one the row showed is
    // stored under its number, checked in one read with its load (checkShownRow), and gives false
    // where it is not, having told the user what became of it: the list then reads the row again.
    void openShownRow(int row, const std::function<bool(std::optional<qint64> identity)> &open);
    int currentScreenLine() const;
    void setCurrentRow(int row);
    // Makes the row current and the only marked one, as a click on it does.
    void markCurrent(int row);
    // Makes the row under the vertical position current and adds it to the selection.
    void GridSelectRowAt(int y);
    // A click on a column's header: the new order, then the list read again with the kept filter.
    void headerClicked(int column, bool ctrl);
    // Prepares and opens the list pop-up for a right click at `pos` in the grid's viewport.
    void showPopup(const QPoint &pos);
    // The pop-up opened from the keyboard (the menu key, Shift+F10): over the current row,
    // brought into view.
    void showPopupFromKeyboard();
    // While an every-row copy runs: whether the user pressed Esc (the default watches the keys).
    void setEscapeCheck(std::function<bool()> check) { m_escapeCheck = std::move(check); }

protected:
    // What the window lists: its columns, tables, joins, key, default order and fixed conditions.
    virtual grid::ListQuery listDefinition() const = 0;
    // The filled fields of the filter bar, read at every KarRefresh.
    virtual QList<FilterPiece> filterBar() const { return {}; }
    // "kardok", "slownik", "daj", "dajusun", "dajdok" or "pozycje".
    virtual QString listKind() const { return QStringLiteral("kardok"); }
    // Whether the user may add, correct and delete in this list.
    virtual bool mayEdit() const { return true; }
    virtual bool hasSums() const { return false; }
    // The column that stands for the default order; -1 for none.
    virtual int defaultOrderColumn() const { return -1; }
    // The order a reset of the layout ("Zapamiętaj wygląd okna...", No) sets.
    virtual QString standardOrder() const { return QStringLiteral("1"); }
    // The fields of a row's address line (the row's values by column); nothing when the window
    // copies no addresses (its rows give empty lines).
    virtual std::optional<QStringList> addressFields(const QVariantList &row) const
    {
        (void)row;
        return std::nullopt;
    }
    // A copy of every row ends each address line with one more TAB.
    virtual bool addressTrailingTab() const { return false; }
    // The register context of a list whose documents move between registers.
    virtual std::optional<MoveContext> moveContext() const { return std::nullopt; }
    // A right click over a column for which the window shows a pop-up of its own (the row under
    // the pointer is current by then); true when it did, so the list pop-up is not shown.
    virtual bool columnPopup(int column, const QPoint &globalPos)
    {
        (void)column, (void)globalPos;
        return false;
    }

    // Reads the list for the first time (the order kept under "Order " + caption, the sums row
    // off, the column widths remembered for the caption). Windows call it once they are built.
    void KarLoad();

    const ListEnvironment &environment() const { return m_env; }
    // The index of the column of that expression or caption; -1 when there is none.
    int columnOf(const QString &expressionOrCaption) const;
    // The filter bar above the grid: the window puts its fields here.
    QVBoxLayout *topLayout() const { return m_top; }
    // Puts a widget under the grid, above the sums row; the two share the height by their
    // stretch factors.
    void addBelowGrid(QWidget *widget, int gridStretch, int widgetStretch);
    // A double click on a cell of the column: by default the current row is corrected while the
    // option "Popraw2Click" is "1" (its default).
    virtual void gridDoubleClicked(int column);
    // The window became the active child window of the main window's area (true) or stopped
    // being it. Called only for a window shown in such an area. By default the environment's
    // `activation` is told, and an active list shows its kept filter.
    virtual void windowActivated(bool active);

    void showEvent(QShowEvent *event) override;
    // A window that closes while it is the active one takes its saved filter off the status bar.
    void closeEvent(QCloseEvent *event) override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    // F5 from any widget of the window that lets it pass goes to the grid.
    void keyPressEvent(QKeyEvent *event) override;

    // ---- the filter bar of a register's list ----
    // The row of the bar's fields, put above the grid by finishFilterBar.
    static QHBoxLayout *newFilterBar();
    // The bands of the window's filter bar, made at the first call: the user drags their widths,
    // which KarLoad restores and KarSaveParam stores under the caption.
    FilterBands *filterBands();
    // Puts the bands into `bar` with the buttons' band beside them, which stays in sight however
    // narrow the window (FilterBands::withButtons).
    void finishFilterBands(QHBoxLayout *bar, QWidget *buttons);
    // A filter bar the window lays out itself, remembered as the bands are; `rowLimit` the rows
    // it may take.
    void setFilterBandBar(shell::BandBar *bar, int rowLimit);
    // A field of the filter bar under its caption (the caption's buddy) in a band of its own that
    // takes `stretch` shares of the bar's width, named and watched by the window's key filter;
    // the caption is returned.
    QLabel *addFilterField(QHBoxLayout *bar, const QString &objectName, const QString &caption, QWidget *field, int stretch);
    // The bar's buttons in its last band: "Wybierz" (the default button: the list read again
    // without the kept filter), "&Nowy", "&Popraw", "&Usuń" and "Z&amknij"; the bar then goes
    // above the grid. Alt+Right goes to the grid, Alt+Left to `firstField`.
    struct FilterButtons {
        QPushButton *cmdWybierz;
        QPushButton *cmdNowy;
        QPushButton *cmdPopraw;
        QPushButton *cmdUsun;
        QPushButton *cmdZamknij;
    };
    FilterButtons finishFilterBar(QHBoxLayout *bar, QWidget *firstField);
    // The keys of a register's list: Esc closes the window (when `escapeCloses`), F5 reads the
    // list again, F4 in the grid corrects the current row, Enter in the filter bar reads the list
    // again. True when the key was taken.
    bool filterBarKey(QObject *watched, QKeyEvent *key, bool escapeCloses);
    // The register a register's list shows (0 without one), and whether the user may only view
    // a register.
    virtual qint32 activeRegister() const { return 0; }
    virtual bool registerReadOnly(qint32 registerId) const
    {
        (void)registerId;
        return false;
    }
    // The rights on the bar's buttons: New, Correct and Delete are off on a register the user may
    // only view; New stays on without a register (its guard offers to create one). A window with
    // buttons of its own sets them itself.
    virtual void applyRights();
    // True, having told the user that his rights allow viewing only, when the rights as they
    // stand now let him only view the active register: another user may have taken them since
    // the window applied them to its commands. "Nowy" and "Duplikuj" ask it before they open an
    // editor.
    bool refusedAsViewOnly() const;
    // F5: the rights as they stand now applied to the window's commands, then the list read again
    // with the filter bar (the saved filter dropped).
    void refreshWithRights();
    // The bar's captions and the list's columns by the active register.
    virtual void ShowRegisterColumns() {}
    // The window's own part of loadRegisterList, run before the list is read: the bar's entries
    // that follow the register, the choices a new database clears.
    virtual void loadRegisterFilters() {}
    // Reads a register's list for the first time, and again once the database changed: the
    // hourglass, the rights, the bar's dictionary combos read again from the database (their
    // choices kept), loadRegisterFilters, ShowRegisterColumns, then the list (KarLoad).
    void loadRegisterList(std::initializer_list<controls::DrvCombo *> dictionaryCombos);
    // Tells `activation` that the list became the active window or stopped being it (and whether
    // its sums row is shown); an active list shows the name of its kept filter.
    void announceActivation(bool active, const std::function<void(bool active, bool sumsShown)> &activation);
    // Tab goes from each widget to the next one of the list.
    void tabChain(std::initializer_list<QWidget *> widgets);
    // Closes the window, or the frame of the main window's area it stands in.
    void closeWindow();
    // The row the list goes to once the current one is deleted: the next one, or the one before
    // the last row; -1 when the list has no other row.
    int rowAfterDelete();

private:
    void reportError(const QString &procedure) const;
    void status(const QString &text) const;
    void computeSums();
    void trackSelection(const QItemSelection &selected, const QItemSelection &deselected);
    void endSelection();
    QVariantList rowValues(const QVariantList &key);
    QString addressLineOf(const QVariantList &row, bool everyRow) const;
    void restorePosition(int topRow);
    // Shows the row `line` rows under the top one, whole.
    void showOnLine(int row, int line);
    // The row to make current once the rows of an order read in the background come (the list
    // shows none meanwhile, the busy cursor over it): the current one before, on its line of the
    // screen, or the one saved or asked for, scrolled to.
    struct Awaited {
        QVariantList key;
        int line = -1;
    };
    std::optional<Awaited> m_awaited;
    // Whether the list awaits its order: the row of `key` is then made current once it comes.
    bool awaitOrder(const QVariantList &key, int line);
    void orderShown();

    ListEnvironment m_env;
    QString m_name;
    QString m_caption;
    QString m_regSection;
    QString m_order = QStringLiteral("1");
    // The kept saved filter, its description and name.
    grid::Condition m_kept;
    QString m_keptDescription;
    QString m_keptName;
    QString m_barDescription;

    QVBoxLayout *m_top = nullptr;
    FilterBands *m_bands = nullptr;  // the filter bar's bands, when the bar has them
    shell::BandBar *m_bandBar = nullptr;  // the remembered bar: the bands, or the window's own
    int m_bandRows = 1;
    FilterButtons m_barButtons{};  // a register's list: the buttons of its filter bar
    QTableView *m_grid = nullptr;
    std::unique_ptr<grid::ListModel> m_model;
    grid::SumsRow *m_sums = nullptr;
    db::BackgroundRow m_sumsRead;  // the sums of a long list
    grid::RowSelection m_selection;
    // The identities and versions of the marked rows' documents as their pages read them, by the
    // rows' keys.
    struct MarkedShown {
        qint64 identity = 0;
        QVariant version;
    };
    QHash<QString, MarkedShown> m_markedIdentities;
    // Adds the row to the marked ones, with the identity and version its page read.
    void markRow(int row);
    // The registers the last pop-up offered to move or copy into, by id: as read for it.
    QHash<qint32, RegisterChoice> m_offeredRegisters;
    bool m_marking = false;
    std::function<bool()> m_escapeCheck;
    bool m_escapePressed = false;
    // An F5 on its way from the window to its grid, which may hand it back.
    bool m_refreshForwarded = false;
    QWidget *m_subWindow = nullptr;  // the area's frame the activation is followed for
    bool m_active = false;
};

}  // namespace kv::lists
