#pragma once

// Every order a list window offers, read through the list model, against the plain ORDER BY of
// the list's own statement.

#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "support/count_gates.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace kv::test {

// The keys of the list's rows as its plain statement gives them, in its order.
inline QStringList plainKeys(db::Database &d, const grid::ListQuery &q)
{
    QStringList keys;
    d.forEachRow(q.selectSql(), q.where().values, [&](const QVariantList &row) {
        keys << row.value(q.keyItemStart()).toString();
        return true;
    });
    return keys;
}

// The orders a window offers: each shown column up and down, the default order and its
// ascending form.
inline QStringList offeredOrders(const grid::ListQuery &q)
{
    QStringList orders;
    for (qsizetype c = 0; c < q.columns.size(); ++c) {
        if (q.columns.at(c).visible)
            orders << QString::number(c + 1) + QStringLiteral(" ASC") << QString::number(c + 1) + QStringLiteral(" DESC");
    }
    if (!q.defaultOrder.isEmpty())
        orders << q.defaultOrder << QString(q.defaultOrder).replace(QStringLiteral("DESC"), QStringLiteral("ASC"));
    return orders;
}

// Every offered order, without and with `filter`, lists the rows of its plain ORDER BY: read in
// pages of three with room for two, as a long list (counted and kept in the background), visited
// forwards, backwards and by jumps while it is counted and once it is, and set to find a row at
// once; and again after `write` and a refresh.
inline void expectEveryOrderAsPlainOrderBy(db::Database &d, const grid::ListQuery &list, const grid::Condition &filter,
                                           const std::function<void()> &write)
{
    const auto keysOf = [](grid::ListModel &model, const QList<int> &visits) {
        QStringList keys(model.rowCount());
        for (int row : visits)
            keys[row] = model.rowKey(row).value(0).toString();
        return keys;
    };
    const auto visitsOf = [](int rows) {
        QList<int> forwards, backwards, jumps;
        // The jumps: from either end in turn, towards the middle.
        for (int r = 0; r < rows; ++r)
            forwards << r, backwards.prepend(r), jumps << (r % 2 ? rows - 1 - r / 2 : r / 2);
        return QList<QList<int>>{forwards, backwards, jumps};
    };
    for (const bool filtered : {false, true}) {
        for (const QString &order : offeredOrders(list)) {
            grid::ListQuery q = list;
            q.order = order;
            if (filtered)
                q.conditions << filter;
            const QString name = order + (filtered ? QStringLiteral(", filtered") : QString());
            grid::ListModel model(d);
            model.setPageSize(3);
            model.setPageLimit(2);
            model.setCountLaterFrom(1);
            model.setQuery(q);
            const QStringList expected = plainKeys(d, q);
            ASSERT_GT(expected.size(), 6) << name.toStdString();
            // While counted: the rows the model has at their places.
            const QStringList early = keysOf(model, {0, 1, 2}).mid(0, 3);
            ASSERT_TRUE(waitFor([&] { return !model.countPending() && !model.orderPending(); })) << name.toStdString();
            EXPECT_EQ(early, expected.mid(0, 3)) << name.toStdString();
            ASSERT_EQ(model.rowCount(), expected.size()) << name.toStdString();
            for (const QList<int> &visits : visitsOf(int(expected.size())))
                EXPECT_EQ(keysOf(model, visits), expected) << name.toStdString();
            EXPECT_EQ(model.findRow({expected.at(expected.size() / 2)}), expected.size() / 2) << name.toStdString();
            // Set to find a row at once (the current row kept current after a header click): the
            // row at its place, the same rows around it.
            grid::ListModel finding(d);
            finding.setPageSize(3);
            finding.setPageLimit(2);
            finding.setCountLaterFrom(1);
            const int at = int(expected.size() / 3);
            EXPECT_EQ(finding.setQueryFinding(q, {expected.at(at)}), at) << name.toStdString();
            ASSERT_TRUE(waitFor([&] { return !finding.countPending() && !finding.orderPending(); })) << name.toStdString();
            ASSERT_EQ(finding.rowCount(), expected.size()) << name.toStdString();
            EXPECT_EQ(keysOf(finding, visitsOf(int(expected.size())).at(2)), expected) << name.toStdString();
        }
    }
    // Lists open and read when the write comes: read again, each lists the new rows in its order.
    std::vector<std::unique_ptr<grid::ListModel>> models;
    for (const QString &order : offeredOrders(list)) {
        grid::ListQuery q = list;
        q.order = order;
        models.push_back(std::make_unique<grid::ListModel>(d));
        grid::ListModel &model = *models.back();
        model.setPageSize(3);
        model.setPageLimit(2);
        model.setCountLaterFrom(1);
        model.setQuery(q);
        ASSERT_TRUE(waitFor([&] { return !model.countPending() && !model.orderPending(); })) << order.toStdString();
        (void)keysOf(model, visitsOf(model.rowCount()).at(0));
    }
    write();
    for (const std::unique_ptr<grid::ListModel> &model : models) {
        model->requery();
        const std::string order = model->query().order.toStdString();
        ASSERT_TRUE(waitFor([&] { return !model->countPending() && !model->orderPending(); })) << order;
        const QStringList expected = plainKeys(d, model->query());
        ASSERT_EQ(model->rowCount(), expected.size()) << order;
        EXPECT_EQ(keysOf(*model, visitsOf(int(expected.size())).at(2)), expected) << "after a write " << order;
    }
}

// Every offered order shows each of its rows once, with no blank row, when another desk deletes and
// moves rows between the reads of its pages: the list read forwards, backwards from its end and by
// jumps, in pages of three with room for two, counted here or (as a long list) in the background;
// `write` run on a connection of its own once a third of the rows was read. Once the events have
// come, the list shows the rows its plain ORDER BY gives now, each once: in that order where an
// index gives it, and where the rows were kept, each kept row where it stood (one gone shows
// nothing until the events after the read of its page take it out). Each case on a copy of the
// database.
inline void expectEachRowOnceWhileAnotherDeskWrites(db::Database &d, const grid::ListQuery &list,
                                                    const std::function<void(db::Database &other)> &write)
{
    const auto visitsOf = [](int rows) {
        QList<int> forwards, backwards, jumps;
        for (int r = 0; r < rows; ++r)
            forwards << r, backwards.prepend(r), jumps << (r % 2 ? rows - 1 - r / 2 : r / 2);
        return QList<QList<int>>{forwards, backwards, jumps};
    };
    int copies = 0;
    for (const bool counted : {true, false}) {
        for (const QString &order : offeredOrders(list)) {
            for (const QList<int> &visits : visitsOf(int(plainKeys(d, list).size()))) {
                const QString name = order + (counted ? QStringLiteral(", counted here") : QStringLiteral(", counted later"))
                                     + QStringLiteral(", visits from row %1").arg(visits.first());
                const QString copy = d.path() + QStringLiteral(".written%1").arg(++copies);
                db::copyDatabase(d, copy);
                {
                    db::Database shown;
                    shown.open(copy);
                    db::Database other;
                    other.open(copy);
                    grid::ListQuery q = list;
                    q.order = order;
                    grid::ListModel model(shown);
                    model.setPageSize(3);
                    model.setPageLimit(2);
                    if (!counted)
                        model.setCountLaterFrom(1);
                    model.setQuery(q);
                    ASSERT_TRUE(waitFor([&] { return !model.countPending() && !model.orderPending(); })) << name.toStdString();
                    for (qsizetype i = 0; i < visits.size(); ++i) {
                        if (i == visits.size() / 3)
                            write(other);
                        if (visits.at(i) < model.rowCount())
                            (void)model.rowKey(visits.at(i));
                    }
                    QCoreApplication::processEvents();
                    ASSERT_TRUE(waitFor([&] { return !model.countPending() && !model.orderPending(); })) << name.toStdString();
                    const auto shownKeys = [&model] {
                        QStringList keys;
                        for (int row = 0; row < model.rowCount(); ++row)
                            keys << model.rowKey(row).value(0).toString();
                        return keys;
                    };
                    QStringList keys = shownKeys();
                    // A kept row found gone as its page is read shows nothing until the events take
                    // it out.
                    if (model.keptRows() >= 0) {
                        QCoreApplication::processEvents();
                        keys = shownKeys();
                    }
                    const QStringList expected = plainKeys(shown, q);
                    EXPECT_FALSE(keys.contains(QString())) << name.toStdString() << ": " << keys.join(u' ').toStdString();
                    EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size())
                        << name.toStdString() << ": " << keys.join(u' ').toStdString();
                    if (model.keptRows() < 0)
                        EXPECT_EQ(keys.join(u' ').toStdString(), expected.join(u' ').toStdString()) << name.toStdString();
                    else
                        EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()), QSet<QString>(expected.cbegin(), expected.cend()))
                            << name.toStdString() << ": " << keys.join(u' ').toStdString();
                }
                QFile::remove(copy);
            }
        }
    }
}

}  // namespace kv::test
