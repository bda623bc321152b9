// An order's operation that the server took, but whose answer never came, is refused
// while the server still works on it ("in progress"), then retried: the server answers the
// retry as it first did, naming the customer as it was then. A customer edit made after
// the operation, sent meanwhile (also before a restart) or saved again while the repeated
// answer comes, is kept in the list, the database and on the server. Each seed delays the
// database worker, and the user's second edit, by its own amounts; what the user saved is
// checked after every step.

#include "sync_fixture.h"

#include <algorithm>

using namespace corvela;
using namespace corvela::test;
using namespace std::chrono_literals;

namespace {

class ReplayedAnswerTest : public SyncTest {
protected:
    struct Kind {
        const char *name;
        bool payment;
    };

    // The list and the database both show the name the user saved last.
    static void expectSaved(const QString &id, const QString &name, const char *step) {
        SCOPED_TRACE(step);
        flush();
        const std::optional<Customer> listed = AppData::customers().byId(id);
        ASSERT_TRUE(listed) << "the customer left the list";
        EXPECT_EQ(listed->name.toStdString(), name.toStdString()) << "the list lost what the user saved";
        const std::optional<CustomerRow> stored = runTask(AppData::db().customerByPublicId(id));
        ASSERT_TRUE(stored) << "the customer left the database";
        EXPECT_EQ(stored->name.toStdString(), name.toStdString()) << "the database lost what the user saved";
    }

    static void rename(const QString &id, const QString &name) {
        Customer edited = *AppData::customers().byId(id);
        edited.name = name;
        AppData::customers().update(edited);
    }

    void replaySeed(const Kind &kind, unsigned seed) {
        std::mt19937 rng(seed);
        const QString orderId = QStringLiteral("RP-%1").arg(seed);
        Customer ama = customer(QStringLiteral("CUS-R%1").arg(seed), QStringLiteral("Ama"));
        AppData::customers().add(ama);
        Order first = order(orderId);
        first.customer = ama;
        AppData::recordNewOrder(first);
        drain();
        ASSERT_EQ(serverRecord(shop().customers, ama.id)["name"], "Ama");

        delayWorker(rng(), 40ms);
        const QString method = kind.payment ? QStringLiteral("POST") : QStringLiteral("PUT");
        const QString path = kind.payment ? QStringLiteral("/api/v1/shop/orders/%1/payments").arg(orderId)
                                          : QStringLiteral("/api/v1/shop/orders/mobile/%1").arg(orderId);
        if (kind.payment) {
            AppData::orders().recordPayment(orderId, 5);
        } else {
            Order edited = *AppData::orders().byId(orderId);
            edited.notes = QStringLiteral("Starch");
            AppData::orders().update(edited);
        }
        flush();
        const QString opId = lastOp().opId;

        // Taken by the server, the answer lost on the way; sent again, it is refused while
        // the server still works on it, however soon the device's network stack repeats it.
        server.holdNext(method, path);
        auto lost = OpLogSync::drainAll();
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        Json inProgress = Json::object();
        inProgress["message"] = "A request with this key is still being processed.";
        server.failNext(method, path, 409, inProgress);
        server.applyHeldWithoutAnswer();
        runTask(std::move(lost));

        rename(ama.id, QStringLiteral("Ama Owusu"));
        expectSaved(ama.id, QStringLiteral("Ama Owusu"), "edited after the operation went");
        drain();
        ASSERT_EQ(op(opId)->state, QStringLiteral("failed"));
        ASSERT_EQ(serverRecord(shop().customers, ama.id)["name"], "Ama Owusu") << "the edit did not go";
        expectSaved(ama.id, QStringLiteral("Ama Owusu"), "the edit went while the operation waits");

        if (seed % 3 == 0) {
            // The app quits and starts again before the retry: the device still knows.
            runTask(AppData::shutdown());
            AppData::restartForTesting();
            runTask(AppData::init());
            expectSaved(ama.id, QStringLiteral("Ama Owusu"), "restarted");
        }

        // The user looks, and every other seed edits again, as the repeated answer comes.
        runTask(OpLogSync::retryFailed(opId));
        auto running = OpLogSync::drainAll();
        pause(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(rng)));
        QString saved = QStringLiteral("Ama Owusu");
        EXPECT_EQ(AppData::customers().byId(ama.id)->name.toStdString(), saved.toStdString())
            << "shown as the repeated answer comes";
        if (seed % 2 == 0) {
            saved = QStringLiteral("Ama Owusu-Boateng");
            rename(ama.id, saved);
            expectSaved(ama.id, saved, "edited again as the repeated answer comes");
        }
        runTask(std::move(running));
        expectSaved(ama.id, saved, "the repeated answer stored");
        setWorkerJobDelayForTesting({});
        drain();
        expectSaved(ama.id, saved, "sent");

        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(serverRecord(shop().customers, ama.id)["name"], saved.toStdString());
        EXPECT_EQ(std::count(server.appliedKeys().cbegin(), server.appliedKeys().cend(), opId), 1);
    }
};

TEST_F(ReplayedAnswerTest, ACustomerEditAfterTheOperationOutlivesItsRepeatedAnswer) {
    constexpr Kind kKinds[] = {{"order update", false}, {"payment", true}};
    for (const Kind &kind : kKinds) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << kind.name << ", seed " << seed);
            closeClient();
            openClient();
            replaySeed(kind, seed);
        }
    }
}

} // namespace
