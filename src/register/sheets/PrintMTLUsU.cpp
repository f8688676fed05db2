/*
 * Prints a sheet's services as a table, one detail row per record of the services dataset, under a
 * title block and above a page footer for signatures. The services are the report's source,
 * whereas patient, stay and department come from the card and sheet datasets through stored
 * functions. These read their values at print time, so the public fields can be filled after
 * construction, and the referenced datasets must live as long as the form.
 */
#include "register/sheets/PrintMTLUsU.h"

#include "register/sheets/CaseCard.h"
#include "register/sheets/FormPrintSU.h"
#include "register/sheets/PrintedForm.h"
#include "register/sheets/SheetSet.h"

namespace reg {

using platform::print::Band;
using platform::print::Record;

namespace {

constexpr double kLine = 5.5;
constexpr double kCaption = 60;

} // namespace

// build() comes last because it hands services_ to the report and stores functions that hold this.
TfmPrintMTLUs::TfmPrintMTLUs(const SheetSet& sheets, const FormDataset& services)
    : sheets_(sheets), services_(services),
      report_(QStringLiteral("Медико-технологический лист на услугу")) {
    build();
}

void TfmPrintMTLUs::build() {
    const double width = startForm(report_, services_);
    const FormDataset& mtl = sheets_.MTLSQL;
    const FormDataset& mtl2 = sheets_.MTLSQL2;
    const FormDataset& card = sheets_.card().caseRecord();

    Band& title = report_.addTitle(14 * kLine);
    title.addLabel({0, 0, width, 7}, QStringLiteral("МЕДИКО-ТЕХНОЛОГИЧЕСКИЙ ЛИСТ"))
        .bold()
        .fontSize(12)
        .align(Qt::AlignHCenter);
    title.addLabel({0, 7, width, 5}, QStringLiteral("на услугу")).align(Qt::AlignHCenter);
    double y = 13;
    // Unlike the ordinary sheet, the graphs share a single band, so y has to advance: the first
    // sits at 13, below the two headings, the next at 18.5.
    const auto line = [&](const QString& caption, GraphValue value) {
        addGraph(title, {kCaption, width}, y, caption, std::move(value));
        y += kLine;
    };
    line(QStringLiteral("Наименование ЛПУ:"), [this](const Record&) { return NameLPU; });
    line(QStringLiteral("Тип стационара:"), [this](const Record&) { return QRLStacName; });
    line(QStringLiteral("№ МТЛ:"), [&mtl](const Record&) { return mtl.text("NOM_MTL"); });
    line(QStringLiteral("Дата печати МТЛ:"), [this](const Record&) { return TekDate; });
    line(QStringLiteral("1.Номер истории болезни"), [&](const Record&) {
        return card.text("NOMIB") + QStringLiteral("   c ") + mtl.text("STARTD") +
               QStringLiteral(" по ") + mtl.text("FINISH");
    });
    line(QStringLiteral("2.Страховой полис"), [&card](const Record&) {
        return QStringLiteral("Серия ") + card.text("SERIA") + QStringLiteral("   Номер ") +
               card.text("NUMBER");
    });
    line(QStringLiteral("3. Ф.И.О."), [&card](const Record&) { return card.text("FIO2"); });
    line(QStringLiteral("4.Дата рождения"), [&card](const Record&) { return card.text("DR"); });
    line(QStringLiteral("Отделение"), [&mtl](const Record&) { return mtl.text("OTDELENIE"); });
    line(QStringLiteral("Вид оплаты"), [&mtl2](const Record&) { return mtl2.text("OPLAT"); });
    title
        .addLabel({0, y, width, 4},
                  QStringLiteral("(ОМС - 1; бюджет - 2; платные услуги - 3; в т.ч. ДМС - 4; "
                                 "другое - 5)"))
        .fontSize(6);
    y += 4;
    // Taken from the services dataset, not the sheet. An invalid cost stays blank, and 12.5 prints
    // as 12.50.
    line(QStringLiteral("Общ.стоимость: "), [this](const Record&) {
        const QVariant cost = services_.field("OCNCOST");
        return cost.isValid() ? QString::number(cost.toDouble(), 'f', 2) : QString();
    });
    line(QStringLiteral("Оплаченные п.дн.:"),
         [this](const Record&) { return services_.text("KDOMS"); });

    Band& heads = report_.addColumnHeader(9);
    Band& row = report_.addDetail(kLine);
    double x = 0;
    // Adds the heading and returns the matching cell rectangle for the row band, so a column's
    // width is given once. x moves on after the rectangle is taken, which makes call order the
    // order from left to right: cells start at 0, 22, 42, 130, 156 and 170, and the last ends at
    // 190.
    const auto column = [&](const QString& caption, double w) {
        asTableHeading(heads.addLabel({x, 0, w, 9}, caption));
        const QRectF cell{x, 0, w, kLine};
        x += w;
        return cell;
    };
    // The diagnosis belongs to the sheet, not to a service, so it is read from MTLSQL and does not
    // follow the row's record.
    asTableCell(row.addExpression(column(QStringLiteral("5.Диагноз"), 22),
                                  [&mtl](const Record&) { return mtl.text("STAC_DIAG"); }));
    asTableCell(row.addField(column(QStringLiteral("6.Дата"), 20), QStringLiteral("DOKAZ")));
    asTableCell(
        row.addField(column(QStringLiteral("7.Наименование услуги"), 88), QStringLiteral("NAME")));
    asTableCell(row.addField(column(QStringLiteral("8.Код"), 26), QStringLiteral("USLUG")));
    asTableCell(row.addField(column(QStringLiteral("9.Кол-во"), 14), QStringLiteral("KOLVO")));
    asTableCell(row.addField(column(QStringLiteral("10.Стоимость"), 20), QStringLiteral("COST")))
        .decimals(2);

    Band& footer = report_.addPageFooter(12);
    // The label is 10 wider than the caption column, and the name starts where it ends, at 70. A
    // bottom frame alone turns the name's box into a signature line.
    footer.addLabel({0, 0, kCaption + 10, kLine},
                    QStringLiteral("ФИО лечащего врача (разборчиво):"));
    footer
        .addExpression({kCaption + 10, 0, 80, kLine},
                       [&card](const Record&) { return card.text("FIO"); })
        .frame(platform::print::Sides(platform::print::Side::Bottom), 0.1);
    footer.addLabel({0, 6, kCaption + 10, kLine}, QStringLiteral("Зав. отделением:"));
}

} // namespace reg
