/*
 * Builds the fixed table that describes each numbered analysis as data: menu texts, the window
 * caption, a generator name and the edits to make to the form's controls. Small chainable calls on
 * Presets collect those edits, row() packs them with the texts into one AnalysisNumber, and
 * build() lists the rows in ascending number order. Nothing here touches a widget or runs a
 * generator; the rows only name controls and routines as text. The table is built once, on the
 * first call of AnalysisNumbers(), and FindAnalysisNumber() hands out pointers into it, so it must
 * stay unmodified afterwards.
 */
#include "workbooks/form/AnalysisNumbers.h"

#include <algorithm>

namespace workbooks {

namespace {

// The spelling differs on purpose of lookup: the first three names have a capital O, the last two
// a small one, just as the form's members do. The strings are control names, so a change of case
// here would name a different control.
const QStringList kPaymentBoxes{QStringLiteral("cbOplat1"), QStringLiteral("cbOplat2"),
                                QStringLiteral("cbOplat3"), QStringLiteral("cboplat4"),
                                QStringLiteral("cboplat5")};

// A small language for the preset rows: each call adds edits to a control.
struct Presets {
    // The finished presets, which row() moves out; the calls below only fill this member.
    AnalysisPresets p;
    // Appends an entry without looking for an earlier one, so a control may occur several times,
    // and whoever applies the list has to go through it in order. Edits are bit flags: Show | Tick
    // is 1 + 4 = 5. The returned reference lets calls chain on a temporary; the chain's result
    // must be copied into a Presets value before the statement ends, as every use below does.
    Presets& edit(const char* control, unsigned edits) {
        p.controls.push_back({QString::fromLatin1(control), edits});
        return *this;
    }
    // Gives all five boxes the same edits. Rows that need exceptions add single edits after this
    // call, so that the exceptions come later in the list.
    Presets& paymentBoxes(unsigned edits) {
        for (const QString& box : kPaymentBoxes) {
            p.controls.push_back({box, edits});
        }
        return *this;
    }
    Presets& multi() {
        p.multiSelectLpu = true;
        return *this;
    }
    // Id 0 means that the list stays where it is, so it can't be used to select an institution.
    Presets& lpu(int id) {
        p.currentLpu = id;
        return *this;
    }
    // Item 0 would be a real choice here, since -1 is the value for no forced item.
    Presets& care(int item) {
        p.forcedCareItem = item;
        return *this;
    }
    // Sets the chosen item as well as showing the group. Without the assignment rgTipItem would
    // stay -1, the value that stands for no preset choice.
    Presets& tip() {
        p.rgTipItem = 0;
        return edit("rgTip", Show);
    }
    // Fixes the period to months 1 to 12, the whole year. It doesn't lock the month lists; the
    // rows that use it disable them or hide their group box themselves.
    Presets& monthsOfYear() {
        p.fixedFrom = 1;
        p.fixedTo = 12;
        return *this;
    }
    // Analyses whose period is one reporting month up to December.
    Presets& reportingMonth() {
        // The to-month list is hidden below, so the user can't set the end of the period; this
        // flag supplies it instead. With March chosen as the reporting month, the period runs from
        // 3 to 12.
        p.toDecember = true;
        p.periodCaption = QStringLiteral("Отчетный месяц");
        return edit("rgTS", Disable).edit("Label1", Hide).edit("Label2", Hide).edit("DBCTo", Hide);
    }
    // The four care-type boxes in place of the group, only the first ticked.
    Presets& careBoxes() { return edit("rgTS", Hide).edit("gbTS", Show).edit("cbTS1", Tick); }
    // The local and the out-of-region patients, both shown and ticked.
    Presets& bothOrigins() { return edit("cbMest", Show | Tick).edit("cbInog", Show | Tick); }
    // The payment boxes of the Ф-МПП forms: all shown, 1, 4 and 5 ticked.
    Presets& fmppPayments() {
        // The boxes are shown first and then ticked or unticked one by one, which leaves two
        // entries for each box, ten in all. Boxes 2 and 3 are unticked explicitly so that the
        // result doesn't depend on the state they had before.
        return paymentBoxes(Show)
            .edit("cbOplat1", Tick)
            .edit("cboplat4", Tick)
            .edit("cboplat5", Tick)
            .edit("cbOplat2", Untick)
            .edit("cbOplat3", Untick);
    }
};

// Default presets: no control edits, the period and institution left to the common defaults.
Presets none() {
    return {};
}

Presets pb() {
    return Presets{}.edit("pb1", Show);
}

// The plan-fulfilment analyses: several institutions, the care-type boxes,
// both origins, payment sources 1 and 4 ticked.
Presets carePlan() {
    // Boxes 2, 3 and 5 of the payment sources get no edit here; a row that builds on this adds its
    // own. The return by value copies the chain's result out of the temporary that pb() made.
    return pb()
        .multi()
        .careBoxes()
        .bothOrigins()
        .edit("cbOplat1", Show | Tick)
        .edit("cboplat4", Show | Tick);
}

// Five of the parameters are plain strings, so two swapped arguments would compile without a
// warning; keep them in the order of the AnalysisNumber fields. Captions are decoded as UTF-8
// because they hold Cyrillic text, while item and generator names are plain ASCII. The presets
// come in by value, so their contents can be moved into the row.
AnalysisNumber row(int number, const char* item, const char* menuCaption, const char* offered,
                   const char* caption, const char* generator, Presets presets) {
    return {number,
            QString::fromLatin1(item),
            QString::fromUtf8(menuCaption),
            QString::fromUtf8(offered),
            QString::fromUtf8(caption),
            QString::fromLatin1(generator),
            std::move(presets.p)};
}

std::vector<AnalysisNumber> build() {
    // The rules for offering an item are descriptive text; nothing in this table evaluates them.
    // The three named here are the ones that several rows share.
    constexpr const char* always = "always";
    constexpr const char* gvv = "setting GVV of section Ext is 1";
    constexpr const char* modern = "PayMode 1 and WorkYear > 2010";
    std::vector<AnalysisNumber> t;
    t.push_back(row(1, "N47", "Анализ исполнения плана койко-дней", "never",
                    "Анализ исполнения плана койко-дней", "MakePlanKD", none()));
    t.push_back(row(2, "N48", "Средняя длительность пребывания больного в стационаре", "never",
                    "Средняя длительность пребывания больного в стационаре", "MakeAvgStay",
                    none()));
    t.push_back(row(11, "N50", "Исполнение плана койко-дней в разрезе отделений", gvv,
                    "Анализ исполнения плана койко-дней по отделениям", "MakeOtdelPlanKD", none()));
    t.push_back(row(12, "N53", "Анализ количества операций", gvv, "Анализ количества операций",
                    "MakeOperCount", none()));
    t.push_back(row(13, "N55", "Количественные показатели", gvv, "Количественные показатели",
                    "MakeOtdelIndicators", none()));
    t.push_back(row(14, "N56", "Количество пролеченных в разрезе уровней МЭС", gvv,
                    "Количество пролеченных в разрезе уровней МЭС", "MakeMesLevels", none()));
    t.push_back(row(15, "N69", "Количество случаев в разрезе прфилей и кодов МЭС", gvv,
                    "Кол-во в разрезе профилей и кодов МЭС", "MakeProfMes", none()));
    t.push_back(row(20, "N54", "Анализ застрахованных по ОМС граждан (ОМС 10)", always,
                    "Анализ застрахованных по ОМС граждан", "MakeOms10",
                    Presets{}.edit("rgTS", Disable)));
    t.push_back(row(21, "N101", "Количество счетов (количество пролеченных больных ЭКОН 10)",
                    always, "Количество пролеченных больных", "MakeEcon10", none()));
    t.push_back(row(22, "N57", "Объемы медицинской помощи, оказанной в рамках ТП ОМС (ЭКОН 12)",
                    "PayMode 1 and WorkYear > 2007",
                    "Объемы медицинской помощи, оказанной в рамках ТП ОМС", "MakeEcon12",
                    Presets{}.edit("rgTS", Disable).edit("cbAllLpu", Show)));
    t.push_back(row(23, "N58",
                    "Стоимость нозологий по федеральному стандарту за законченный случай лечения "
                    "(ЭКОН 13)",
                    "PayMode 1 and WorkYear > 2007",
                    "Стоимость нозологий за законченный случай лечения", "MakeEcon13",
                    Presets{}.edit("rgTS", Disable)));
    // Shares MakeVolCost with number 50. The presets differ in that 50 also disables rgTS, while
    // both show the five payment boxes unticked.
    t.push_back(row(24, "N01", "Объёмы и затраты (ЭКОН 0)", always, "Объёмы и затраты",
                    "MakeVolCost", Presets{}.paymentBoxes(Show | Untick)));
    t.push_back(row(25, "N141",
                    "Сведения о работе медицинских организаций в системе ОМС (Форма 14 - МЕД)",
                    always, "Форма № 14-МЕД (ОМС)", "MakeForm14",
                    Presets{}.edit("rgTS", Disable | Hide).multi()));
    t.push_back(row(26, "N161", "Анализ выполнения муниципальных заказов (ЭКОН 16)",
                    "PayMode 1, WorkYear >= 2010 and DBConnected", "Анализ муниципальных заказов",
                    "MakeMunOrder", pb()));
    // Forces care item 3 and moves the institution list to id 25. rgTS is disabled as well, so the
    // user can't change the care type through it.
    t.push_back(row(27, "N171", "Свод по гемодиализу (ЭКОН 17)", "PayMode 1 and WorkYear > 2010",
                    "Свод по гемодиализу", "MakeGemoSvod",
                    pb().edit("rgIng", Show).edit("rgTS", Disable).care(3).lpu(25)));
    t.push_back(
        row(28, "N74",
            "Повторные госпитализации по одному и тому же заболеванию в течение 30 дней "
            "(ЭКСП7)",
            always, "Повторные госпитализации", "MakeRepeatGosp",
            pb().edit("rgTS", Disable | Hide).edit("cbSMOsort", Show).edit("cbEXPfiltr", Show)));
    t.push_back(row(29, "N23081", "Выборка для 230 приказа ФФОМС (ЭКСП 8)",
                    "PayMode 1, WorkYear > 2010 and DBConnected", "Выборка по 230 приказу",
                    "MakeOrder230", pb()));
    t.push_back(row(30, "N80", "Общий свод по модернизации", modern, "свод по модернизации",
                    "MakeModernSvod", Presets{}.edit("rgTS", Disable).edit("pb1", Show)));
    t.push_back(row(31, "N82", "Свод в разрезе групп заболеваний", modern, "свод по модернизации",
                    "MakeModernGroups", Presets{}.edit("rgTS", Disable)));
    t.push_back(row(32, "N83", "Объемы и денежные средства", modern, "Объемы и денежные средства",
                    "MakeModernVolumes", Presets{}.edit("rgTS", Disable)));
    t.push_back(row(33, "N85", "Свод в разрезе профилей коек", modern, "В разрезе профилей коек",
                    "MakeModernProfiles", none()));
    t.push_back(row(34, "N86", "Свод по переподготовке", modern, "Свод по переподготовке",
                    "MakeModernRetraining", Presets{}.edit("rgTS", Disable)));
    t.push_back(row(35, "N210", "Общий свод по модернизации 2", modern, "свод по модернизации",
                    "MakeModernSvod2", Presets{}.edit("rgTS", Disable).edit("pb1", Show)));
    t.push_back(row(36, "N91", "Свод по одноканальному финансированию (ЭКОН 18)",
                    "PayMode 1 and WorkYear > 2011", "свод по одноканальному", "MakeOnechSvod",
                    Presets{}.edit("rgTS", Disable).edit("rgIng", Show)));
    // The period comes from reportingMonth(): one visible month list, with December as the end.
    // Number 38 uses the same period but doesn't show cbAllLpu.
    t.push_back(row(37, "N1461", "Формирование отчетной формы", "PayMode 1 and WorkYear > 2011",
                    "по приказу №146", "MakeOrder146Form",
                    Presets{}.reportingMonth().edit("cbAllLpu", Show)));
    t.push_back(row(38, "N92", "Формирование общего свода", always, "Общий свод №146",
                    "MakeOrder146Svod", Presets{}.reportingMonth()));
    t.push_back(row(39, "econ19faco", "Свод по факоэмульсификации (ЭКОН 19)", always,
                    "Свод по факоэмульсификации", "MakeFacoSvod",
                    pb().edit("rgIng", Show).edit("rgTS", Disable).care(3).lpu(27)));
    t.push_back(row(40, "N94", "Свод по расчетам КСГ (ЭКОН 20)", always, "Свод по расчетам КСГ",
                    "MakeKsgSvod", pb().edit("rgTS", Disable).edit("cbAllLpu", Show).lpu(1)));
    t.push_back(row(41, "N211", "Свод по химиотерапии (ЭКОН 21)", always, "Свод по химиотерапии",
                    "MakeHimSvod", pb().edit("rgIng", Show).edit("rgTS", Disable).care(1).lpu(26)));
    t.push_back(row(50, "N95", "Объёмы и затраты по стационарно-замещающей помощи (ЭКОН 0)", always,
                    "Объёмы и затраты по стационарно-замещающей помощи", "MakeVolCost",
                    Presets{}.edit("rgTS", Disable).paymentBoxes(Show | Untick)));
    {
        // A named Presets is needed here because the group's caption and items have no chain call.
        // rgTS then offers three payment choices instead of care types, so its selected index has
        // a different meaning for this number.
        Presets p = pb().edit("rgIng", Show).edit("rgTS", Enable).multi();
        p.p.rgTSCaption = QStringLiteral("Вид оплаты");
        p.p.rgTSItems = {QStringLiteral("ОМС"), QStringLiteral("Бюджет"),
                         QStringLiteral("ОМС+Бюджет")};
        t.push_back(row(51, "N96", "Свод по дополнительному финансированию за соответствие МЭС",
                        always, "Свод по дополнительному финансированию за соответствие МЭС",
                        "MakeDopCostMes", std::move(p)));
    }
    t.push_back(row(52, "N97", "Ф-МПП", always,
                    "Свод по дополнительному финансированию за соответствие МЭС", "MakeFmpp",
                    pb().edit("rgTS", Hide).multi().fmppPayments()));
    {
        // Adds source 3 to the sources 1 and 4 that carePlan() ticks, so 1, 3 and 4 start ticked.
        // The exclusive flag is set directly, as it has no chain call, and this is the only row
        // that sets it.
        Presets p = carePlan().edit("cbOplat3", Show | Tick).tip();
        p.p.exclusiveCareTypes = true;
        t.push_back(row(53, "N103", "Исполнение плана по КСГ", always, "Исполнение плана по КСГ",
                        "MakeKsgPlan", std::move(p)));
    }
    t.push_back(row(54, "N115", "Поиск умерших на период лечения", always,
                    "Поиск умерших на период лечения", "MakeDeadSearch",
                    pb().multi().careBoxes().edit("cbMest", Hide).edit("cbInog", Hide)));
    // Both origin boxes are visible but locked, cbMest ticked (1 + 4 + 16 = 21) and cbInog
    // unticked (1 + 8 + 16 = 25), so the user sees the selection but can't alter it. Of the
    // payment boxes, 4 and 5 are shown disabled; 2 and 3 are shown with their tick state left as
    // it was.
    t.push_back(row(55, "N116", "Свод по доп.тарифу", always, "Свод по доп.тарифу",
                    "MakeDopTarifSvod",
                    pb().multi()
                        .edit("gbTS", Hide)
                        .edit("rgTS", Hide)
                        .edit("cbMest", Show | Tick | Disable)
                        .edit("cbInog", Show | Untick | Disable)
                        .paymentBoxes(Show)
                        .edit("cbOplat1", Tick)
                        .edit("cboplat4", Disable)
                        .edit("cboplat5", Disable)));
    // The month lists stay visible but disabled, so the fixed period of 1 to 12 can be read and
    // not changed. Number 58 fixes the same months but hides GroupBox1 instead.
    t.push_back(row(56, "N621", "Форма Ф-62", always, "Форма Ф-62", "MakeF62",
                    Presets{}
                        .multi()
                        .edit("rgTS", Hide)
                        .monthsOfYear()
                        .edit("DBCFrom", Disable)
                        .edit("DBCTo", Disable)));
    {
        // Sources 2, 3 and 5 are unticked as well as hidden, so that a tick the user can't see
        // doesn't remain set. cbEXPfiltr is reused under another caption, which is assigned below.
        Presets p = carePlan()
                        .edit("cbOplat2", Hide | Untick | Disable)
                        .edit("cbOplat3", Hide | Untick | Disable)
                        .edit("cboplat5", Hide | Untick)
                        .edit("cbEXPfiltr", Show | Untick);
        p.p.expFiltrCaption = QStringLiteral("Показать пациентов");
        t.push_back(row(57, "N121", "Исполнения плана по оплачиваемым услугам", always,
                        "Оплачиваемые услуги", "MakeUslPlan", std::move(p)));
    }
    t.push_back(
        row(58, "N20171", "Ф-МПП_2017", always,
            "Сведения о медицинской помощи, оказываемой по территориальной программе ОМС",
            "MakeFmpp2017",
            pb().edit("rgTS", Hide).edit("GroupBox1", Hide).monthsOfYear().multi().fmppPayments()));
    t.push_back(row(77, "N162", "Анализ выполнения государственного задания", always,
                    "Анализ выполнения государственного задания", "MakeGosZadanie",
                    Presets{}.edit("rgTS", Hide).edit("pb1", Show)));
    t.push_back(row(78, "N98", "Общий свод по ИСПОЛНЕНИЮ ПЛАНА", always,
                    "Анализ выполнения государственного задания", "MakePlanSvod",
                    Presets{}
                        .edit("rgTS", Hide)
                        .edit("pb1", Show)
                        .paymentBoxes(Show | Untick)
                        .tip()
                        .edit("cbMEE", Show | Untick)
                        .edit("cbEKMP", Show | Untick)));
    t.push_back(
        row(79, "N122", "Реализация ТПГГ", always, "", "MakeTpgg",
            Presets{}.careBoxes().bothOrigins().edit("pb1", Show).paymentBoxes(Show | Untick)));
    // Ticks sources 2 and 5 and hides 1, 3 and 4. The hidden boxes get no Untick edit, so this row
    // leaves their tick state alone.
    t.push_back(row(80, "N123", "Свод по ВМП", always, "Свод по ВМП", "MakeVmpSvod",
                    pb().multi()
                        .edit("rgTS", Show | Disable)
                        .bothOrigins()
                        .edit("cbOplat2", Show | Tick)
                        .edit("cboplat5", Show | Tick)
                        .edit("cbOplat1", Hide)
                        .edit("cbOplat3", Hide)
                        .edit("cboplat4", Hide)
                        .tip()));
    t.push_back(row(81, "N124", "Заполнение данных о лекарствах", always, "", "MakeLekSvod",
                    Presets{}.bothOrigins().careBoxes()));
    t.push_back(row(128, "N128", "Кол-во и стоимость абортов", always, "Кол-во и стоимость абортов",
                    "MakeAbortSvod",
                    pb().multi().edit("gbTS", Hide).edit("rgTS", Hide).bothOrigins()));
    return t;
}

} // namespace

// The function-local static is built on the first call, and the language makes that initialisation
// thread-safe. Building reads kPaymentBoxes, so the first call must not come from another file's
// static initialiser, which could run before that list exists.
const std::vector<AnalysisNumber>& AnalysisNumbers() {
    static const std::vector<AnalysisNumber> table = build();
    return table;
}

// A linear search, which doesn't depend on the rows being sorted. The pointer refers to an element
// of the static table: it stays valid for the rest of the run, and the caller must not delete it.
// An unknown number such as 3 gives nullptr, so check the result before use.
const AnalysisNumber* FindAnalysisNumber(int number) {
    const auto& table = AnalysisNumbers();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [number](const AnalysisNumber& n) { return n.number == number; });
    return it == table.end() ? nullptr : &*it;
}

} // namespace workbooks
