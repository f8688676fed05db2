/*
 * Previews finished reports and builds the statistical card. The card's report runs in three
 * stages: title and detail bands print the card's record, a sub-detail prints a row per operation,
 * and a summary goes back to the card for the closing graphs. The layout is fixed in the
 * constructor, but the values are functions or field names resolved at print time, so the stay
 * type, the bed-days field and the sick-leave flag can be set between previews. Both data sources
 * are held by reference throughout.
 */
#include "register/sheets/FormPrintSU.h"

#include "core/data/CodeSets.h"
#include "platform/print/Layout.h"
#include "platform/print/ReportPreview.h"
#include "platform/ui/ModalRunner.h"
#include "register/sheets/PrintedForm.h"

#include <QPrinter>

namespace reg {

using platform::print::Band;
using platform::print::Record;

// The layout pass runs against the dialog's own printer and before the dialog is shown. Its result
// is not used here; the pass is made so that a fault surfaces before the modal loop starts.
void PreviewReport(const platform::print::Report& report, QWidget* parent) {
    platform::print::ReportPreview dialog(report, parent);
    // Faults of the report reach the caller rather than a blank preview.
    platform::print::layout::layOut(report, *dialog.printer());
    // The maximized flag is added to the current state, so other window flags are kept.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    platform::ui::execModal(dialog);
}

namespace {

// Values of a record joined by a separator, empty ones left out.
QString joined(const Record& record, const QStringList& fields, const QString& separator) {
    QStringList parts;
    for (const QString& field : fields) {
        // Trimming comes before the test, so a field of blanks counts as empty and brings no
        // separator: "A", " " and "B" joined by ", " give "A, B".
        const QString text = record.text(field).trimmed();
        if (!text.isEmpty()) {
            parts << text;
        }
    }
    return parts.join(separator);
}

// Who issued the policy: the name of its territory, its code when the
// territory book does not know it.
QString policyIssuer(const Record& record) {
    // Trimmed before the test, so a name made of blanks also falls back to the code.
    const QString name = record.text(QStringLiteral("POL_TERR_NAME")).trimmed();
    return name.isEmpty() ? record.text(QStringLiteral("POL_OBL")).trimmed() : name;
}

constexpr double kLine = 5.5;
// The caption column is wider than on the ordinary sheet because the captions here are longer; the
// value gets the printable width less 92.
constexpr double kCaption = 92;

} // namespace

// The sources are stored before build() hands them to the report. The stored functions hold this,
// so the report must be used with the object that built it.
TFormPrintS::TFormPrintS(const platform::print::DataSource& card,
                         const platform::print::DataSource& operations)
    : card_(card), operations_(operations),
      report_(QStringLiteral("Статистическая карта выбывшего из стационара")) {
    build();
}

void TFormPrintS::build() {
    const double width = startForm(report_, card_);

    // The right-hand block is placed from the right edge by width - 80, while the stay type and
    // card number sit at fixed offsets, the last field ending at 145 + 45 = 190.
    Band& title = report_.addTitle(42);
    title.addLabel({0, 0, 70, 4}, QStringLiteral("Министерство здравоохранения"));
    title.addLabel({0, 4, 70, 4}, QStringLiteral("Российской Федерации"));
    title.addLine({0, 14}, {70, 14});
    title.addLabel({0, 14.5, 70, 4}, QStringLiteral("наименование учреждения")).fontSize(6);
    title.addLabel({width - 80, 0, 80, 4}, QStringLiteral("Приложение №4"));
    title
        .addLabel({width - 80, 4, 80, 4},
                  QStringLiteral("к приказу об учёте пролеченных в стационарах области"))
        .fontSize(6);
    title.addLabel({width - 80, 9, 80, 4}, QStringLiteral("Медицинская документация"));
    title.addLabel({width - 80, 13, 80, 4}, QStringLiteral("Форма №066/у-02"));
    title.addLabel({width - 80, 17, 80, 4}, QStringLiteral("Утверждена приказом Минздрава РФ"));
    title
        .addLabel({0, 24, width, 6}, QStringLiteral("СТАТИСТИЧЕСКАЯ КАРТА ВЫБЫВШЕГО ИЗ СТАЦИОНАРА"))
        .bold()
        .fontSize(11)
        .align(Qt::AlignHCenter);
    title.addLabel({0, 31, 30, 5}, QStringLiteral("Тип стационара:"));
    title.addExpression({30, 31, 70, 5}, [this](const Record&) { return QRLStacName; }).bold();
    title.addLabel({105, 31, 40, 5}, QStringLiteral("№ медицинской карты"));
    title.addField({145, 31, 45, 5}, QStringLiteral("NOMIB")).bold();

    // Graphs 1 to 25.1, as on the card's first page.
    Band& graphs = report_.addDetail(31 * kLine);
    // Offset of the next graph in the detail band. The 28 rows below take 154, the gap 1 and the
    // two footnotes 8, which makes 163 of the band's 170.5. One more row still fits; two would
    // need a taller band.
    double y = 0;
    // Places a graph at y and then steps down, so the order of the calls is the order on paper:
    // the first lands at 0, the second at 5.5, the third at 11.
    const auto line = [&](const QString& caption, GraphValue value) {
        addGraph(graphs, {kCaption, width}, y, caption, std::move(value));
        y += kLine;
    };
    // Names and separator are copied into the returned function, because it is run after build()
    // has returned. The record it receives supplies the values.
    const auto fields = [](QStringList names, QString separator = QStringLiteral(" ")) {
        return [names, separator](const Record& r) { return joined(r, names, separator); };
    };
    line(QStringLiteral("1. Код пациента*"), fields({"NOMIB"}));
    line(QStringLiteral("2. Ф.И.О."), fields({"FIO2"}));
    line(QStringLiteral("3. Пол"), fields({"iPOL"}));
    line(QStringLiteral("4. Дата рождения"), fields({"DR"}));
    line(QStringLiteral("5. Документ, удостов. личность (название, серия, номер)"),
         fields({"NAME_3", "D_SERIA", "D_NOMBER"}));
    line(QStringLiteral("6. Адрес регистрации по месту жительства"),
         fields({"PUNCT", "STRIT", "HOUSE", "COURP", "FLAT"}, QStringLiteral(", ")));
    line(QStringLiteral("7. Код территории проживания"), [](const Record& r) {
        return r.text("OBL") + QStringLiteral("   Житель: ") + r.text("GS");
    });
    line(QStringLiteral("8. Страховой полис (серия, номер)"), [](const Record& r) {
        return r.text("SERIA") + QLatin1Char(' ') + r.text("NUMBER") +
               QStringLiteral("   Выдан: ") + policyIssuer(r);
    });
    // A code that is a whole number known to the code set prints as its name. Text that does not
    // parse, or a number the set does not know, prints as it stands, so an unexpected code stays
    // visible on paper.
    line(QStringLiteral("9. Вид оплаты"), [](const Record& r) {
        bool ok = false;
        const int code = r.text("OPLAT").toInt(&ok);
        const auto source = ok ? core::paymentSourceFromCode(code) : std::nullopt;
        return source ? core::paymentSourceName(*source) : r.text("OPLAT");
    });
    line(QStringLiteral("10. Социальный статус"), fields({"SOCIUM_NAME"}));
    line(QStringLiteral("11. Категория льготности"), fields({"NAME_1"}));
    line(QStringLiteral("12. Кем направлен"), [](const Record& r) {
        return r.text("NAME_4") + QStringLiteral("   № напр. ________ дата ________");
    });
    // Nothing is read from the record: the underscores are blanks to be filled in by hand.
    line(QStringLiteral("13. Кем доставлен"),
         [](const Record&) { return QStringLiteral("________ код ________ № наряда ________"); });
    line(QStringLiteral("14. Диагноз направившего учреждения"), fields({"NAPR_DIAG", "NAIM"}));
    line(QStringLiteral("15. Диагноз приемного отделения"), fields({"NAIM_1"}));
    line(QStringLiteral("16. Доставлен в состоянии опьянения**"), fields({"INTOXIC"}));
    line(QStringLiteral("17. Госпитализирован в текущем году"), fields({"FIRST1"}));
    line(QStringLiteral("18. Доставлен в стационар от начала заболевания (травмы)"),
         fields({"DIS_TIME"}));
    line(QStringLiteral("19. Травма"), fields({"NAME_2"}));
    line(QStringLiteral("20. Дата поступления в приемное отделение"), [](const Record& r) {
        return r.text("IN_STAC") + QStringLiteral("   Время ") + r.text("IN_STAC_T") +
               QStringLiteral("   ________");
    });
    line(QStringLiteral("21. Название отделения"), fields({"BR_NAME"}));
    line(QStringLiteral("22. Дата выписки (смерти)"), [](const Record& r) {
        return r.text("OUT_STAC") + QStringLiteral("   Время ") + r.text("OUT_STAC_T");
    });
    // The field name is read through this at print time, so setting BedDaysField after
    // construction takes effect.
    line(QStringLiteral("23. Продолжительность госпитализации (койко-дней)"),
         [this](const Record& r) { return r.text(BedDaysField); });
    line(QStringLiteral("24. Исход госпитализации"), fields({"SISHOD_LECE1"}));
    line(QStringLiteral("24.1. Результат госпитализации"), fields({"SRES_LECHEN1"}));
    // The sick-leave dates stay unprinted for the zero date.
    line(QStringLiteral("25. Листок нетрудоспособности: открыт / закрыт"), [this](const Record& r) {
        // The two dates and the slash appear or vanish together; the caption stays in both cases.
        return PrintSickLeaveDates ? r.text("BL1_START") + QStringLiteral(" / ") + r.text("BL1_END")
                                   : QString();
    });
    line(QStringLiteral("    по уходу за больным: полных лет, пол"),
         fields({"BL1_VOZR", "BL1_POL1"}));
    line(QStringLiteral("25.1. Причина выдачи"), fields({"BL1_POVOD1"}));
    y += 1;
    graphs
        .addLabel({0, y, width, 4},
                  QStringLiteral("* - идентификационный номер пациента или иной, принятый в ЛПУ"))
        .fontSize(6);
    graphs
        .addLabel({0, y + 4, width, 4},
                  QStringLiteral("** - определение состояния опьянения осуществляется в "
                                 "соответствии с порядком установленном Минздравом России."))
        .fontSize(6);

    // Graphs 26 and 27: one row per operation of the case.
    auto& operations = report_.addSubDetail(operations_);
    // A case without operations must still print this section, because its header carries graph 26
    // and the headings of the empty table.
    operations.setPrintIfEmpty(true);
    Band& heads = operations.addHeader(22);
    heads.addLabel({0, 0, width, kLine},
                   QStringLiteral("26. Движение пациента по отделениям: ________________________"));
    heads.addLabel({0, 7, width, kLine}, QStringLiteral("27. Хирургические операции"));
    // The widths add up to 190, the same right edge as the card number in the title, so widening
    // one column means narrowing another.
    const std::pair<QString, double> columns[] = {
        {QStringLiteral("Дата"), 17},      {QStringLiteral("Час"), 10},
        {QStringLiteral("Хирург"), 28},    {QStringLiteral("Наименование операции"), 55},
        {QStringLiteral("Код"), 18},       {QStringLiteral("Анестезия"), 20},
        {QStringLiteral("Эндоскоп."), 14}, {QStringLiteral("Криоген."), 14},
        {QStringLiteral("Лазер."), 14},
    };
    // Matched to the columns by position alone: the ninth name fills the ninth column. Both lists
    // must keep the same length and order, since at() needs a valid index.
    const QStringList operationFields{"DATE_OPER",  "TIME_OPER",  "FIO",
                                      "U_NAME",     "USLUG",      "ANEST_NAME",
                                      "APP_ENDOK1", "APP_KRIOG1", "APP_LASER1"};
    Band& row = operations.addDetail(kLine);
    double x = 0;
    int i = 0;
    // Heading and cell share x and w, which keeps the two bands aligned: the date spans 0 to 17,
    // the hour 17 to 27, the surgeon 27 to 55.
    for (const auto& [caption, w] : columns) {
        asTableHeading(heads.addLabel({x, 13, w, 9}, caption));
        asTableCell(row.addField({x, 0, w, kLine}, operationFields.at(i++))).fontSize(7);
        x += w;
    }

    Band& summary = report_.addSummary(16 * kLine);
    // The same y is reused for the summary band, so line() must not be called after this point: it
    // would place a graph in the detail band at a summary offset. Here 12 rows, the gap and three
    // notes end at 81 of the band's 88.
    y = 2;
    const auto summaryLine = [&](const QString& caption, GraphValue value) {
        addGraph(summary, {kCaption, width}, y, caption, std::move(value));
        y += kLine;
    };
    // The summary reads the card, not the last operation.
    const auto cardText = [this](const QString& field) {
        // Reads the card's first row directly. A card without rows or a name the card does not
        // have gives an empty text, so a misspelt field shows up as a blank graph and not as an
        // error.
        const int index = card_.fieldIndex(field);
        return card_.rowCount() > 0 && index >= 0 ? card_.text(0, index) : QString();
    };
    // Does for the card what joined() does for a record, dropping empty parts. cardText is
    // captured by copy because the inner function outlives this scope.
    const auto cardFields = [cardText](QStringList names) {
        return [cardText, names](const Record&) {
            QStringList parts;
            for (const QString& name : names) {
                const QString text = cardText(name).trimmed();
                if (!text.isEmpty()) {
                    parts << text;
                }
            }
            return parts.join(QLatin1Char(' '));
        };
    };
    summaryLine(QStringLiteral("28. Обследован: RW / ВИЧ"), [cardText](const Record&) {
        return cardText("RW_RESULT1") + QStringLiteral(" / ") + cardText("AIDS_RESULT1");
    });
    summaryLine(QStringLiteral("29. Диагноз стационара: основной"),
                cardFields({"STAC_DIAGS", "NAIM_1"}));
    summaryLine(QStringLiteral("    осложнения"), cardFields({"COMP1", "NAIM_2"}));
    summaryLine(QString(), cardFields({"COMP2", "NAIM_3"}));
    summaryLine(QString(), cardFields({"COMP3", "NAIM_4"}));
    summaryLine(QStringLiteral("    сопутствующие"), cardFields({"ACCOMP1", "NAIM_5"}));
    summaryLine(QString(), cardFields({"ACCOMP2", "NAIM_6"}));
    summaryLine(QString(), cardFields({"ACCOMP3", "NAIM_7"}));
    summaryLine(QStringLiteral("30. В случае смерти указать основную причину"),
                [](const Record&) { return QStringLiteral("________________"); });
    summaryLine(QStringLiteral("31. Дефекты догоспитального этапа"),
                [](const Record&) { return QStringLiteral("________________"); });
    // This FIO is the card's doctor; the operations have a FIO of their own, printed in the
    // surgeon column.
    summaryLine(QStringLiteral("Фамилия, Имя, Отчество лечащего врача"), cardFields({"FIO"}));
    summaryLine(QStringLiteral("Дата заполнения"), cardFields({"DZ"}));
    y += 1;
    const QString notes[] = {
        QStringLiteral("1) графа 26 заполняется при переводе пациента между отделениями;"),
        QStringLiteral("2) в графе 27 указываются все операции, проведённые пациенту;"),
        QStringLiteral("3) графы 30, 31 заполняются лечащим врачом."),
    };
    for (const QString& note : notes) {
        summary.addLabel({0, y, width, 4}, note).fontSize(6);
        y += 4;
    }
}

} // namespace reg
