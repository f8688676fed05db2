/*
 * Holds the institution card's fixed tables and the conversion of typed text into column values.
 * The field list drives the whole card: its frames, its editors, and the columns read and saved
 * are taken from it in order. cardValue turns the text of a line editor into the value to store or
 * reports that it does not read. The cell list is separate and maps columns or looked-up names to
 * places in the workbook.
 */
#include "refbooks/institutions/CardRules.h"

#include <QDate>

namespace refbooks {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<CardField>& institutionCardFields() {
    using K = CardFieldKind;
    // The captions also act as keys: fields with an equal caption share a frame, and the card
    // searches them for "Юридические" and "директорий" to place frames and add folder buttons.
    // Rewording those parts changes the layout.
    static const QString law = QStringLiteral(" Юридические данные ЛПУ ");
    static const QString dirs = QStringLiteral(" Настройка директорий ");
    static const QString bank = QStringLiteral(" Банковские реквизиты ");
    static const QString norms = QStringLiteral(" Основные нормативные данные ЛПУ ");
    static const QString more = QStringLiteral(" Данные ЛПУ (продолжение) ");
    static const QString codes = QStringLiteral(" Статистические коды ");
    static const QString modern = QStringLiteral("Банковские реквизиты по модернизации");
    // A column's text is used unchanged as editor key, SQL column and parameter name. The four
    // folder fields must keep their order, since the card identifies their buttons by row.
    static const QList<CardField> fields{
        {"ID", "Код ЛПУ", K::Integer, 0, law},
        {"NAME", "Название ЛПУ", K::Text, 0, law},
        {"UROV", "Уровень ЛПУ", K::Choice, 0, law},
        {"GL_VR", "Главный врач", K::Text, 0, law},
        {"GL_BX", "Главный бухгалтер", K::Text, 0, law},
        {"GS", "Город/село", K::Choice, 0, law},
        {"LPU_GRPS", "Принадлежность ЛПУ", K::Choice, 0, law},
        {"RAYON", "Район ЛПУ", K::Choice, 0, law},
        {"LINKLPU", "Подчиненность ЛПУ", K::Choice, 0, law},
        {"OWNERLPU", "Собственность ЛПУ", K::Choice, 0, law},
        {"ADR", "Адрес", K::Text, 0, law},
        {"PHONE_GLV", "Телефон глав. врача", K::Text, 0, law},
        {"PHONE_GLB", "Телефон глав. бухг.", K::Text, 0, law},
        {"FAX", "Факс", K::Text, 0, law},
        {"EMAIL", "E-mail", K::Text, 0, law},
        {"FNAME", "Полн. назв. ЛПУ", K::Text, 0, law},
        {"DIR", "Круглосуточный стационар", K::Text, 0, dirs},
        {"DIRDN", "Дневной при поликлинике", K::Text, 0, dirs},
        {"DIRDOM", "Стационар на дому", K::Text, 0, dirs},
        {"DIRDNST", "Стационар при стационаре", K::Text, 0, dirs},
        {"BANK", "Название банка", K::Text, 0, bank},
        {"P_C", "Расчетный счет", K::Text, 0, bank},
        {"P_C_KOPP", "Корреспонд. счет банка", K::Text, 0, bank},
        {"BIKBANK", "БИК банка", K::Text, 0, bank},
        {"PPLWORK", "Численность населения (тыс. чел.)", K::Number, 0, norms},
        {"PPLATTACH_WORK", "Застрахованные работающие", K::ReadOnly, 0, norms},
        {"PPLATTACH_CHILD", "Застрахованные дети", K::ReadOnly, 0, norms},
        {"PPLATTACH_OLD", "Застрахованные пенсионеры", K::ReadOnly, 0, norms},
        {"PPLATTACH_NWORK", "Застрахованные неработающие", K::ReadOnly, 0, norms},
        {"PPLATTACH_SLACKER", "Застрахованные безработные", K::ReadOnly, 0, norms},
        {"CONTRACTOMS", "Дата договора с ОМС", K::Date, 1, more},
        {"LPUCREATE", "Дата создания ЛПУ", K::Date, 1, more},
        {"LPUDESTROY", "Дата ликвидации ЛПУ", K::Date, 1, more},
        {"LPURECEIVER", "ЛПУ правопреемник", K::Choice, 1, more},
        {"CURCMO", "Курирующее СМО", K::Choice, 1, more},
        {"FIN_ECH", "Финансирование: ЕСН", K::Number, 1, more},
        {"FIN_NWORK", "Финансирование: платежи за неработающее население", K::Number, 1, more},
        {"FIN_BUDGET", "Финансирование: бюджет", K::Number, 1, more},
        {"DISTANCE", "Удаленность от Тальмира", K::Integer, 1, more},
        {"OKATO", "ОКАТО", K::Text, 1, codes},
        {"OKOPF", "ОКОПФ", K::Text, 1, codes},
        {"INN", "ИНН ЛПУ", K::Text, 1, codes},
        {"OKFC", "ОКФС", K::Text, 1, codes},
        {"OKPO", "ОКПО", K::Text, 1, codes},
        {"OKOHX", "ОКОНХ (ОКВЭД)", K::Text, 1, codes},
        {"OGPH", "ОГРН", K::Text, 1, codes},
        {"OKOGY", "ОКОГУ", K::Text, 1, codes},
        {"KPP", "КПП", K::Text, 1, codes},
        {"MOD_REC_PAY", "Получатель", K::Text, 1, modern},
        {"MOD_BANK", "Банк", K::Text, 1, modern},
        {"MOD_PC", "Расчетный счет", K::Text, 1, modern},
        {"MOD_BIKBANK", "БИК банка", K::Text, 1, modern},
        {"MOD_KBK", "КБК", K::Text, 1, modern},
    };
    return fields;
}

// `ok` must point to a bool, since it is written without a check.
QVariant cardValue(CardFieldKind kind, const QString& typed, bool* ok) {
    *ok = true;
    const QString text = typed.trimmed();
    // Blank text leaves before any conversion, so an empty number or date is a valid NULL and not
    // an error.
    if (text.isEmpty()) {
        return QVariant();
    }
    switch (kind) {
    // The whole text must read as a whole number: "12" gives 12, while "12a" or "1,5" clears `ok`.
    case CardFieldKind::Integer: {
        const qlonglong value = text.toLongLong(ok);
        return *ok ? QVariant(value) : QVariant();
    }
    case CardFieldKind::Number: {
        QString dotted = text;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        const double value = dotted.toDouble(ok);
        return *ok ? QVariant(value) : QVariant();
    }
    case CardFieldKind::Date: {
        // A date must exist in the calendar: "31.02.2024" fits the pattern but gives an invalid
        // date, so `ok` becomes false.
        const QDate day = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        *ok = day.isValid();
        return *ok ? QVariant(day) : QVariant();
    }
    // Other kinds return the text as typed, with its outer spaces; trimming served just the test
    // for blank and the conversions above.
    default:
        return typed;
    }
}

// The ending ".NAME" makes the card write the name behind a key: {7, 2, "RAYON.NAME"} puts the
// district's name, not its code, in row 7, column 2. Each entry carries its own position, so the
// order of entries has no effect on the sheet.
const QList<CardCell>& institutionWorkbookCells() {
    static const QList<CardCell> cells{
        {2, 1, "NAME"},         {5, 2, "FNAME"},         {6, 2, "ADR"},        {7, 2, "RAYON.NAME"},
        {8, 2, "LINKLPU.NAME"}, {9, 2, "OWNERLPU.NAME"}, {10, 2, "GL_VR"},     {11, 2, "GL_BX"},
        {12, 2, "FAX"},         {10, 7, "PHONE_GLV"},    {11, 7, "PHONE_GLB"}, {12, 7, "EMAIL"},
        {14, 2, "BANK"},        {15, 2, "P_C"},          {16, 2, "P_C_KOPP"},  {17, 2, "BIKBANK"},
        {19, 2, "OKOHX"},       {20, 2, "OKFC"},         {21, 2, "OKOPF"},     {22, 2, "OKOGY"},
        {23, 2, "INN"},         {19, 6, "OGPH"},         {20, 6, "OKPO"},      {21, 6, "OKATO"},
        {23, 6, "KPP"},
    };
    return cells;
}

} // namespace refbooks
