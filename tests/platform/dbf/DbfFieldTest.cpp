/*
 * Checks how parseFieldList turns lines of name, type, length and decimals into DbfField values,
 * and how it refuses lines it can't use. The first test compares a whole parsed list. The second
 * feeds in one faulty list at a time and looks for the caller's file name and a telling phrase in
 * the DbfError.
 */
#include "platform/dbf/DbfField.h"
#include "platform/dbf/DbfError.h"

#include <gtest/gtest.h>

using namespace platform::dbf;

TEST(DbfField, ReadsFieldListLines) {
    // Blanks around the parts are trimmed, names and type letters are accepted in lower case, and
    // the empty line is skipped, so six lines give five fields.
    EXPECT_EQ(parseFieldList(
                  {"ID;N;11;0", " lpu_name ; c ; 50 ", "", "SUM;N;15;2", "D;D;8;0", "OK;L;1;0"}),
              (QList<DbfField>{{"ID", FieldType::Numeric, 11, 0},
                               {"LPU_NAME", FieldType::Character, 50, 0},
                               {"SUM", FieldType::Numeric, 15, 2},
                               {"D", FieldType::Date, 8, 0},
                               {"OK", FieldType::Logical, 1, 0}}));
}

TEST(DbfField, RefusesLinesADbase4FileCannotHold) {
    // A number needs room before its point: in SUM;N;4;3 the three decimals and the point already
    // fill the 4 places. The last duplicate case shows that ID and id count as the same name.
    const QList<std::pair<QStringList, const char*>> cases = {
        {{"ID;N"}, "ожидалось имя;тип;длина;знаков после запятой"},
        {{"ID;N;11;0;5"}, "ожидалось имя;тип;длина;знаков после запятой"},
        {{"ID;X;11;0"}, "неизвестный тип поля \"X\""},
        {{"ID;N;eleven;0"}, "должны быть целыми числами"},
        {{"NAME;C;255;0"}, "длина текста должна быть от 1 до 254"},
        {{"NAME;C;0;0"}, "длина текста должна быть от 1 до 254"},
        {{"SUM;N;21;0"}, "длина числа должна быть от 1 до 20"},
        {{"SUM;N;4;3"}, "не остаётся места для цифры и точки"},
        {{"D;D;10;0"}, "длина поля даты должна быть 8"},
        {{"OK;L;2;0"}, "длина логического поля должна быть 1"},
        {{"TOOLONGNAME1;C;1;0"}, "должно состоять из 1-10 латинских букв"},
        {{"1ST;C;1;0"}, "должно состоять из 1-10 латинских букв"},
        {{"ИМЯ;C;1;0"}, "должно состоять из 1-10 латинских букв"},
        {{"ID;N;1;0", "id;C;2;0"}, "поле ID указано дважды"},
        {{}, "список полей пуст"},
    };
    for (const auto& [lines, phrase] : cases) {
        try {
            // The second argument becomes the prefix of the message, which is checked below.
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
