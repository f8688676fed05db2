#include "core/acts/ActsBackend.h"
#include "platform/acts/ActsError.h"

#include <gtest/gtest.h>

using namespace core::acts;

// No SQL Server is reachable here; these tests go as far as the FreeTDS
// driver takes a connection string and reports a server that is not there.

namespace {

ActsError openFailure(ActsDatabase& acts) {
    try {
        acts.open();
    } catch (const ActsError& error) {
        return error;
    }
    ADD_FAILURE() << "opened " << acts.description().toStdString();
    return ActsError(ActsError::Kind::Statement, "none");
}

} // namespace

TEST(OdbcActs, AnUnreachableServerIsAClearErrorWithoutThePassword) {
    // Nothing listens on port 1 of the loopback: the driver is refused at once.
    const auto acts = createActsDatabase("Provider=SQLOLEDB.1;Persist Security Info=True;"
                                         "User ID=expert;Password=Tajna-42;Initial Catalog=AKT;"
                                         "Data Source=127.0.0.1,1;Connect Timeout=5");
    ASSERT_EQ(acts->backend(), Backend::SqlServer);
    const ActsError error = openFailure(*acts);
    EXPECT_EQ(error.kind(), ActsError::Kind::Connection);
    EXPECT_FALSE(error.message().contains("Tajna")) << error.what();
    EXPECT_TRUE(error.message().contains("127.0.0.1")) << error.what();
    // The refusal comes from FreeTDS itself, not from a driver manager that
    // could not make sense of the string ("IM..." states).
    EXPECT_FALSE(error.message().contains("[IM0")) << error.what();
    EXPECT_FALSE(acts->isOpen());
    try {
        acts->reasonGroups();
        FAIL() << "read from a closed connection";
    } catch (const ActsError& closed) {
        EXPECT_EQ(closed.kind(), ActsError::Kind::NotOpen);
    }
}

TEST(OdbcActs, WindowsLogonIsRefusedBeforeTrying) {
    const auto acts = createActsDatabase(
        "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=AKT;Data Source=srv");
    EXPECT_EQ(openFailure(*acts).kind(), ActsError::Kind::Configuration);
}

TEST(OdbcActs, TheQuestionnaireNeedsACatalogueToReplace) {
    EXPECT_TRUE(createActsDatabase("Provider=SQLOLEDB;Data Source=srv;Initial Catalog=AKT")
                    ->hasQuestionnaire());
    const auto withoutCatalogue = createActsDatabase("Provider=SQLOLEDB;Data Source=srv");
    EXPECT_FALSE(withoutCatalogue->hasQuestionnaire());
    try {
        withoutCatalogue->refillSelections(2017, {});
        FAIL() << "refilled without a catalogue";
    } catch (const ActsError& error) {
        EXPECT_EQ(error.kind(), ActsError::Kind::Configuration);
    }
}
