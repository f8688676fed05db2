/*
 * Checks the text functions that prepare SQL before it is run: filling in %macros, turning :names
 * into question marks and cutting a script into statements. They share one rule, that quoted text
 * and comments are passed over, so a marker inside them stays as written. The tests need no
 * database.
 */
#include "platform/fb/SqlText.h"

#include <gtest/gtest.h>

using namespace platform::fb::sqltext;

// Names match in any case. An unknown macro vanishes like an empty one and leaves the spaces
// around it, hence the two spaces before "and". A percent sign followed by a space is no macro,
// and a doubled quote does not end the literal.
TEST(SqlText, ExpandsMacrosOutsideQuotesAndComments) {
    const QHash<QString, QString> macros{{"WHERE", "a = 1"}, {"ORDER", ""}};
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select * from t where %where %order", "select * from t where a = 1 "},
        {"select * from t where %Where", "select * from t where a = 1"},
        {"select '%where' from t", "select '%where' from t"},
        {"select \"%where\" from t", "select \"%where\" from t"},
        {"select 1 /* %where */ from t -- %where", "select 1 /* %where */ from t -- %where"},
        {"select * from t where %unknown and b like 'x%'",
         "select * from t where  and b like 'x%'"},
        {"select 5 % 2", "select 5 % 2"},
        {"select 'it''s %where' from t %where", "select 'it''s %where' from t a = 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expandMacros(QString::fromUtf8(c.sql), macros), QString::fromUtf8(c.expected))
            << c.sql;
    }
    // A repeated name is listed once, in upper case.
    EXPECT_EQ(macroNames("select %a, %B, %a, '%c'"), QStringList({"A", "B"}));
}

TEST(SqlText, ParsesNamedParametersAndRepeats) {
    const ParsedParameters parsed =
        parseParameters("select * from t where a = :Name or b = :name and c = ':x' and d=:d2 "
                        "/* :e */ and f = \":g\"");
    EXPECT_EQ(parsed.sql, "select * from t where a = ? or b = ? and c = ':x' and d=? "
                          "/* :e */ and f = \":g\"");
    // One entry for each question mark, in order: :Name and :name are the same parameter but fill
    // two places.
    EXPECT_EQ(parsed.byPlace, QStringList({"NAME", "NAME", "D2"}));
}

// Empty statements and those made of comments alone are dropped, while a comment in front of a
// statement stays with it. "set term" switches the terminator and is not returned itself, so the
// semicolons inside a procedure body do not cut it.
TEST(SqlText, SplitsScripts) {
    struct Case {
        const char* script;
        const char* terminator;
        QStringList expected;
    } cases[] = {
        {"create table a (x int);\n insert into a values (1) ;; ",
         ";",
         {"create table a (x int)", "insert into a values (1)"}},
        {"insert into a values ('x;y'); /* ; */ insert into a values (\"p;q\");",
         ";",
         {"insert into a values ('x;y')", "/* ; */ insert into a values (\"p;q\")"}},
        {"update a set x = 1@ delete from a @\n-- only a comment\n",
         "@",
         {"update a set x = 1", "delete from a"}},
        {"-- header\n/* block */\n", ";", {}},
        {"set term ^ ;\ncreate procedure p as begin x = 1; end^\nset term ; ^\nselect 1 from "
         "rdb$database;",
         ";",
         {"create procedure p as begin x = 1; end", "select 1 from rdb$database"}},
        {"/* the check */\n-- of one case\nset term ^ ;\ncreate procedure q as begin y = 2; "
         "end^\nset term ; ^",
         ";",
         {"create procedure q as begin y = 2; end"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitScript(QString::fromUtf8(c.script), QString::fromUtf8(c.terminator)),
                  c.expected)
            << c.script;
    }
}
