/*
 * Lays out the printed sheet once, at construction, as a run of title bands: a heading, a band per
 * graph, small-print legends and a closing note. A graph stores a function, not a text, and reads
 * the sheet set's datasets, the card's record or this object's public fields when the report asks
 * for the value. The view can therefore change those fields between previews without a rebuild,
 * while the set of graphs stays as built. The datasets must outlive the form, since they are held
 * by reference.
 */
#include "register/sheets/FormPrintMU.h"

#include "core/data/RunState.h"
#include "register/sheets/CaseCard.h"
#include "register/sheets/FormPrintSU.h"
#include "register/sheets/PrintedForm.h"
#include "register/sheets/SheetSet.h"

namespace reg {

using platform::print::Band;
using platform::print::Record;

namespace {

// Equals the height addGraph gives a caption and its value, so a band starts out exactly one graph
// high.
constexpr double kLine = 5.5;
constexpr double kCaption = 80;

// An invalid value prints as blank while a zero prints as 0.00, which keeps a missing cost apart
// from a cost of nothing; 1234.5 becomes 1234.50.
QString money(const FormDataset& dataset, const QString& field) {
    const QVariant value = dataset.field(field);
    return value.isValid() ? QString::number(value.toDouble(), 'f', 2) : QString();
}

// Fields that are empty after trimming are dropped, so a gap leaves no doubled space: "A", " " and
// "B" give "A B".
QString texts(const FormDataset& dataset, const QStringList& fields) {
    QStringList parts;
    for (const QString& field : fields) {
        const QString text = dataset.text(field).trimmed();
        if (!text.isEmpty()) {
            parts << text;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// build() runs in the body because it needs report_ and sheet_ constructed. The functions it
// stores hold this, which ties the report to the object that built it.
TFormPrintM::TFormPrintM(const SheetSet& sheets)
    : sheets_(sheets), sheet_(sheets.MTLSQL),
      report_(QStringLiteral("Медико-технологический лист")) {
    build();
}

void TFormPrintM::build() {
    const double width = startForm(report_, sheet_);
    const FormDataset& mtl = sheets_.MTLSQL;
    const FormDataset& mtl2 = sheets_.MTLSQL2;
    const FormDataset& card = sheets_.card().caseRecord();
    const FormDataset& leave = sheets_.OTPUSKSQL;
    // Decided once, when the print form is made.
    const bool costPrinted = core::runState().workYear() > 2010;

    // Each graph is a band of its own: a long value grows its graph, and a
    // sheet grown past the page goes on to the next one between graphs rather
    // than being cut at the foot.
    report_.addTitle(9)
        .addLabel({0, 0, width, 7}, QStringLiteral("МЕДИКО-ТЕХНОЛОГИЧЕСКИЙ ЛИСТ"))
        .bold()
        .fontSize(12)
        .align(Qt::AlignHCenter);
    const auto line = [&](const QString& caption, GraphValue value) {
        addGraph(report_.addTitle(kLine), {kCaption, width}, 0, caption, std::move(value));
    };
    const auto legend = [&](const QString& text) {
        report_.addTitle(4).addLabel({0, 0, width, 4}, text).fontSize(6);
    };
    // The names are copied into the returned function because it runs after build() has ended; the
    // dataset is held by reference, so its text is read at that later time.
    const auto of = [](const FormDataset& dataset, QStringList fields) {
        return [&dataset, fields](const Record&) { return texts(dataset, fields); };
    };
    // Read through this at print time, as the field is still empty while the constructor runs.
    line(QStringLiteral("Наименование ЛПУ:"), [this](const Record&) { return NameLPU; });
    line(QStringLiteral("Тип стационара:"), [this](const Record&) { return QRLStacName; });
    line(QStringLiteral("№ МТЛ:"), of(mtl, {"NOM_MTL"}));
    line(QStringLiteral("Дата печати МТЛ:"), [this](const Record&) { return TekDate; });
    line(QStringLiteral("Отделение"), of(mtl, {"OTDELENIE"}));
    line(QStringLiteral("Вид оплаты"), of(mtl2, {"OPLAT"}));
    legend(QStringLiteral("(ОМС - 1; бюджет - 2; платные услуги - 3; в т.ч. ДМС - 4; "
                          "другое - 5)"));
    line(QStringLiteral("1.Номер истории болезни"), [&](const Record&) {
        return card.text("NOMIB") + QStringLiteral("   c ") + mtl.text("STARTD") +
               QStringLiteral(" по ") + mtl.text("FINISH") + QStringLiteral("   Профиль койки ") +
               mtl.text("NAME");
    });
    line(QStringLiteral("2.Страховой полис"), [&](const Record&) {
        return QStringLiteral("Серия ") + card.text("SERIA") + QStringLiteral("   Номер ") +
               card.text("NUMBER");
    });
    line(QStringLiteral("3. Ф.И.О."), of(card, {"FIO2"}));
    line(QStringLiteral("4.Дата рождения"), of(card, {"DR"}));
    line(QStringLiteral("5.Код МЭСа"), of(mtl, {"KOD_MES"}));
    line(QStringLiteral("6.Основное заболевание"), of(mtl, {"STAC_DIAG", "NAIM"}));
    line(QStringLiteral("6.1.Осложнения"), of(mtl2, {"COMP1", "NAIM"}));
    // A blank caption continues the graph above. The NAIM_1 here is a field of MTLSQL2, not the
    // NAIM_1 of MTLSQL that graph 7 prints.
    line(QString(), of(mtl2, {"COMP2", "NAIM_1"}));
    line(QString(), of(mtl2, {"COMP3", "NAIM_2"}));
    line(QStringLiteral("7.Сопутствующие заболевания"), of(mtl, {"ACCOMP1", "MES_ACC1", "NAIM_1"}));
    line(QString(), of(mtl, {"ACCOMP2", "MES_ACC2", "NAIM_2"}));
    line(QString(), of(mtl, {"ACCOMP3", "MES_ACC3", "NAIM_3"}));
    // Joined by fixed gaps instead of texts(), so an empty code keeps its place: "к", "" and "д"
    // come out six spaces apart.
    line(QStringLiteral("7.1.Код врачебных действий"), [&](const Record&) {
        return mtl.text("kvd1") + QStringLiteral("   ") + mtl.text("kvd2") + QStringLiteral("   ") +
               mtl.text("kvd3");
    });
    legend(QStringLiteral("7.1- Код врачебных действий сопутствующих заболеваний: "
                          "к-консультация, л-лечение, д-диагностика."));
    line(QStringLiteral("8.Стандарт обследования"), of(mtl, {"NAME_1"}));
    line(QStringLiteral("9.Стандарт лечения"), of(mtl, {"NAME_2"}));
    line(QStringLiteral("10.Критерии качества МЭСа"), of(mtl, {"KACH"}));
    line(QStringLiteral("11.Результат госпитализации"), of(mtl, {"NAME_3"}));
    line(QStringLiteral("12.Исход госпитализации"), of(mtl, {"NAME_4"}));
    line(QStringLiteral("13.Категория сложности курации"), of(mtl, {"kur"}));
    line(QStringLiteral("14.Экстренная госпитализация"), of(mtl, {"extr"}));
    line(QStringLiteral("15.Количество дней интенсивной терапии"), of(mtl2, {"INTENSIV"}));
    line(QStringLiteral("16.Код МЭСа по реанимации и интенсивной терапии"), of(mtl2, {"REANIM"}));
    line(QStringLiteral("17.Шифр заболевания при реанимации"), of(mtl2, {"DREANIM"}));
    line(QStringLiteral("18.Законченность случая"), of(mtl, {"inter"}));
    // Without leave periods the "с" and "по" stay unprinted.
    line(QStringLiteral("19.Лечебный отпуск"), [this, &leave](const Record&) {
        // Tested whenever the value is asked for, so the flag may change between previews; the
        // caption prints either way.
        if (!PrintLeaveLabels) {
            return QString();
        }
        return QStringLiteral("с ") + leave.text("NACH") + QStringLiteral(" по ") +
               leave.text("KON");
    });
    line(QStringLiteral("20.Совместное пребывание с ребёнком"), of(mtl, {"YESORNO"}));
    line(QStringLiteral("21.Количество дней совместного пребывания"), of(mtl, {"APP_KD"}));
    line(QStringLiteral("Специальность врача:"), of(mtl, {"spec_name"}));
    line(QStringLiteral("Стоимость лечения:"),
         [&](const Record&) { return money(mtl, "OCNCOST"); });
    // Here the band itself is added or left out: a work year of 2010 gives no such graph, 2011
    // gives one, and a later change of year does not alter a form already made.
    if (costPrinted) {
        line(QStringLiteral("Стоимость одного койко-дня:"),
             [&](const Record&) { return money(mtl, "cost_onekd"); });
    }
    line(QStringLiteral("КСГ (уровень), стоимость:"), [&](const Record&) {
        return mtl.text("ksgUR") + QStringLiteral("   ") + money(mtl, "cost_KSG");
    });
    line(QStringLiteral("Базовая часть тарифа:"),
         [&](const Record&) { return money(mtl, "TER_PR"); });
    line(QStringLiteral("Одноканальное финансирование:"),
         [&](const Record&) { return money(mtl, "ONECH_COST"); });
    line(QStringLiteral("Переподготовка:"),
         [&](const Record&) { return money(mtl, "MOD_TRAIN_COST"); });
    // The field's name is itself a setting, so it is looked up at print time; of() would freeze
    // the name held during construction.
    line(QStringLiteral("Количество койко-дней по факту:"),
         [this, &mtl](const Record&) { return mtl.text(BedDaysField); });
    line(QStringLiteral("Количество койко-дней по МЭСу:"), of(mtl2, {"SROK"}));
    // The flag alone picks the dataset. An empty VR_FIO in the chosen one prints blank, with no
    // fall back to the other.
    line(QStringLiteral("ФИО лечащего врача (разборчиво):"), [this, &mtl, &card](const Record&) {
        return DoctorFromSheet ? mtl.text("VR_FIO") : card.text("VR_FIO");
    });
    line(QStringLiteral("Зав. отделением:"), [](const Record&) { return QString(); });
    // Three labels 4 high at 2, 6 and 10 fill the band exactly to 14.
    Band& note = report_.addTitle(14);
    note.addLabel({0, 2, width, 4},
                  QStringLiteral("Графы  1, 2, 3, 4, 5, 6, 6. 1, 7, 7.1, 15, 16,"))
        .fontSize(6);
    note.addLabel({0, 6, width, 4}, QStringLiteral("17, 19, 21 - заполнить")).fontSize(6);
    note.addLabel({0, 10, width, 4}, QStringLiteral("В остальных графах обвести нужный код."))
        .fontSize(6);
}

} // namespace reg
