#include "core/acts/ActsStatements.h"
#include "core/acts/OdbcActsDatabase.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/SqlText.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace core::acts;

namespace {

QSet<QString> parameterNames(const QString& sql) {
    const QStringList names = platform::fb::sqltext::parseParameters(sql).byPlace;
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

// The SQL Server texts cannot run here; what can go wrong between the two
// dialects without a server is a parameter one of them names differently or
// forgets, which would bind a wrong value or none.
TEST(ActsStatements, BothDialectsTakeTheSameParameters) {
    const auto firebird = firebirdStatements().all();
    const auto sqlServer = sqlServerStatements().all();
    ASSERT_EQ(firebird.size(), sqlServer.size());
    for (qsizetype i = 0; i < firebird.size(); ++i) {
        const auto& [name, fbText] = firebird.at(i);
        const QString& msText = sqlServer.at(i).second;
        EXPECT_FALSE(fbText.isEmpty()) << name.toStdString();
        EXPECT_EQ(parameterNames(fbText), parameterNames(msText)) << name.toStdString();
    }
    EXPECT_EQ(parameterNames(firebirdStatements().addSanction).size(), 15);
}

TEST(ActsStatements, OdbcBindsNamesInPlaceOrder) {
    // A name used twice takes its value twice; names ignore case.
    const OdbcStatement statement =
        odbcStatementOf(sqlServerStatements().rekeyExpertises,
                        {{"REPN", 100}, {"idcase", 500}, {"Id_Ill", 900}, {"unused", 1}});
    EXPECT_FALSE(statement.sql.contains(':'));
    QList<int> values;
    for (const QVariant& value : statement.values) {
        values.append(value.toInt());
    }
    EXPECT_EQ(statement.sql.count('?'), values.size());
    EXPECT_EQ(values, (QList<int>{900, 500, 100, 900}));

    // Quoted texts and T-SQL variables are not parameters.
    const OdbcStatement quoted =
        odbcStatementOf("select ':x', @code, [Year] from t where a = :a", {{"a", 1}});
    EXPECT_EQ(quoted.sql, "select ':x', @code, [Year] from t where a = ?");

    try {
        odbcStatementOf(sqlServerStatements().setCaseCost, {{"sumv", 1.0}, {"repn", 2}});
        FAIL() << "a missing parameter was not noticed";
    } catch (const ActsError& error) {
        EXPECT_EQ(error.kind(), ActsError::Kind::Statement);
        EXPECT_TRUE(error.message().contains("IDCASE")) << error.what();
    }
}
