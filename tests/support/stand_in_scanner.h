#pragma once

// The scanning window as the program registers it by name ("dlgScaner"), for the editors' tests:
// it records the proposed name and its showing, and hands back the file it was given.

#include "shell/scan_dialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

namespace kv::test {

class StandInScanner : public QDialog, public shell::ScanDialog {
public:
    StandInScanner(QWidget *owner, QString file, QStringList &calls) : QDialog(owner), m_file(std::move(file)), m_calls(calls) {}
    void setNazwaPlik(const QString &name) override { m_calls << name; }
    void showModal() override { m_calls << QStringLiteral("shown"); }
    QString plikSkan() const override { return m_file; }

private:
    QString m_file;
    QStringList &m_calls;
};

}  // namespace kv::test
