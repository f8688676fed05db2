#include "platform/dbf/DbfField.h"
#include "platform/dbf/DbfError.h"

#include <gtest/gtest.h>

using namespace platform::dbf;

TEST(DbfField, ReadsFieldListLines) {
    EXPECT_EQ(parseFieldList(
                  {"ID;N;11;0", " lpu_name ; c ; 50 ", "", "SUM;N;15;2", "D;D;8;0", "OK;L;1;0"}),
              (QList<DbfField>{{"ID", FieldType::Numeric, 11, 0},
                               {"LPU_NAME", FieldType::Character, 50, 0},
                               {"SUM", FieldType::Numeric, 15, 2},
                               {"D", FieldType::Date, 8, 0},
                               {"OK", FieldType::Logical, 1, 0}}));
}

TEST(DbfField, RefusesLinesADbase4FileCannotHold) {
    const QList<std::pair<QStringList, const char*>> cases = {
        {{"ID;N"}, "expected name;type;length;decimals"},
        {{"ID;N;11;0;5"}, "expected name;type;length;decimals"},
        {{"ID;X;11;0"}, "unknown field type \"X\""},
        {{"ID;N;eleven;0"}, "whole numbers"},
        {{"NAME;C;255;0"}, "text length must be 1 to 254"},
        {{"NAME;C;0;0"}, "text length must be 1 to 254"},
        {{"SUM;N;21;0"}, "numeric length must be 1 to 20"},
        {{"SUM;N;4;3"}, "decimals must leave room"},
        {{"D;D;10;0"}, "a date field is 8 long"},
        {{"OK;L;2;0"}, "a logical field is 1 long"},
        {{"TOOLONGNAME1;C;1;0"}, "is not 1 to 10 letters"},
        {{"1ST;C;1;0"}, "is not 1 to 10 letters"},
        {{"ИМЯ;C;1;0"}, "is not 1 to 10 letters"},
        {{"ID;N;1;0", "id;C;2;0"}, "field ID is listed twice"},
        {{}, "the field list is empty"},
    };
    for (const auto& [lines, phrase] : cases) {
        try {
            parseFieldList(lines, QStringLiteral("out.dbf"));
            ADD_FAILURE() << "accepted " << lines.join('|').toStdString();
        } catch (const DbfError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QLatin1String("out.dbf: ")))
                << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(phrase)))
                << error.what();
        }
    }
}
