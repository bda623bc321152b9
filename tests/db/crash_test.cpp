/*
 * Kills a process in the middle of queued writes and checks that the database file keeps each
 * write reported as flushed, with no write half stored. The parent test starts this same program
 * as a child that runs only the disabled test, and follows its progress through lines on standard
 * output. Once 200 writes are reported it kills the child, then examines the file with a plain
 * connection and finally opens it through AppDatabase.
 */
#include "db_test_support.h"

#include "core/db/db_repository.h"
#include "core/db/db_write_queue.h"

#include <QProcess>

#include <memory>
#include <QRegularExpression>

#include <cstdio>

using namespace corvela;
using namespace corvela::test;

namespace {

// Child and parent must use the same name, as the parent examines the file the child wrote.
const QString kCrashDb = QStringLiteral("crash_db");

struct Writer {
    // One order with three items and its operation, as one queued write.
    static DbWriteQueue::Action order(int i) {
        // The number is captured by value because the action runs later, when the queue reaches
        // it.
        return [i](DbConnection &c) {
            // Padded to eight digits, so 7 becomes TR-00000007. The checks below get the number
            // back by cutting off the first three characters.
            const QString id = QStringLiteral("TR-%1").arg(i, 8, 10, QLatin1Char('0'));
            OrdersCompanion order;
            order.uuid = rowUuid();
            order.publicId = id;
            order.amount = 30.0;
            order.updatedAt = QDateTime::currentDateTime();
            c.insert(OrdersTable(), order);
            for (int k = 0; k < 3; ++k) {
                OrderItemsCompanion item;
                item.uuid = rowUuid();
                item.orderUuid = order.uuid.value().value();
                item.name = QStringLiteral("Item %1").arg(k);
                item.price = 10.0;
                c.insert(OrderItemsTable(), item);
            }
            logOp(c, QStringLiteral("orders"), Json{{"id", id.toStdString()}}, id, QStringLiteral("create"));
        };
    }
};

QCoro::Task<void> writeForever() {
    AppDatabase db(kCrashDb);
    DbWriteQueue queue(db);
    // The inner loop advances i, so a printed number is a multiple of 20 and stands for writes 0
    // to i - 1.
    for (int i = 0; i < 1000000;) {
        for (int k = 0; k < 20; ++k, ++i) {
            // The task is not awaited, which lets twenty writes pile up in the queue before the
            // flush.
            auto t = queue.run(Writer::order(i));
            Q_UNUSED(t);
        }
        co_await queue.flush();
        std::printf("flushed %d\n", i);
        // Output to a pipe is buffered; without this the parent would see the line late, or lose
        // it at the kill.
        std::fflush(stdout);
    }
    co_await db.close();
}

// Run only as the child of the test below, which kills it.
TEST(CrashChild, DISABLED_WriteUntilKilled) { runTask(writeForever(), std::chrono::minutes(5)); }

TEST(CrashTest, KillDuringQueuedWritesLosesNothingFlushed) {
    resetFolders();
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("CrashChild.DISABLED_WriteUntilKilled")));
    QByteArray out;
    int flushed = -1;
    // The line break is part of the pattern, so a line read only in part, such as "flushed 20" out
    // of "flushed 200", is not taken as a number.
    const QRegularExpression line(QStringLiteral("flushed (\\d+)\\n"));
    auto lastFlushed = [&] {
        // Output is gathered because one read may end inside a line; the last complete match gives
        // the count.
        out += child->readAllStandardOutput();
        auto it = line.globalMatch(QString::fromUtf8(out));
        while (it.hasNext()) flushed = it.next().captured(1).toInt();
        return flushed;
    };
    ASSERT_TRUE(waitUntil([&] { return lastFlushed() >= 200; }, std::chrono::seconds(60)))
        << "child output: " << out.toStdString();
    child->kill(); // SIGKILL: no clean-up of any kind
    ASSERT_TRUE(child->waitForFinished(kHangDeadlineMs));
    // Picks up lines printed between the last poll and the kill, so the checks use the highest
    // number reported.
    lastFlushed();
    child.reset();
    ASSERT_GE(flushed, 200);

    {
        RawDb raw(dbPath(kCrashDb));
        EXPECT_EQ(raw.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // May be above flushed, since writes queued after the last report can have committed
        // before the kill.
        const int orders = raw.one(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt();
        EXPECT_GE(orders, flushed);
        // Every flushed write is there, with its items and its operation; nothing is half there.
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM orders WHERE CAST(substr(public_id, 4) AS INTEGER) < %1")
                              .arg(flushed)),
                  QString::number(flushed));
        // Counts orders that lack exactly three items or exactly one operation; since an order is
        // one queued write, there must be none.
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM orders o WHERE (SELECT COUNT(*) FROM order_items i "
                                         "WHERE i.order_uuid = o.uuid) <> 3 OR (SELECT COUNT(*) FROM op_log l "
                                         "WHERE l.public_id = o.public_id) <> 1")),
                  QStringLiteral("0"));
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM order_items")), QString::number(orders * 3));
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM op_log")), QString::number(orders));
        // Writes landed in queue order: the stored orders are a prefix of the stream.
        EXPECT_EQ(raw.one(QStringLiteral("SELECT MAX(CAST(substr(public_id, 4) AS INTEGER)) FROM orders")),
                  QString::number(orders - 1));
    }
    AppDatabase db(kCrashDb);
    EXPECT_GE(runTask(db.opCount()), flushed);
    runTask(db.close());
}

} // namespace
