#include "workbooks/district/AdrsRegZ2.h"

#include "workbooks/deaths/ReportFormKit.h"

#include "core/data/CommonU.h"
#include "core/data/ZrDBaseU.h"
#include "core/main/AppErrorHandler.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QVBoxLayout>

namespace workbooks {

namespace {

class RayonTitles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
            sourceModel()->headerData(section, orientation, role).toString().toUpper() ==
                QStringLiteral("NAME")) {
            return QStringLiteral("Район");
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

TfAdrRegZ2::TfAdrRegZ2(core::TZrDBase& zrDBase, QWidget* parent) : QDialog(parent), zr_(zrDBase) {
    using platform::widgets::named;
    setObjectName(QStringLiteral("fAdrRegZ2"));
    setWindowTitle(QStringLiteral("Анализ выполнения МЗ по ОМС"));
    auto* top = new QHBoxLayout(this);
    DBGridLPU1 = named(new platform::widgets::DataGrid(this), "DBGridLPU1");
    DBGridLPU1->setToolTip(QStringLiteral("Список доступных для выбора ЛПУ"));
    auto* titles = new RayonTitles(this);
    titles->setSourceModel(zr_.RAYON->dataSource());
    DBGridLPU1->setModel(titles);
    for (int c = 0; c < titles->columnCount(); ++c) {
        DBGridLPU1->setColumnHidden(
            c, zr_.RAYON->dataSource()
                       ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                       .toString()
                       .compare(QStringLiteral("NAME"), Qt::CaseInsensitive) != 0);
    }
    connect(DBGridLPU1, &platform::widgets::DataGrid::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            zr_.RAYON->setCurrentRow(row);
        }
    });
    top->addWidget(DBGridLPU1, 1);

    auto* right = new QVBoxLayout;
    auto* period = named(new QGroupBox(QStringLiteral("За период"), this), "GroupBox1");
    auto* months = new QGridLayout(period);
    DBLCBFrom = named(new QComboBox(period), "DBLCBFrom");
    DBLCBTo = named(new QComboBox(period), "DBLCBTo");
    FillMonthCombo(DBLCBFrom, zr_);
    FillMonthCombo(DBLCBTo, zr_);
    months->addWidget(platform::widgets::label(period, "Label1", QStringLiteral("с")), 0, 0);
    months->addWidget(DBLCBFrom, 0, 1);
    months->addWidget(platform::widgets::label(period, "Label2", QStringLiteral("по")), 1, 0);
    months->addWidget(DBLCBTo, 1, 1);
    right->addWidget(period);
    AllLPU = platform::widgets::checkBox(this, "AllLPU", QStringLiteral("все районы"));
    right->addWidget(AllLPU);
    right->addStretch(1);
    BitBtn2 = platform::widgets::pushButton(this, "BitBtn2", QStringLiteral("Сформировать"));
    BitBtn1 = platform::widgets::pushButton(this, "BitBtn1", QStringLiteral("&Выход"));
    right->addWidget(BitBtn2);
    right->addWidget(BitBtn1);
    top->addLayout(right);
    connect(BitBtn2, &QPushButton::clicked, this, &TfAdrRegZ2::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfAdrRegZ2::reject);
    resize(560, 420);
}

DistrictPlanOptions TfAdrRegZ2::Options() const {
    DistrictPlanOptions o;
    o.fromMonth = ChosenMonth(DBLCBFrom);
    o.toMonth = ChosenMonth(DBLCBTo);
    o.fromTitle = DBLCBFrom->currentText();
    o.toTitle = DBLCBTo->currentText();
    o.workYear = core::WorkYear;
    o.payMode = core::PayMode;
    o.allDistricts = AllLPU->isChecked();
    o.rayonId = zr_.RAYON->value(QStringLiteral("ID")).toInt();
    o.excelPath = core::ExcelPath;
    o.now = QDateTime::currentDateTime();
    return o;
}

QList<DistrictEntry> TfAdrRegZ2::DistrictList() const {
    return DistrictListFrom(zr_.IniFile, zr_.RAYON->table(), DistrictHospitals(zr_));
}

void TfAdrRegZ2::BitBtn2Click() {
    namespace ui = platform::ui;
    const DistrictPlanOptions options = Options();
    if (const auto problem = PeriodProblem(options.fromMonth, options.toMonth)) {
        ShowText(*problem, this);
        return;
    }
    const QList<DistrictEntry> districts = DistrictsOfRun(DistrictList(), options);
    if (districts.isEmpty()) {
        ShowText(QStringLiteral("Для выбранного района нет настройки. Выберите другой "
                                "район или отметьте \"все районы\"."),
                 this);
        return;
    }
    BitBtn2->setEnabled(false);
    try {
        std::unique_ptr<platform::sheet::Workbook> book =
            OpenReportTemplate(options.excelPath, QStringLiteral("t27.xlt"));
        FillDistrictPlan(zr_, *book, districts, options);
        book->show();
    } catch (const ReportTemplateMissing& missing) {
        ShowText(missing.text(), this);
    } catch (const std::exception& error) {
        core::HandleAppError(error, this);
    }
    BitBtn2->setEnabled(true);
}

} // namespace workbooks
