/*
 * Form that takes a period and a district, or all districts, and produces the plan workbook from
 * the template t27.xlt. The grid row the user picks is passed on to the shared RAYON table, and
 * Options reads the district from there. A click on the button checks the period, narrows the
 * configured districts to those of the run, and only then opens, fills and shows the workbook.
 */
#include "workbooks/district/AdrsRegZ2.h"

#include "workbooks/kit/ReportFormKit.h"

#include "core/data/ReportQueries.h"
#include "core/data/RunState.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "workbooks/kit/ListGrid.h"
#include "workbooks/kit/PeriodForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace workbooks {

TfAdrRegZ2::TfAdrRegZ2(core::ReportQueries& zrDBase, QWidget* parent)
    : PeriodListForm(zrDBase, parent) {
    setObjectName(QStringLiteral("fAdrRegZ2"));
    setWindowTitle(QStringLiteral("Анализ выполнения МЗ по ОМС"));
    QVBoxLayout* choices = buildFrame(new QHBoxLayout(this), "Label1", "Label2");
    ShowListColumns(DBGridLPU1, *zr_.RAYON(), {{QStringLiteral("NAME"), QStringLiteral("Район")}},
                    this);
    // Options takes the district from RAYON's current row, so the table must follow the grid. A
    // negative row means no selection and leaves the table where it was.
    connect(DBGridLPU1, &platform::widgets::DataGrid::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            zr_.RAYON()->setCurrentRow(row);
        }
    });
    AllLPU = platform::widgets::checkBox(this, "AllLPU", QStringLiteral("все районы"));
    choices->addWidget(AllLPU);
    connect(BitBtn2, &QPushButton::clicked, this, &TfAdrRegZ2::BitBtn2Click);
    resize(560, 420);
}

DistrictPlanOptions TfAdrRegZ2::Options() const {
    DistrictPlanOptions o;
    readPeriod(o);
    o.payMode = core::runState().payMode();
    o.allDistricts = AllLPU->isChecked();
    o.rayonId = zr_.RAYON()->value(QStringLiteral("ID")).toInt();
    o.excelPath = core::runState().excelPath();
    return o;
}

// A hospital named in the settings wins over the one DistrictHospitals finds in the database.
QList<DistrictEntry> TfAdrRegZ2::DistrictList() const {
    return DistrictListFrom(zr_.IniFile(), zr_.RAYON()->table(), DistrictHospitals(zr_));
}

void TfAdrRegZ2::BitBtn2Click() {
    namespace ui = platform::ui;
    const DistrictPlanOptions options = Options();
    if (const auto problem = PeriodProblem(options.fromMonth, options.toMonth)) {
        ShowText(*problem, this);
        return;
    }
    // This can be empty when the chosen district has no entry in the settings, so it is tested
    // before the template is opened.
    const QList<DistrictEntry> districts = DistrictsOfRun(DistrictList(), options);
    if (districts.isEmpty()) {
        ShowText(QStringLiteral("Для выбранного района нет настройки. Выберите другой "
                                "район или отметьте \"все районы\"."),
                 this);
        return;
    }
    // Disabled against a second click during the run. The catch lets a reported failure reach the
    // line that enables it again.
    BitBtn2->setEnabled(false);
    try {
        std::unique_ptr<platform::sheet::Workbook> book =
            OpenReportTemplate(options.excelPath, QStringLiteral("t27.xlt"));
        FillDistrictPlan(zr_, *book, districts, options);
        book->show();
    } catch (const std::exception& error) {
        ReportFormFailure(error, this);
    }
    BitBtn2->setEnabled(true);
}

} // namespace workbooks
