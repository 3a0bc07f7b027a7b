#include "dlguserlista.h"

namespace kv::core {

dlgUserLista::dlgUserLista(QWidget *parent) : QDialog(parent) {}
void dlgUserLista::setBazaListy(db::Database *database) { m_database = database; }
void dlgUserLista::fill() {}
void dlgUserLista::okClicked() {}
void dlgUserLista::anulujClicked() {}
void dlgUserLista::showEvent(QShowEvent *event) { QDialog::showEvent(event); }
QString userListaCaption(const QString &path) { return path; }

}  // namespace kv::core
