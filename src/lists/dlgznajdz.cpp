/*
 * Searches the rows of a list window for a text, in one column or in all, one match per click.
 * findNext starts from the window's current row, passes the rows to searchRows and moves the
 * current row to the result. The keys of the last row found and of the row where the end was
 * reported survive between clicks and decide where the next search starts. The search runs in the
 * GUI thread and may process events on the way, so m_running and m_stop let "Anuluj" and the close
 * button end it instead of closing the dialog under it.
 */
#include "lists/dlgznajdz.h"

#include "lists/grid_search.h"
#include "lists/list_window.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kv::lists {

namespace {

const QString kQuickOption = QStringLiteral("Szybkie wyszukiwanie");

}  // namespace

dlgZnajdz::dlgZnajdz(FindEnvironment env, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_env(std::move(env))
{
    setObjectName(QStringLiteral("dlgZnajdz"));
    setWindowTitle(QStringLiteral("Znajdź w tablicy"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *labSzukaj = new QLabel(QStringLiteral("&Znajdź tekst:"), this);
    txtSzukaj = new QLineEdit(this);
    txtSzukaj->setObjectName(QStringLiteral("txtSzukaj"));
    labSzukaj->setBuddy(txtSzukaj);
    auto *labKolumna = new QLabel(QStringLiteral("&w kolumnie:"), this);
    cmbKolumna = new controls::DrvCombo(this);
    cmbKolumna->setObjectName(QStringLiteral("cmbKolumna"));
    labKolumna->setBuddy(cmbKolumna);
    cbUkryj = new QCheckBox(QStringLiteral("Szybkie wyszukiwanie (ukryj animację)"), this);
    cbUkryj->setObjectName(QStringLiteral("cbUkryj"));
    cmdSzukaj = new QPushButton(QStringLiteral("Znajdź"), this);
    cmdSzukaj->setObjectName(QStringLiteral("cmdSzukaj"));
    cmdSzukaj->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));

    auto *fields = new QGridLayout;
    fields->addWidget(labSzukaj, 0, 0);
    fields->addWidget(txtSzukaj, 0, 1);
    fields->addWidget(labKolumna, 1, 0);
    fields->addWidget(cmbKolumna, 1, 1);
    fields->addWidget(cbUkryj, 2, 1);
    fields->setColumnMinimumWidth(1, 240);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdSzukaj);
    buttons->addWidget(cmdAnuluj);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(txtSzukaj, cmbKolumna);
    setTabOrder(cmbKolumna, cbUkryj);
    setTabOrder(cbUkryj, cmdSzukaj);
    setTabOrder(cmdSzukaj, cmdAnuluj);

    connect(cmdSzukaj, &QPushButton::clicked, this, [this] {
        // The wait cursor is kept for a quick search only; otherwise it is restored at once, as
        // the window goes on answering during the search.
        ui::BusyCursor busy;
        if (!cbUkryj->isChecked())
            busy.restore();
        findNext();
    });
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgZnajdz::reject);

    if (m_env.windows)
        m_target = chooseTarget(*m_env.windows);
    // The codes are positions in the query's columns, and -1 stands for all of them; findNext
    // relies on this when it builds its field list.
    cmbKolumna->AddEntry(-1, QStringLiteral("... (wszystkie)"));
    if (auto *list = dynamic_cast<ListWindow *>(m_target.data())) {
        const QList<grid::ListColumn> &columns = list->model()->query().columns;
        for (qsizetype i = 0; i < columns.size(); ++i)
            cmbKolumna->AddEntry(int(i), columns.at(i).caption);
    }
    cmbKolumna->setValue(-1);
    if (m_env.readOption)
        cbUkryj->setChecked(m_env.readOption(kQuickOption, QStringLiteral("0")).toInt() == 1);
    txtSzukaj->setFocus();
}

dlgZnajdz::~dlgZnajdz()
{
    // Saving here covers every way of closing. The check box is a child widget and is destroyed
    // only after this body has run.
    if (m_env.saveOption)
        m_env.saveOption(kQuickOption, cbUkryj->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void dlgZnajdz::reject()
{
    // Closing leads to the dialog's deletion while findNext still uses its members, so during a
    // search this only asks it to stop. A second "Anuluj" after that closes the dialog.
    if (m_running)
        m_stop = true;
    else
        QDialog::reject();
}

void dlgZnajdz::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_stop = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void dlgZnajdz::finish()
{
    // Each way out of findNext has to come through here. Otherwise the button would stay disabled
    // and reject would go on setting m_stop without ever closing.
    m_running = false;
    cmdSzukaj->setEnabled(true);
}

void dlgZnajdz::findNext()
{
    m_running = true;
    m_stop = false;
    // Events are processed during the search, and a second click would start findNext inside
    // itself.
    cmdSzukaj->setEnabled(false);
    // Looked up anew each time, because the window can be destroyed while events are processed.
    const auto target = [this] { return dynamic_cast<ListWindow *>(m_target.data()); };
    // A list whose order is being read shows no row yet: the search starts from the row made
    // current once the rows come ("Zatrzymaj" ends the wait).
    while (!m_stop && target() && target()->model()->rowsAwaitOrder())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *list = target();
    if (!list || !m_env.database) {
        if (m_env.errorShow)
            m_env.errorShow(QStringLiteral("Znajdź"));
        finish();
        return;
    }
    if (m_stop) {
        finish();
        return;
    }
    grid::ListModel &model = *list->model();
    const grid::ListQuery query = model.query();
    const int current = list->currentRow();
    const QVariantList currentKey = model.rowKey(current);

    try {
        // Where the search begins: after the row the last search found, else with the current
        // row itself.
        const bool afterFound = current >= 0 && !m_foundKey.isEmpty() && m_foundKey == currentKey;
        // The search is at the end when there is no current row, or when the last one ended with
        // this same row current. Moving to another row changes the key, and the search goes on
        // from there.
        bool pastEnd = current < 0 || (m_pastEnd && currentKey == m_endKey);
        // Looks for at least one row below the last match; the callback stops at the first. With
        // the match in row 9 of rows 0 to 9, the walk from 10 meets nothing and the question comes
        // at once.
        if (!pastEnd && afterFound) {
            bool any = false;
            model.walkFrom(current + 1, [&any](const QVariantList &, const QVariantList &) {
                any = true;
                return false;
            });
            pastEnd = !any;
        }
        bool fromStart = false;
        if (pastEnd) {
            ui::DialogService &dialogs = *m_env.dialogs;
            const ui::Button answer = dialogs.message(
                QStringLiteral("Osiągnięty został ostatni wiersz tabeli. Chcesz rozpocząć przesukiwanie od początku tabeli?"),
                QString(), ui::Buttons::YesNo, ui::Icon::Question);
            if (answer != ui::Button::Yes) {
                QApplication::beep();
                // After a refusal the end is remembered for this row, so the next click asks again
                // instead of searching.
                m_pastEnd = true;
                m_endKey = currentKey;
                finish();
                return;
            }
            fromStart = true;
        }

        QList<int> fields;
        // With three columns, -1 gives fields 0, 1 and 2, while a chosen 2 gives only field 2.
        const int chosen = cmbKolumna->Value().toInt();
        if (chosen >= 0)
            fields << chosen;
        else
            for (qsizetype i = 0; i < query.columns.size(); ++i)
                fields << int(i);
        const QString needle = txtSzukaj->text();

        SearchResult result;
        QVariantList currentRow;
        // Without a current row this stays empty, but then fromStart is set and the test below
        // does not reach rowMatches.
        for (qsizetype i = 0; current >= 0 && i < query.columns.size(); ++i)
            currentRow << model.value(current, int(i));
        // The current row is tested first unless it is the last match. If row 4 is current and was
        // not found before, it is tested and the search goes on from 5; if it was the last match,
        // the search starts at 5 directly.
        if (!fromStart && !afterFound && rowMatches(currentRow, query.columns, fields, needle)) {
            result = {SearchResult::Outcome::Found, currentKey};
        } else {
            const bool quick = cbUkryj->isChecked();
            int examined = 0;
            result = searchRows(
                model, fromStart ? 0 : current + 1, fields, needle,
                [&](const QVariantList &) {
                    // Events are handled at rows 64, 128 and so on, to keep their cost low. A
                    // quick search skips them, so a click on "Anuluj" is not seen until it ends.
                    if (!quick && ++examined % 64 == 0)
                        QApplication::processEvents();
                    return !m_stop;
                },
                [&] {
                    // Many rows of a sorted list read before any is passed: the window answers.
                    if (!quick)
                        QApplication::processEvents();
                    return !m_stop;
                });
        }

        m_pastEnd = false;
        if (result.outcome == SearchResult::Outcome::End) {
            QApplication::beep();
            m_pastEnd = true;
            // The current row is not moved, so the next click from here asks about starting over.
            m_endKey = currentKey;
        } else {
            // A negative row means the key is not in the model; nothing is moved or remembered
            // then.
            const int row = model.findRow(result.key);
            if (row >= 0) {
                // The matches of one run of searches are marked together; the first match of a
                // new run replaces the rows marked before it.
                const bool found = result.outcome == SearchResult::Outcome::Found;
                if (found && !afterFound) {
                    list->markCurrent(row);
                } else {
                    // A stopped search moves here too, but its row is neither added to the
                    // selection below nor kept in m_foundKey, so the next click tests that row
                    // itself.
                    list->setCurrentRow(row);
                    if (found)
                        list->grid()->selectionModel()->select(model.index(row, 0),
                                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                // Keeps the current column in view; an invalid index has column -1, which becomes
                // 0.
                list->grid()->scrollTo(model.index(row, qMax(0, list->grid()->currentIndex().column())));
                if (found)
                    m_foundKey = result.key;
            }
            if (result.outcome == SearchResult::Outcome::Stopped)
                QApplication::beep();
        }
    } catch (const db::Error &) {
        // A page that cannot be read ends the search as if the list ended there.
    }
    // Also reached after a caught db::Error, so the button works again.
    finish();
}

}  // namespace kv::lists
