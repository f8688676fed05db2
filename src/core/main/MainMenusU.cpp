/*
 * Holds the main window's menus as one constant table and answers, for a given run state, which
 * entries are visible. Small constexpr builders fill in the fields that a kind of entry has in
 * common, so each table row states only what differs. A caller walks the table or looks up an
 * entry by name, takes a snapshot of year, payment kind, login, connection and keys, and passes
 * the entry's rule with that snapshot to the rule check. Nothing here changes a menu or remembers
 * an earlier answer, so applying the result at the entry's moment is left to the caller.
 */
#include "core/main/MainMenusU.h"

#include "core/data/RunState.h"

#include <array>

namespace core {

namespace {

using M = MainMenuId;
using C = MenuCommand;
using R = VisibilityRule;
using W = RuleMoment;

// A command that always shows.
constexpr MainMenuItem item(const char* name, const char* caption, M menu, const char* parent,
                            C command, int code = -1, int tag = 0, bool connected = false) {
    // The record is filled by position, and its order is tag, command, code, while the parameters
    // come as command, code, tag. Both numbers are ints, so swapping them would still compile and
    // send the number to the wrong field.
    return {name, caption, menu, parent, tag, command, code, R::Always, W::None, connected};
}
// A command whose visibility follows a rule.
constexpr MainMenuItem ruled(const char* name, const char* caption, M menu, const char* parent,
                             C command, int code, int tag, R rule, W moment,
                             bool connected = false) {
    // The caller gives both numbers here, because a rule can sit on either kind of command: N73
    // passes code 25 with tag 0, N1461 passes code -1 with tag 37. Rule and moment belong
    // together; a rule left with W::None would name no time at which to evaluate it.
    return {name, caption, menu, parent, tag, command, code, rule, moment, connected};
}
// A submenu: it only opens its items, so it is always usable.
constexpr MainMenuItem sub(const char* name, const char* caption, M menu, const char* parent,
                           R rule = R::Always, W moment = W::None) {
    // A submenu's rule also governs what lies beneath it. N18 carries R::Always itself, but its
    // parent N19 needs Shift and Scroll Lock, so the child is reached only when the parent shows.
    return {name, caption, menu, parent, 0, C::None, -1, rule, moment, true};
}
// Puts its number in the code field and leaves tag at 0. For example, N27 becomes menu RefBook,
// command RefBook, code 16, with a null parent that places it at the top level.
constexpr MainMenuItem book(const char* name, const char* caption, const char* parent, int code) {
    // Leaving out the last argument keeps connected false, so the entry starts disabled until its
    // opener is attached. The same holds for the three builders that follow.
    return item(name, caption, M::RefBook, parent, C::RefBook, code);
}
// Takes its number in the same last position as the reference book builder, but stores it in tag,
// with code left at -1. N01 thus carries tag 24 and no code.
constexpr MainMenuItem number(const char* name, const char* caption, const char* parent, int tag) {
    return item(name, caption, M::Analiz, parent, C::Analysis, -1, tag);
}
// The page index goes into code, not tag. Page 0 is a real page, used by N110, which is why a
// missing code is written as -1 and must not be tested as zero.
constexpr MainMenuItem page(const char* name, const char* caption, const char* parent,
                            int pageIndex) {
    // A code has meaning only together with its command. The number 4 is a reference book for N4,
    // a dated-book tab for N89 and an analysis page for N111, so a dispatcher must look at the
    // command first.
    return item(name, caption, M::Analiz, parent, C::AnalysisPage, pageIndex);
}
// Such an entry carries neither code nor tag, so the name is the only thing in the record that
// tells one window from another.
constexpr MainMenuItem form(const char* name, const char* caption, M menu, const char* parent) {
    return item(name, caption, menu, parent, C::Form);
}
// A window of the main window's own part, opened by the window itself.
constexpr MainMenuItem ownForm(const char* name, const char* caption, M menu, const char* parent) {
    // The -1 and 0 repeat the defaults only to reach the last parameter, which marks the entry as
    // connected from the start. As these entries differ by name alone, renaming one also means
    // changing whatever handler tests that name.
    return item(name, caption, menu, parent, C::Form, -1, 0, true);
}

// The array length follows from the rows, so adding an entry needs no count to be changed. Parents
// are linked by name as plain text, which the compiler does not check: a new child must repeat its
// parent's name exactly, stand after it and use the same menu. Names must stay unique across all
// five menus, because the lookup by name takes no menu.
constexpr auto kItems = std::to_array<MainMenuItem>({
    // ---- "Справочники" ----
    // The fund's and the insurers' captions are installation text.
    book("N27", "Реквизиты фонда", nullptr, 16),
    book("N39", "Реквизиты ГУЗО", nullptr, 19),
    sub("N40", "Реквизиты СМО", M::RefBook, nullptr),
    book("N42", "Реквизиты СМО (1)", "N40", 20),
    book("N43", "Реквизиты СМО (2)", "N40", 21),
    ruled("N73", "Реквизиты СМО (3)", M::RefBook, "N40", C::RefBook, 25, 0, R::YearAfter2010,
          W::MenuOpen),
    book("N1", "справочник лицензий", nullptr, 1),
    book("N36", "справочник лицензий по поликлинникам", nullptr, 18),
    book("N2", "справочник отделений", nullptr, 2),
    book("N3", "справочник МЭСов", nullptr, 3),
    book("N33", "справочник МЭСов реанимации", nullptr, 17),
    book("N4", "справочник компаний", nullptr, 4),
    book("N5", "справочник \"koiki.dbf\"", nullptr, 5),
    book("N6", "справочник ЛПУ", nullptr, 6),
    book("N7", "справочник профилей", nullptr, 7),
    book("N25", "справочник праздников", nullptr, 15),
    book("N14", "справочник соответствия профилей", nullptr, 12),
    book("N8", "справочник территорий", nullptr, 8),
    book("N9", "справочник нозологий", nullptr, 9),
    book("N10", "плановые показатели (профили)", nullptr, 10),
    book("N100", "План коек (по профилям)", nullptr, 30),
    book("N11", "плановые показатели (общие)", nullptr, 11),
    ruled("N89", "справочник КСГ", M::RefBook, nullptr, C::DatedRefBook, 4, 0, R::YearAfter2011,
          W::MenuOpen),
    form("N99", "Средняя длительность", M::RefBook, nullptr),
    item("N93", "однокональное финансирование", M::RefBook, nullptr, C::DatedRefBook, 5),
    ruled("N68", "реестр ветеранов ВОВ", M::RefBook, nullptr, C::RefBook, 24, 0, R::Year2010,
          W::MenuOpen),
    ownForm("N106", "Сброс отметок о проведении выборок", M::RefBook, nullptr),
    sub("N15", "справочники прочие", M::RefBook, nullptr),
    book("N45", "справочник групп диагнозов", "N15", 23),
    book("N17", "операции, анастезия, осложнения", "N15", 13),
    book("N102", "Доп. справочник по КСГ", "N15", 26),
    sub("N19", "администрирование базы", M::RefBook, nullptr, R::ShiftAndScrollLock, W::MenuOpen),
    book("N18", "все справочники", "N19", 14),
    ownForm("N16", "обновление базы", M::RefBook, "N19"),
    ownForm("N67", "удаление лишних лпу", M::RefBook, "N19"),
    ownForm("N118", "Заполнение данных КЛАДР", M::RefBook, "N19"),
    sub("N107", "Исправление базы актов", M::RefBook, nullptr, R::ShiftAndScrollLock, W::MenuOpen),
    ownForm("N108", "Исправоение кода источника", M::RefBook, "N107"),
    ownForm("N114", "Проверка и исправление статуса отчётов", M::RefBook, "N107"),
    ownForm("N119", "Удалить все РеЭкспертизы!", M::RefBook, "N107"),
    ownForm("N5141", "Исправления для соответствия базе _514", M::RefBook, "N107"),
    ownForm("N1211", "Проставить санкции по базе актов", M::RefBook, "N107"),
    book("btn_drugs", "Лек. препараты", nullptr, 28),

    // ---- "Прием отчетов" ----
    item("N12", "Прием отчетов", M::OtherPrg, nullptr, C::Program, -1, 0, true),
    item("N13", "Состояние отчетов", M::OtherPrg, nullptr, C::Program, -1, 0, true),

    // ---- "Анализ реестров ЛПУ(общ.)" ----
    sub("N20", "Экономисты", M::Analiz, nullptr),
    number("N01", "Объёмы и затраты (ЭКОН 0)", "N20", 24),
    number("N95", "Объёмы и затраты по стационарно-замещающей помощи (ЭКОН 0)", "N20", 50),
    page("N110", "Исполнение плана койко-дней (ЭКОН1)", "N20", 0),
    page("N113", "Исполнение плана койко-дней по СЗП (ЭКОН 11)", "N20", 16),
    number("N98", "Общий свод по ИСПОЛНЕНИЮ ПЛАНА", "N20", 78),
    number("N103", "Исполнение плана по КСГ", "N20", 53),
    number("N121", "Исполнения плана по оплачиваемым услугам", "N20", 57),
    page("N891", "Показатели медицинской помощи (ЭКОН 8, 9)", "N20", 13),
    ruled("N151",
          "Дополнительная оплата медицинской помощи при проведении УДО ветеранов ВОВ (ЭКОН 15)",
          M::Analiz, "N20", C::AnalysisPage, 18, 0, R::Year2010, W::MenuOpen),
    ruled("N70", "Дополнительная оплата при нахождении родителей в стационаре (ЭКОН 14)", M::Analiz,
          "N20", C::AnalysisPage, 17, 0, R::OmsFrom2010, W::MenuOpen),
    number("N141", "Сведения о работе медицинских организаций в системе ОМС (Форма 14 - МЕД)",
           "N20", 25),
    sub("N1462", "Приказ ФФОМС №146", M::Analiz, "N20"),
    ruled("N1461", "Формирование отчетной формы", M::Analiz, "N1462", C::Analysis, -1, 37,
          R::OmsAfter2011, W::MenuOpen),
    number("N92", "Формирование общего свода", "N1462", 38),
    number("N97", "Ф-МПП", "N20", 52),
    number("N20171", "Ф-МПП_2017", "N20", 58),
    form("N120", "Поиск пациентов по всем базам и печать справки", M::Analiz, "N20"),
    number("N621", "Форма Ф-62", "N20", 56),
    number("N122", "Реализация ТПГГ", "N20", 79),
    number("N116", "Свод по доп.тарифу", "N20", 55),
    number("N123", "Свод по ВМП", "N20", 80),
    sub("N109", "Архив", M::Analiz, "N20"),
    page("N23", "Средняя длительность пребывания больного в стационаре (ЭКОН2)", "N109", 1),
    page("N3451", "Свод по стационарной помощи (ЭКОН 3, 4, 5)", "N109", 2),
    page("N61", "Свод по стационару в разрезе уровней оказания мед. помощи (ЭКОН6)", "N109", 3),
    page("N71", "Анализ структуры предъявленных счетов (ЭКОН7)", "N109", 12),
    number("N101", "Количество счетов (количество пролеченных больных ЭКОН 10)", "N109", 21),
    sub("N1381", "Приказ №138", M::Analiz, "N109", R::OmsAfter2007, W::MenuOpen),
    number("N57", "Объемы медицинской помощи, оказанной в рамках ТП ОМС (ЭКОН 12)", "N1381", 22),
    number("N58",
           "Стоимость нозологий по федеральному стандарту за законченный случай лечения (ЭКОН 13)",
           "N1381", 23),
    ruled("N59", "Выгрузка в файл \"Ввод данных\"", M::Analiz, "N109", C::Form, -1, 0,
          R::OmsAfter2010, W::MenuOpen),
    ruled("N161", "Анализ выполнения муниципальных заказов (ЭКОН 16)", M::Analiz, "N109",
          C::Analysis, -1, 26, R::OmsFrom2010Connected, W::MenuOpen),
    number("N162", "Анализ выполнения государственного задания", "N109", 77),
    ruled("N171", "Свод по гемодиализу (ЭКОН 17)", M::Analiz, "N109", C::Analysis, -1, 27,
          R::OmsAfter2010, W::MenuOpen),
    number("econ19faco", "Свод по факоэмульсификации (ЭКОН 19)", "N109", 39),
    ruled("N91", "Свод по одноканальному финансированию (ЭКОН 18)", M::Analiz, "N109", C::Analysis,
          -1, 36, R::OmsAfter2011, W::MenuOpen),
    number("N94", "Свод по расчетам КСГ (ЭКОН 20)", "N109", 40),
    number("N211", "Свод по химиотерапии (ЭКОН 21)", "N109", 41),
    number("N96", "Свод по дополнительному финансированию за соответствие МЭС", "N109", 51),
    form("econOKS_ONMK", "Сведения о случаях с ОКС и ОНМК", M::Analiz, "N20"),
    sub("N21", "Эксперты", M::Analiz, nullptr),
    page("N111", "Анализ работы стационаров по МТЛ (ЭКСП1)", "N21", 4),
    page("N24", "Анализ работы стационаров по МТЛ (свод по ЛПУ) (ЭКСП2)", "N21", 5),
    page("N32",
         "Анализ кодов врачебных действий по сопутствующим заболеваниям (свод по ЛПУ) (ЭКСП3)",
         "N21", 11),
    form("N29", "Анализ частоты госпитализации (ЭКСП4)", M::Analiz, "N21"),
    form("N52", "Анализ количества МТЛ (ЭКСП5)", M::Analiz, "N21"),
    page("N35", "Случаи госпитализации с перекрытием сроков (ЭКСП6)", "N21", 15),
    number("N74",
           "Повторные госпитализации по одному и тому же заболеванию в течение 30 дней (ЭКСП7)",
           "N21", 28),
    ruled("N23081", "Выборка для 230 приказа ФФОМС (ЭКСП 8)", M::Analiz, "N21", C::Analysis, -1, 29,
          R::OmsAfter2010Connected, W::MenuOpen),
    number("N115", "Поиск умерших на период лечения", "N21", 54),
    ownForm("N117", "Заполнение таблицы для анкетирования", M::Analiz, "N21"),
    number("N124", "Заполнение данных о лекарствах", "N21", 81),
    number("N128", "Кол-во и стоимость абортов", "N21", 128),
    sub("N22", "ОМС", M::Analiz, nullptr),
    page("N112", "Анализ исполнения плана к-д в разрезе профилей и по уровням мед. помощи (ОМС1)",
         "N22", 6),
    page("N26", "Структура и объемы деятельности стационарной помощи (по профилям) (ОМС2)", "N22",
         7),
    page("N31", "Анализ длительности госпитализации (ОМС3)", "N22", 8),
    page("N41", "Анализ оборота койки в динамике по месяцам (ОМС4)", "N22", 9),
    page("N51", "Анализ среднегодовой занятости койки (ОМС5)", "N22", 10),
    page("N62", "Структура и объемы деятельности стационарной помощи (в разрезе ЛПУ) (ОМС6)", "N22",
         14),
    form("N37", "Анализ случаев госпитализации (смерть) (ОМС 7)", M::Analiz, "N22"),
    form("N81", "Статистика пролеченного местного населения по СМО в разрезе ЛПУ (ОМС 8)",
         M::Analiz, "N22"),
    form("N38", "Выборка для анализа МЗ по адресу регистрации застрахованного (ОМС 9)", M::Analiz,
         "N22"),
    form("N921", "Анализ выполнения МЗ по ОМС для населения МО (ОМС 9.2)", M::Analiz, "N22"),
    form("N30", "свод отчётов", M::Analiz, "N22"),
    number("N54", "Анализ застрахованных по ОМС граждан (ОМС 10)", "N22", 20),
    sub("N49", "Госпиталь ВВ", M::Analiz, nullptr, R::SettingsFile, W::StartUp),
    number("N50", "Исполнение плана койко-дней в разрезе отделений", "N49", 11),
    number("N53", "Анализ количества операций", "N49", 12),
    number("N55", "Количественные показатели", "N49", 13),
    number("N56", "Количество пролеченных в разрезе уровней МЭС", "N49", 14),
    number("N69", "Количество случаев в разрезе прфилей и кодов МЭС", "N49", 15),
    sub("N79", "Модернизация", M::Analiz, nullptr, R::OmsAfter2010, W::MenuOpen),
    number("N80", "Общий свод по модернизации", "N79", 30),
    number("N210", "Общий свод по модернизации 2", "N79", 35),
    number("N82", "Свод в разрезе групп заболеваний", "N79", 31),
    number("N83", "Объемы и денежные средства", "N79", 32),
    number("N85", "Свод в разрезе профилей коек", "N79", 33),
    number("N86", "Свод по переподготовке", "N79", 34),

    // ---- Main menu ----
    sub("N60", "Меню пользователя", M::Main, nullptr, R::UserMenu, W::FirstShow),
    ownForm("N63", "Смена пароля", M::Main, "N60"),
    sub("N64", "Раздел администратора", M::Main, nullptr, R::AdminMenu, W::FirstShow),
    ownForm("N65", "Учетные записи пользователей", M::Main, "N64"),
    ruled("N66", "Текущие подключения", M::Main, "N64", C::Form, -1, 0, R::Connected, W::FirstShow,
          true),
    ruled("N72", "Журнал событий", M::Main, "N64", C::Form, -1, 0, R::Connected, W::FirstShow,
          true),
    sub("N75", "Реестр счетов", M::Main, nullptr, R::OmsAfter2010, W::MenuOpen),
    form("N76", "Формирование реестра счетов...", M::Main, "N75"),
    form("N90", "Реестр счетов по неприкрепленному населению...", M::Main, "N75"),
    sub("N104", "Настройка", M::Main, nullptr),
    ownForm("N105", "Настройки программы", M::Main, "N104"),

    // ---- Institution list ----
    item("N125", "Только ЛПУ со стационарами", M::ShowLpu, nullptr, C::ShowLpu, -1, 0, true),
    item("N126", "Пока зать все ЛПУ", M::ShowLpu, nullptr, C::ShowLpu, -1, 0, true),
    item("pmShowLPUSeparator", "-", M::ShowLpu, nullptr, C::None, -1, 0, true),
});

// Ignores case and surrounding blanks, so " sysdba " counts as the administrator. An empty name
// does not, and is treated as an ordinary user.
bool isSysdba(const QString& user) {
    return user.trimmed().toUpper() == QStringLiteral("SYSDBA");
}

} // namespace

// The span points at the constant array itself, which lives as long as the program, so callers may
// keep the span or pointers to its entries.
std::span<const MainMenuItem> MainMenuItems() {
    return kItems;
}

// Searches from the top and stops at the first match, so a second entry with the same name could
// never be found.
const MainMenuItem* FindMainMenuItem(const QString& name) {
    for (const auto& entry : kItems) {
        // The comparison is case-sensitive and reads the stored name as one character per byte.
        // That suits the plain ASCII names; the Cyrillic captions could not be compared this way.
        if (name == QLatin1String(entry.name)) {
            return &entry;
        }
    }
    // An empty name ends here too, as no entry has one. Callers must test the result before using
    // it.
    return nullptr;
}

// Returns a copy that does not follow later changes. Rules applied when a menu opens need a fresh
// call each time, or the year, payment kind and keys would be those of an earlier opening.
MenuRunState CurrentMenuRunState() {
    // The values are matched to the fields by position, so this order must follow the declaration
    // of MenuRunState. Year and payment kind are both ints, and exchanging them would go unnoticed
    // by the compiler.
    return MenuRunState{runState().workYear(),    runState().payMode(),
                        runState().loginMode(),   runState().user(),
                        runState().dbConnected(), platform::os::currentKeyState()};
}

// Depends only on its two arguments, and knows neither the entry's moment nor its parent. The
// caller has to check the moment before applying the answer.
bool MenuRuleVisible(VisibilityRule rule, const MenuRunState& s) {
    // Payment kind 1 is the one that the Oms rules require. With any other value, including the
    // default 0, all of them give false whatever the year.
    const bool oms = s.payMode == 1;
    switch (rule) {
    case R::Always:
    case R::SettingsFile:
        // For N49 this true is no decision. Applying it when a menu opens would show the submenu
        // even if start-up had hidden it, which its StartUp moment is there to prevent.
        return true;
    case R::YearAfter2010:
        // "After" leaves out the named year: in 2011 this rule shows N73, while the next one keeps
        // N89 hidden until 2012.
        return s.workYear > 2010;
    case R::YearAfter2011:
        return s.workYear > 2011;
    case R::Year2010:
        return s.workYear == 2010;
    case R::ShiftAndScrollLock:
        // Both keys count as they were when the snapshot was taken, so Shift has to be held down
        // at that moment.
        return s.keys.shift && s.keys.scrollLock;
    case R::OmsFrom2010:
        // "From" includes the named year. With payment kind 1 and year 2010, N70 shows here, while
        // N75 under OmsAfter2010 stays hidden until 2011.
        return oms && s.workYear >= 2010;
    case R::OmsAfter2007:
        return oms && s.workYear > 2007;
    case R::OmsAfter2010:
        return oms && s.workYear > 2010;
    case R::OmsAfter2011:
        return oms && s.workYear > 2011;
    case R::OmsFrom2010Connected:
        // The connection is an extra condition on top of year and payment kind: in 2010 with kind
        // 1, N161 stays hidden as long as the database is not connected.
        return oms && s.workYear >= 2010 && s.dbConnected;
    case R::OmsAfter2010Connected:
        return oms && s.workYear > 2010 && s.dbConnected;
    case R::UserMenu:
        // This rule and the next exclude each other: with login mode on exactly one of them holds,
        // and with it off neither does.
        return s.loginMode && !isSysdba(s.curUser);
    case R::AdminMenu:
        return s.loginMode && isSysdba(s.curUser);
    case R::Connected:
        return s.dbConnected;
    }
    // Each enumerator returns inside the switch, so only a value outside the enumeration gets
    // here. With no default label, a compiler can warn when a new rule has no case; without that
    // case the rule would read as visible.
    return true;
}

} // namespace core
