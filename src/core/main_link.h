#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace kv::core {

// What the login and the database list need from the main window. The main window registers
// its own; until then (and in tests) a link that does nothing stands in.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Status bar panel 1 (free text; "" clears it) and panel 2 (the logged-in user).
    virtual void setStatusMessage(const QString &text) { (void)text; }
    virtual void setUserPanel(const QString &text) { (void)text; }
    // Closes every window except the main window; false when one refused.
    virtual bool closeAllWindows() { return true; }
    // After a user was applied to an open database: restores the registers allowed to the user,
    // reloads them and applies the level's set-up rights.
    virtual void userApplied() {}
    // The owner of modal dialogs; may be null.
    virtual QWidget *dialogParent() { return nullptr; }
};
MainWindowLink &mainLink();
// nullptr goes back to the link that does nothing. The object must outlive its use.
void setMainLink(MainWindowLink *link);

// The main window's database chooser: one item per BaseList entry, in the same order.
class DatabaseChooser {
public:
    virtual ~DatabaseChooser() = default;
    virtual bool exists(const QString &code) const = 0;
    // Appends an item: the code (the path) first, then the text shown.
    virtual void addEntry(const QString &code, const QString &text) = 0;
    // Selects the item of that code (path) without a change notice.
    virtual void selectCode(const QString &code) = 0;
    // Selects the item shown with that text; nothing when there is none.
    virtual void selectText(const QString &text) = 0;
    virtual int currentIndex() const = 0;  // -1 when nothing is selected
    virtual QString currentText() const = 0;
    virtual QString currentCode() const = 0;
};

// A chooser kept in memory: the one in use before the main window registers its own, and in
// tests.
class DatabaseChoices final : public DatabaseChooser {
public:
    bool exists(const QString &code) const override;
    void addEntry(const QString &code, const QString &text) override;
    void selectCode(const QString &code) override;
    void selectText(const QString &text) override;
    int currentIndex() const override { return m_current; }
    QString currentText() const override;
    QString currentCode() const override;

    struct Item {
        QString text;
        QString code;
    };
    const QList<Item> &items() const { return m_items; }

private:
    QList<Item> m_items;
    int m_current = -1;
};

DatabaseChooser &databaseChooser();
// nullptr goes back to an in-memory chooser of the process.
void setDatabaseChooser(DatabaseChooser *chooser);

}  // namespace kv::core
