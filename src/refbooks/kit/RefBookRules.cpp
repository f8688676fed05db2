/*
 * Turns a book code, a payment source, a year or typed text into captions, search keys, column
 * names, filters and pixel sizes. The functions keep no state between calls, so their order does
 * not matter. A code or payment source without a case of its own gets a neutral answer: an empty
 * list or caption, the default placement, or widths of -1. The wide plan layout is decided in one
 * place, which placementFor asks as well.
 */
#include "refbooks/kit/RefBookRules.h"

namespace refbooks {

QStringList pageNamesFor(int code) {
    switch (code) {
    case rcLicencesLPU:
        return {QStringLiteral("Лицензии ЛПУ")};
    case rcBranches:
        return {QStringLiteral("Отделения ЛПУ")};
    case rcMES:
        return {QStringLiteral("МЭС")};
    case rcCompanies:
        return {QStringLiteral("Компании")};
    case rcKoiki:
        return {QStringLiteral("\"koiki.dbf\"")};
    case rcLPU:
        return {QStringLiteral("Реквизиты ЛПУ"),
                QStringLiteral("Остальные реквизиты ЛПУ (продолжение)")};
    case rcProfiles:
        return {QStringLiteral("Профили")};
    case rcTerritories:
        return {QStringLiteral("Территории")};
    case rcNozologies:
        return {QStringLiteral("Нозологии")};
    case rcPlanProfiles:
        return {QStringLiteral("Плановые показатели (по профилям) ОМС")};
    case rcPlanCommon:
        return {QStringLiteral("Плановые показатели по стационару")};
    case rcProfileMatch:
        return {QStringLiteral("Соответствие профилей")};
    case rcOperations:
        return {QStringLiteral("Операции, анастезия, осложнения")};
    case rcAllTables:
        return {QStringLiteral("Все справочники")};
    case rcHolidays:
        return {QStringLiteral("Праздники")};
    // These five codes share one caption, so a code cannot be found again from its page name.
    case rcFundRequisites:
    case rcAuthorityRequisites:
    case rcInsurerRequisites3:
    case rcInsurerRequisites2:
    case rcInsurerRequisites5:
        return {QStringLiteral("Реквизиты")};
    case rcMESReanim:
        return {QStringLiteral("МЭС реанимации")};
    case rcLicencesPol:
        return {QStringLiteral("Лицензии поликлинник")};
    case rcDiagGroups:
        return {QStringLiteral("Группы диагнозов")};
    case rcVeterans:
        return {QStringLiteral("Реестр ветеранов ВОВ")};
    case rcKSGExtra:
        return {QStringLiteral("Доп. справочник по КСГ")};
    case rcDrugs:
        return {QStringLiteral("Лек. препараты")};
    case rcPlanBeds:
        return {QStringLiteral("План коек (по профилям)")};
    default:
        return {};
    }
}

QString standardSearchKey(const QString& typed, int width) {
    QString key = typed.trimmed().left(width);
    // An empty box must stay an empty key. Filled like the rest it would become a row of zeros,
    // which reads as a beginning of a real code.
    if (key.isEmpty()) {
        return key;
    }
    return key.leftJustified(width, QLatin1Char('0'));
}

QString standardCodeText(qint64 code, int width) {
    // The zeros go on the left here, the opposite of the search key: 101 with width 7 gives
    // 0000101. The width is a minimum, so a longer number is not cut.
    return QStringLiteral("%1").arg(code, width, 10, QLatin1Char('0'));
}

QString nozologySearchKey(const QString& typed) {
    // Blanks inside the text stay and still count towards the seven places. An empty box gives
    // seven blanks, not an empty key as for the standards.
    QString key = typed.toUpper();
    qsizetype blanks = 0;
    while (blanks < key.size() && key.at(blanks) == QLatin1Char(' ')) {
        ++blanks;
    }
    return key.mid(blanks).left(7).leftJustified(7, QLatin1Char(' '));
}

QString costColumnFor(const QString& field, CostBook book, bool budget) {
    // The final "B" tells which column is shown now, so asking for the same side twice changes
    // nothing. With BedDays, PRICE becomes PRICE_B and goes back to PRICE. A plain column name
    // must therefore not end in "B" itself.
    const bool isBudget = field.endsWith(QLatin1Char('B'));
    if (budget == isBudget) {
        return field;
    }
    if (book == CostBook::Standards) {
        return budget ? field + QLatin1Char('B') : field.chopped(1);
    }
    return budget ? field + QStringLiteral("_B") : field.chopped(2);
}

QString planIndexFilter(int lpu, int careType, int payMode, int reserve) {
    return QStringLiteral("LPU = %1 and TS = %2 and OPLAT = %3 and NSZ = %4")
        .arg(lpu)
        .arg(careType)
        .arg(payMode)
        .arg(reserve);
}

QString planPageCaption(int payMode) {
    switch (payMode) {
    case 1:
        return QStringLiteral("Плановые показатели (по профилям) ОМС");
    case 2:
        return QStringLiteral("Плановые показатели (по профилям) Бюджет");
    case 6:
        return QStringLiteral("Плановые показатели (по профилям) ВМП");
    case 7:
        return QStringLiteral("Плановые показатели (по профилям) Реабилитация");
    default:
        return {};
    }
}

bool usesWidePlanLayout(int code, int payMode, int workYear) {
    return code == rcPlanProfiles && payMode == 1 && workYear >= 2010;
}

WindowPlacement placementFor(int code, int payMode, int workYear, QSize screen) {
    // The defaults are a quarter of the screen from the left and top: 480 and 270 on 1920 x 1080.
    // The wider books start at a sixth instead, 320 there, to leave room on the right.
    WindowPlacement place{screen.width() / 4, screen.height() / 4, 665};
    auto wideLeft = [&](int width) {
        place.width = width;
        place.left = screen.width() / 6;
    };
    switch (code) {
    case rcLicencesLPU:
        wideLeft(895);
        break;
    case rcNozologies:
        wideLeft(864);
        break;
    case rcLicencesPol:
        wideLeft(808);
        break;
    case rcPlanBeds:
        wideLeft(765);
        break;
    case rcVeterans:
        place.width = 780;
        break;
    default:
        break;
    }
    if (usesWidePlanLayout(code, payMode, workYear)) {
        // The width has to be set first because the centring uses it: on a 1920 screen left
        // becomes (1920 - 853) / 2 = 533.
        place.width = 853;
        place.left = (screen.width() - place.width) / 2;
    }
    return place;
}

QList<int> widePlanColumnWidths() {
    return {161, 47, 45, 45, 45, 55, 101, 101, 101, 110, 40, 48};
}

// The subtracted numbers are the width kept for the rest of the window, so the window is expected
// to be wider than them. For rcKoiki at 665 the halves are 110 each, shifted by 15 to 125 and 95.
// Integer division drops an odd pixel.
ResizeWidths resizeWidthsFor(int code, int width) {
    switch (code) {
    case rcCompanies:
        return {(width - 220) / 2, (width - 220) / 2};
    case rcKoiki:
        return {(width - 444) / 2 + 15, (width - 444) / 2 - 15};
    case rcProfiles:
    case rcTerritories:
        return {width - 140, -1};
    case rcProfileMatch:
        return {width - 240, -1};
    case rcOperations:
        return {width - 116, -1};
    case rcHolidays:
        return {width - 164, -1};
    case rcDiagGroups:
        return {width - 310, -1};
    default:
        return {};
    }
}

} // namespace refbooks
