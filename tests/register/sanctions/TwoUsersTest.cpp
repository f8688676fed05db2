/*
 * Checks that changes made to one case by several users keep its sums in the year database equal
 * to its sanction rows in the acts database, and their total within what was paid. Each User has
 * connections of his own, so the users block each other as separate programs would. A StepGate
 * passed in the write options holds one user in the middle of a change while the test tries a
 * rival one; then the gate is released, the thread joined, and only after that its outcome read.
 * The last test uses no gates and runs random changes in many threads on a server.
 */
#include "core/acts/ActsBackend.h"
#include "core/acts/ActsDatabase.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "register/sanctions/SanctionWrites.h"
#include "support/FirebirdServer.h"
#include "support/TemplateDatabase.h"

#include "SanktTestFixture.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <random>
#include <thread>

using namespace reg;
using sankttest::kDateEnd;

namespace {

// One user of the program: attachments of his own to both databases.
struct User {
    platform::fb::Database main;
    std::unique_ptr<core::acts::ActsDatabase> acts;

    User(const platform::fb::ConnectParams& year, const QString& aktConStr) {
        main.attach(year);
        acts = core::acts::createActsDatabase(aktConStr);
        acts->open();
    }
    AddOutcome add(const SanctionCase& c, int kind, double sum,
                   const SanctionWriteOptions& options = {}) {
        // The sum is what the user asks for. The outcome may carry less, since an add is cut to
        // the room the case still has under its paid sum.
        NewSanction s;
        s.kind = kind;
        s.sum = sum;
        s.source = 2;
        s.reasonGroup = 10;
        return addSanctionToCase(main, acts.get(), c, s, false, options);
    }
};

// Stops a user's change at one step until the test lets it go on.
class StepGate {
public:
    // Members are initialised in the order of their declaration, so release_ already exists when
    // its future is taken for released_.
    explicit StepGate(SanctionStep at) : at_(at), released_(release_.get_future().share()) {}

    SanctionWriteOptions options() {
        SanctionWriteOptions options;
        // The callback keeps a pointer to the gate, so the gate has to outlive the change: join
        // the user's thread before the gate goes out of scope.
        options.at = [this](SanctionStep step) {
            // Other steps pass straight through. So does a second arrival at the chosen step,
            // because a promise can be fulfilled only once and another set_value would throw.
            if (step != at_ || stopped_) {
                return;
            }
            stopped_ = true;
            reached_.set_value();
            released_.wait();
        };
        return options;
    }
    // May be called once per gate, as a promise gives out its future a single time. It waits
    // without end if the change finishes before it reaches the step.
    void waitUntilStopped() { reached_.get_future().wait(); }
    // Must be called once for a stopped user; without it his thread stays in the callback and the
    // join never returns.
    void release() { release_.set_value(); }

private:
    SanctionStep at_;
    bool stopped_ = false;
    std::promise<void> reached_;
    std::promise<void> release_;
    std::shared_future<void> released_;
};

SanctionWriteOptions quickRefusal() {
    // For a rival that runs on the test's own thread while the gate is shut. That thread is also
    // the one that opens the gate, so the rival cannot get the case by waiting and should give up
    // soon.
    SanctionWriteOptions options;
    options.lockTimeoutSeconds = 1;
    return options;
}

class TwoUsersTest : public sankttest::SanktDatabases {
protected:
    std::unique_ptr<User> user() {
        platform::fb::ConnectParams params;
        // New attachments to the same two files that the fixture's zr uses, so rows written by a
        // user can be checked through the fixture's helpers.
        params.path = year.path();
        return std::make_unique<User>(params, acts.path());
    }

    // Each kind's column of the case equals its acts rows.
    void expectInStep(int idIll) {
        for (const auto& [kind, column] :
             {std::pair{1, "SUM_MEK"}, std::pair{2, "SUM_MEE"}, std::pair{3, "SUM_EKMP"}}) {
            // Both sides are optionals: a null column against a sum of 0 counts as a difference.
            EXPECT_EQ(caseSum(idIll, column), actsSum(idIll, kind)) << column;
        }
    }
};

TEST_F(TwoUsersTest, AUserStoppedAtAnyStepHoldsTheCaseAndTheCapHolds) {
    // Each step takes a fresh case, 101 to 104, because a round leaves its case filled up to the
    // paid sum.
    int idIll = 101;
    for (const SanctionStep step : {SanctionStep::Locked, SanctionStep::CapComputed,
                                    SanctionStep::ActsWritten, SanctionStep::MainWritten}) {
        SCOPED_TRACE(static_cast<int>(step));
        // The case was paid 1000 and has an МЭК of 100.
        actsRow(idIll * 10, idIll, 1, 100);
        // The acts row and the column get the same 100, so the case starts in step. For case 104
        // this also replaces the 300 it was created with.
        setSums(idIll, "SUM_MEK = 100");
        const SanctionCase c = caseOf(idIll, 1000);
        auto first = user();
        auto second = user();

        StepGate gate(step);
        AddOutcome firstOutcome;
        std::thread firstUser([&] { firstOutcome = first->add(c, 2, 800, gate.options()); });
        gate.waitUntilStopped();
        // Both rivals are tried while the first user stands still. At the first steps his row is
        // not yet written, so the refusal has to come from the hold on the case and not from the
        // sums.
        const AddOutcome refused = second->add(c, 2, 800, quickRefusal());
        const DeleteOutcome notDeleted =
            deleteSanctionOfCase(second->main, *second->acts, c, idIll * 10, {}, quickRefusal());
        // Read over the fixture's own connection: a new acts row is visible to others before the
        // year database has its sum.
        const int rowsWhileStopped = actsRows(idIll);
        gate.release();
        firstUser.join();

        EXPECT_EQ(refused.status, AddOutcome::Status::Failed);
        EXPECT_TRUE(
            refused.message.startsWith(QStringLiteral("Случай %1 сейчас изменяет ").arg(idIll)))
            << refused.message.toStdString();
        EXPECT_TRUE(refused.message.endsWith("Санкция не добавлена; повторите позже."));
        EXPECT_EQ(notDeleted.status, DeleteOutcome::Status::Failed);
        EXPECT_TRUE(notDeleted.message.endsWith("Санкция не удалена; повторите позже."));
        // The comparison relies on SanctionStep's values following the order of the steps. One row
        // is the МЭК written above, the second the first user's.
        EXPECT_EQ(rowsWhileStopped, step >= SanctionStep::ActsWritten ? 2 : 1);

        ASSERT_EQ(firstOutcome.status, AddOutcome::Status::Added)
            << firstOutcome.message.toStdString();
        EXPECT_EQ(firstOutcome.sum, 800);
        // Asked again, the second user gets what the case still has room for.
        const AddOutcome capped = second->add(c, 2, 800);
        ASSERT_EQ(capped.status, AddOutcome::Status::Added) << capped.message.toStdString();
        // Of the 1000 paid, 100 went to the МЭК and 800 to the first user, so the 800 asked for is
        // cut to 100. SUM_MEE then holds 800 + 100 = 900.
        EXPECT_EQ(capped.sum, 100);
        EXPECT_EQ(actsRows(idIll), 3);
        expectInStep(idIll);
        EXPECT_EQ(caseSum(idIll, "SUM_MEE"), 900);
        ++idIll;
    }
}

TEST_F(TwoUsersTest, ARefusedAddLeavesNothingThatAWaitingUserCounts) {
    // The first user's year database refuses the sums; the second one's does not.
    year.run("create exception E_REFUSED 'изменение запрещено';"
             "set term ^ ;"
             "create trigger T_REFUSE for STACION before update as begin "
             "if (rdb$get_context('USER_SESSION', 'REFUSE_SUMS') = '1') then "
             "exception E_REFUSED; end^"
             "set term ; ^");
    const SanctionCase c = caseOf(101, 1000);
    auto first = user();
    auto second = user();
    // A USER_SESSION variable belongs to one attachment, so the trigger refuses updates made
    // through the first user's connection and lets the second user's pass.
    platform::fb::Query(first->main, "select rdb$set_context('USER_SESSION', 'REFUSE_SUMS', '1') "
                                     "from rdb$database")
        .open();

    // Stopping after the acts write makes sure the row exists when the year database refuses, so
    // the add has something to take back.
    StepGate gate(SanctionStep::ActsWritten);
    AddOutcome firstOutcome;
    std::thread firstUser([&] { firstOutcome = first->add(c, 1, 700, gate.options()); });
    gate.waitUntilStopped();
    // The second user waits for the case (the default wait) while the first
    // is stopped with its acts row written; whenever the first lets go, the
    // second must not count that row.
    AddOutcome secondOutcome;
    std::thread secondUser([&] { secondOutcome = second->add(c, 1, 100); });
    // Gives the second user time to run into the wait. The expected result does not depend on it:
    // a later start must end the same way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gate.release();
    firstUser.join();
    secondUser.join();

    EXPECT_EQ(firstOutcome.status, AddOutcome::Status::Failed);
    EXPECT_TRUE(
        firstOutcome.message.endsWith("Санкция не добавлена: её запись удалена из базы актов."))
        << firstOutcome.message.toStdString();
    ASSERT_EQ(secondOutcome.status, AddOutcome::Status::Added)
        << secondOutcome.message.toStdString();
    EXPECT_EQ(actsRows(101), 1);
    // Had the abandoned row been summed too, this would be 700 + 100 = 800.
    EXPECT_EQ(caseSum(101, "SUM_MEK"), 100);
    expectInStep(101);
}

TEST_F(TwoUsersTest, TheNextChangeFinishesAnAddInterruptedBeforeTheYearDatabase) {
    // A program killed after the acts write leaves the row without its sum.
    actsRow(1, 101, 2, 300);
    auto next = user();
    // The change is of kind 1, yet it has to bring kind 2 in step as well: SUM_MEE had nothing and
    // becomes 300 from the row left behind.
    const AddOutcome added = next->add(caseOf(101, 1000), 1, 100);
    ASSERT_EQ(added.status, AddOutcome::Status::Added) << added.message.toStdString();
    expectInStep(101);
    EXPECT_EQ(caseSum(101, "SUM_MEE"), 300);
    EXPECT_EQ(expert(101), "5");
    // A sum entered without sanction rows is not touched by another kind's change.
    EXPECT_EQ(caseSum(104, "SUM_MEK"), 300);
    // The 300 of case 104 has no acts row behind it, so a plain recount from the rows would wipe
    // it. For the same reason expectInStep is not used on this case.
    ASSERT_EQ(next->add(caseOf(104, 1000), 2, 50).status, AddOutcome::Status::Added);
    EXPECT_EQ(caseSum(104, "SUM_MEK"), 300);
    EXPECT_EQ(caseSum(104, "SUM_MEE"), 50);
}

TEST_F(TwoUsersTest, ClosingTheListKeepsASanctionAnotherUserAddedMeanwhile) {
    // The list was read without an МЭЭ; meanwhile another user added one.
    auto other = user();
    ASSERT_EQ(other->add(caseOf(101, 1000), 2, 250).status, AddOutcome::Status::Added);
    // The empty last argument stands for a list read before the other user's add. The 250 must
    // stay, although the list knows nothing of it.
    settleUnlistedKinds(zr->MainSDB(), *zr->con1(), caseOf(101, 1000), {});
    EXPECT_EQ(caseSum(101, "SUM_MEE"), 250);
    expectInStep(101);
}

TEST_F(TwoUsersTest, DeletingTheRegisterWaitsForAChangeOfItsCase) {
    auto first = user();
    StepGate gate(SanctionStep::ActsWritten);
    AddOutcome added;
    std::thread firstUser([&] { added = first->add(caseOf(101, 1000), 2, 400, gate.options()); });
    gate.waitUntilStopped();
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    // Runs on the thread that will open the gate, so the delete has to come back with a refusal by
    // itself. It acts on the current row, which is why locate comes first.
    const core::ReportChange refused = zr->ReportsAll()->deleteCurrent();
    gate.release();
    firstUser.join();

    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.refusal.startsWith("Отчёт сейчас изменяет "))
        << refused.refusal.toStdString();
    ASSERT_EQ(added.status, AddOutcome::Status::Added) << added.message.toStdString();
    expectInStep(101);

    // The refused delete left the register in place, so it is read and located afresh. This time
    // nobody holds the case, and both the acts rows and the STACION row go with the register.
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    EXPECT_TRUE(zr->ReportsAll()->deleteCurrent());
    EXPECT_EQ(actsRows(101), 0);
    EXPECT_FALSE(readCaseColumns(zr->MainSDB(), 101).found);
}

// Several users at once on one case of a server's database: adds and
// deletions of sanctions, edits of the case's row and the register's
// acceptance going on together.
TEST(SanctionsOnAServer, ABurstOfChangesOnOneCaseKeepsItsSumsAndItsCap) {
    TRELLANT_REQUIRE_FB_SERVER();
    const testsupport::FirebirdServer& fb = testsupport::FirebirdServer::instance();
    testsupport::ServerDatabase year;
    year.run("insert into LPU (ID, NAME, UROV, LPU_GRPS, IS_STAC) values (10, 'Больница', "
             "'Г', 1, 1);"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
             "SEE1, SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN, IDCASE) values (101, 1, 5001);");
    testsupport::TempDir actsDir;
    const QString actsFile = actsDir.file(QStringLiteral("acts.fdb"));
    ASSERT_TRUE(QFile::copy(
        testsupport::TemplateDatabase::templatePath(testsupport::TemplateDatabase::Kind::Acts),
        actsFile));
    // QFile::copy carries the template's permissions over to the copy; the owner is given the
    // right to write in case the template is read-only.
    QFile::setPermissions(actsFile, QFile::ReadOwner | QFile::WriteOwner);
    const QString aktConStr =
        fb.pathOf(actsFile) + QStringLiteral(";User=SYSDBA;Password=") + fb.sysdbaPassword();
    const auto params = year.params(QStringLiteral("SYSDBA"), fb.sysdbaPassword());

    constexpr double paid = 1000;
    SanctionCase c;
    c.UslOk = 1;
    c.Repn = 1;
    c.IdCase = 5001;
    c.DateEnd = kDateEnd;
    c.Mcod = QStringLiteral("450001");
    c.PaidSum = paid;
    c.IdIll = 101;
    c.SmoCode = 45001;

    // Guards unexpected, added and deleted, which the threads below share.
    std::mutex lock;
    QStringList unexpected;
    int added = 0;
    int deleted = 0;
    // Takes the lock itself, so it must not be called with the lock held: std::mutex cannot be
    // locked twice by one thread.
    const auto note = [&](const QString& message) {
        // Only a wait for the case or a row given up may refuse a change here.
        if (!message.contains(QStringLiteral("повторите позже"))) {
            std::lock_guard guard(lock);
            unexpected.append(message);
        }
    };
    // The seed fixes the numbers a user draws, but not the outcome of a run, since the rows he
    // finds depend on the other threads.
    const auto sanctioning = [&](unsigned seed) {
        User u(params, aktConStr);
        std::mt19937 random(seed);
        for (int i = 0; i < 40; ++i) {
            // Read outside any change, so another user may delete the chosen row first. An outcome
            // that is neither Deleted nor Failed is passed over without a note.
            const auto rows = u.acts->sanctionsOfCase({c.IdIll, {c.Repn, c.DateEnd}});
            if (!rows.isEmpty() && random() % 3 == 0) {
                const int code = rows.at(static_cast<int>(random() % rows.size())).row.code;
                const DeleteOutcome outcome = deleteSanctionOfCase(u.main, *u.acts, c, code, {});
                if (outcome.status == DeleteOutcome::Status::Deleted) {
                    std::lock_guard guard(lock);
                    ++deleted;
                } else if (outcome.status == DeleteOutcome::Status::Failed) {
                    note(outcome.message);
                }
            } else {
                // Kinds 1 to 3 and sums of 50 to 449: a handful of adds reaches the 1000 paid, so
                // the cap is in play for much of the run.
                const AddOutcome outcome =
                    u.add(c, static_cast<int>(random() % 3) + 1, 50 + random() % 400);
                if (outcome.status == AddOutcome::Status::Added) {
                    std::lock_guard guard(lock);
                    ++added;
                } else {
                    note(outcome.message);
                }
            }
        }
    };
    std::atomic<bool> busy{true};
    const auto editingTheCase = [&] {
        User u(params, aktConStr);
        for (int i = 0; busy; ++i) {
            try {
                // Writes only FIO, so it competes for the case's row without changing the sums
                // compared at the end.
                platform::fb::writeRowEdit(u.main, {QStringLiteral("STACION"),
                                                    {{QStringLiteral("ID_ILL"), 101}},
                                                    {{QStringLiteral("FIO"), QString::number(i)}},
                                                    {}});
            } catch (const std::exception&) {
                // refused while a change of the sanctions held the row
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    const auto accepting = [&] {
        User u(params, aktConStr);
        for (int i = 0; busy; ++i) {
            try {
                u.acts->markFreeSanctions({1, kDateEnd}, i % 2 == 0);
            } catch (const std::exception&) {
                // refused while a deletion held a row
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };

    // A failure outside the changes tried is a failure of the test, not of the process.
    const auto guarded = [&](auto body) {
        // The body is copied because the parameter is gone by the time the thread runs; what is
        // captured by reference lives until the end of the test. An exception that left a thread's
        // function would end the process.
        return [&, body] {
            try {
                body();
            } catch (const std::exception& e) {
                std::lock_guard guard(lock);
                unexpected.append(QString::fromUtf8(e.what()));
            }
        };
    };
    std::vector<std::thread> users;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // The seed is captured by value, as the loop goes on changing its variable while the
        // threads start.
        users.emplace_back(guarded([&, seed] { sanctioning(seed); }));
    }
    std::thread editor(guarded(editingTheCase));
    std::thread acceptance(guarded(accepting));
    for (std::thread& t : users) {
        t.join();
    }
    // Cleared only after the six users are done, so the editor and the acceptance work against
    // them to the end. Both loop until this is set, so it has to come before their joins.
    busy = false;
    editor.join();
    acceptance.join();

    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('\n').toStdString();
    // Without at least one add and one deletion the comparisons below would prove little.
    EXPECT_GT(added, 0);
    EXPECT_GT(deleted, 0);
    User check(params, aktConStr);
    const core::acts::CaseSums sums = check.acts->sumsOfCase({c.IdIll, {c.Repn, c.DateEnd}});
    const CaseColumns columns = readCaseColumns(check.main, c.IdIll);
    EXPECT_EQ(columns.mek, sums.mek);
    EXPECT_EQ(columns.mee, sums.mee);
    EXPECT_EQ(columns.ekmp, sums.ekmp);
    // A kind without a sum counts as 0 towards the total.
    EXPECT_LE(sums.mek.value_or(0) + sums.mee.value_or(0) + sums.ekmp.value_or(0), paid);
}

} // namespace
