#pragma once

#include "core/core_fixture.h"
#include "dictionaries/dictionary_store.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include "support/test_dirs.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kv::dictionaries::test {

// A company database of the current structure, a scripted dialog service, the error reports and
// the notices of changed dictionaries.
// What the user is told when a dictionary already holds the key or name typed: a message with OK
// alone, never an error report.
inline const QString kDuplicateMessage = QStringLiteral(
    "Zapis nie jest możliwy, ponieważ taka wartość już istnieje w bazie danych (np. powtórzony numer, nazwa lub symbol). "
    "Zmień wartość i zapisz ponownie.");

class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
    }

    DictionaryServices services()
    {
        return {.database = db,
                .dialogs = dialogs,
                .readOnly = [this] { return viewOnly; },
                .dictionaryChanged = [this](const QString &slownik) { changed.append(slownik); },
                .noSetup = [] { return false; }};
    }

    DictionaryStore store(const QString &window) { return DictionaryStore(*findDictionary(window), services()); }

    QVariant scalar(const QString &sql, const db::Params &params = {}) { return db.scalar(sql, params); }

    kv::test::TempDir dir;
    QString path;
    db::Database db;
    ui::ScriptedDialogs dialogs;
    kv::test::RecordingPresenter errors;
    core::ErrorPresenterOverride presenter{errors};
    bool viewOnly = false;
    QStringList changed;
};

}  // namespace kv::dictionaries::test
