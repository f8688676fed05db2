/*
 * Builds three pages over shared book tables: departments with their bed profiles, insurers, and
 * territories. Each constructor ties a model and a grid to its book, and each load button asks for
 * a file, calls the matching loader and then refreshes the book. The loaders write straight to the
 * database, so the grids show the new rows only after that refresh; a failed load skips it. The
 * search boxes move the book's current row, and on the departments page that row decides which bed
 * profiles are visible.
 */
#include "refbooks/institutions/PartyPages.h"

#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/institutions/PartyLoads.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/EditableColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/kit/RefusalMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
using platform::widgets::DataGrid;

// ------------------------------------------------------------- departments

TBranchPage::TBranchPage(platform::fb::Database& database, BookTable& branches, BookTable& profiles,
                         QWidget* parent)
    : QWidget(parent), database_(database), branches_(branches), profiles_(profiles) {
    setObjectName(QStringLiteral("TSBranch"));
    auto* layout = new QVBoxLayout(this);
    QList<GridColumn> columns{{"ID_TIP", "Код"},
                              {"BR_NAME", "Название отделения"},
                              {"BRSQUARE", "Площадь, кв. м."},
                              {"FONDCOST", "Стоимость, тыс. руб."}};
    QSet<QString> editable{"BRSQUARE", "FONDCOST"};
    const struct {
        const char* prefix;
        const char* staff;
        int count;
    } staff[] = {{"VR_", "Врачи", 5},
                 {"MS_", "Медсёстры", 5},
                 {"MP_", "Младший персонал", 3},
                 {"PP_", "Прочий персонал", 3}};
    // Field names are the prefix plus the category, from VR_1 to PP_3; the four groups give 5 + 5
    // + 3 + 3 = 16 columns, all editable. The titles use the same numbers, so VR_2 is headed
    // "Врачи, кат. 2".
    for (const auto& [prefix, caption, count] : staff) {
        for (int category = 1; category <= count; ++category) {
            const QString field = QString::fromLatin1(prefix) + QString::number(category);
            columns.append(
                {field,
                 QStringLiteral("%1, кат. %2").arg(QString::fromUtf8(caption)).arg(category)});
            editable.insert(field);
        }
    }
    // ID tells the model which BRANCH row to update, so the book's statement has to return it
    // although no column shows it.
    auto* branchModel =
        new EditableColumnsModel(branches, columns, database, QStringLiteral("BRANCH"),
                                 QStringLiteral("ID"), editable, this);
    showRefusals(branchModel);
    DBGridBranch = makeBookGrid(this, branchModel, QStringLiteral("DBGridBranch"));
    followBookRow(DBGridBranch, &branches);
    layout->addWidget(DBGridBranch, 2);
    // ID_PRF is shown but left out of the editable set: the load fills it from nastr.dbf, and only
    // the payment profile and the bed counts are entered here.
    auto* profileModel =
        new EditableColumnsModel(profiles,
                                 {{"ID_PRF", "Профиль не по ОМС"},
                                  {"ID_PROFILE", "Профиль по ОМС"},
                                  {"BED_ALL", "Коек всего"},
                                  {"BED_OMS", "Коек ОМС"}},
                                 database, QStringLiteral("BRANCHPR"), QStringLiteral("ID"),
                                 {"ID_PROFILE", "BED_ALL", "BED_OMS"}, this);
    showRefusals(profileModel);
    DBGridBranchPr = makeBookGrid(this, profileModel, QStringLiteral("DBGridBranchPr"));
    // The current department is looked up each time a row is tested, and with none current every
    // row is hidden. The ids are compared as numbers, so the two queries may return different
    // integer types.
    DBGridBranchPr->setRowFilter([this](int row) {
        const QVariant branch = branches_.value(QStringLiteral("ID"));
        return branch.isValid() &&
               profiles_.table().value(row, QStringLiteral("ID_BRANCH")).toLongLong() ==
                   branch.toLongLong();
    });
    // The filter's answer changes without the profile rows changing, so it has to run again on
    // each move in the departments; otherwise the lower grid would keep the previous department's
    // beds.
    connect(&branches, &core::SharedList::scrolled, DBGridBranchPr, &DataGrid::refilter);
    connect(profiles.dataSource(), &QAbstractItemModel::modelReset, DBGridBranchPr,
            &DataGrid::refilter);
    layout->addWidget(DBGridBranchPr, 1);
    auto* bottom = new QHBoxLayout;
    SBLoad = new QPushButton(QStringLiteral("Загрузить отделения"));
    SBLoad->setToolTip(QStringLiteral("Загрузить отделения выбранного ЛПУ"));
    bottom->addWidget(SBLoad);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(SBLoad, &QPushButton::clicked, this, &TBranchPage::SBLoadClick);
}

// Asks first, since the load deletes what the institution has, then loads for lpu_ with today's
// date. setInstitution() has to be called beforehand; until then lpu_ is 0.
void TBranchPage::SBLoadClick() {
    const ui::Message question{
        QStringLiteral(
            "Перед загрузкой отделений ЛПУ будут удалены все отделения данного ЛПУ. После "
            "загрузки отделений будет необходимо ввести заново некоторые данные (кол-во ставок, "
            "кол-во коек, стоимость фондов и т.д.). При существенном изменении структуры ЛПУ "
            "реестры за предыдущие периоды будут содержать не корректную информацию об "
            "отделениях. Загрузить отделения?"),
        QStringLiteral("Подтверждение"), ui::Icon::Warning, ui::Button::Yes | ui::Button::No};
    if (ui::showMessage(question, this) != ui::Button::Yes) {
        return;
    }
    // Either of the two files may be picked; only the folder counts, because loadBranches looks up
    // both names there itself.
    const QString file =
        ui::openFileName(QStringLiteral("Файлы настройки отделений"), QString(),
                         QStringLiteral("Файлы настройки отделений (otdel.dbf nastr.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    try {
        // Lives only inside the try block, so it is destroyed before the handler opens the error
        // dialog.
        const PageLoad running(this, nullptr);
        loadBranches(database_, QFileInfo(file).absolutePath(), lpu_, QDate::currentDate(),
                     running.progress());
    } catch (const LoadError& error) {
        ui::error(error.fullText(), QStringLiteral("Ошибка"), this);
        return;
    }
    branches_.refreshOrOpen(database_);
    profiles_.refreshOrOpen(database_);
    // The load deleted the old rows and took new keys, so the former current row cannot be relied
    // on. The first row is chosen instead, or -1 for an empty list, once both books are reloaded.
    branches_.setCurrentRow(branches_.rowCount() > 0 ? 0 : -1);
    QApplication::beep();
}

// ---------------------------------------------------------------- insurers

TCompanyPage::TCompanyPage(platform::fb::Database& database, BookTable& companies, QWidget* parent)
    : QWidget(parent), database_(database), companies_(companies) {
    setObjectName(QStringLiteral("TSComp"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Поиск по коду компании")));
    SEComp = new QLineEdit;
    SEComp->setObjectName(QStringLiteral("SEComp"));
    SEComp->setMaximumWidth(120);
    top->addWidget(SEComp);
    top->addStretch();
    layout->addLayout(top);
    auto* model = new FieldColumnsModel(companies,
                                        {{"COMP_CODE", "Код компании"},
                                         {"COMP_NAME", "Наименование компании"},
                                         {"TERR_CODE", "Код территории"},
                                         {"TN", "Территория"}},
                                        this);
    RxDBGrid3 = makeBookGrid(this, model, QStringLiteral("RxDBGrid3"));
    followBookRow(RxDBGrid3, &companies);
    layout->addWidget(RxDBGrid3, 1);
    auto* bottom = new QHBoxLayout;
    SBLoadComp = new QPushButton(QStringLiteral("Загрузить компании"));
    CBDelAllComp = new QCheckBox(QStringLiteral("Удалять все компании перед загрузкой"));
    CBOEMChar = new QCheckBox(QStringLiteral("OEM/CHAR"));
    CBOEMChar->setToolTip(QStringLiteral(
        "Установка данного переключателя зависит от имеющегося файла company.dbf, если строки "
        "хранятся в OEM формате, тогда необходимо установить этот переключатель.\nНа данный "
        "момент фонд поставляет файлы в формате CHAR, поэтому флажок по умолчанию снят."));
    PBLoadComp = new QProgressBar;
    PBLoadComp->setValue(0);
    bottom->addWidget(SBLoadComp);
    bottom->addWidget(CBDelAllComp);
    bottom->addWidget(CBOEMChar);
    bottom->addWidget(PBLoadComp, 1);
    layout->addLayout(bottom);
    connect(SBLoadComp, &QPushButton::clicked, this, &TCompanyPage::SBLoadCompClick);
    connect(SEComp, &QLineEdit::textChanged, this, &TCompanyPage::SECompChange);
    connect(RxDBGrid3, &DataGrid::titleClicked, this, &TCompanyPage::RxDBGrid3TitleBtnClick);
}

// Runs on each change of the text and compares whole values: typing 1, 12, 123 selects at each
// step a company with exactly that code, if there is one. Without a match the current row stays.
void TCompanyPage::SECompChange() {
    const QString typed = SEComp->text().trimmed();
    if (typed.isEmpty() || !companies_.isOpen()) {
        return;
    }
    const auto& table = companies_.table();
    // A code match wins over the sorted column. With the list sorted by TERR_CODE and 45 typed, a
    // company with code 45 is chosen first; if there is none, the first company of territory 45.
    if (companies_.locateIf([&](int row) {
            return table.text(row, QStringLiteral("COMP_CODE")).trimmed() == typed;
        })) {
        return;
    }
    // Not a code: the number may be what the list is sorted by.
    companies_.locateIf([&](int row) { return table.text(row, sortField_).trimmed() == typed; });
}

void TCompanyPage::RxDBGrid3TitleBtnClick(int column) {
    // Grid column numbers index this array, so its order has to follow the column list in the
    // constructor.
    static const char* const fields[] = {"COMP_CODE", "COMP_NAME", "TERR_CODE", "TN"};
    if (column < 0 || column > 2) {
        return; // the territory's name does not sort
    }
    sortField_ = QString::fromLatin1(fields[column]);
    // Replaces the sort clause in the book's own statement: for column 1, "order by c.ID" becomes
    // "order by c.COMP_NAME". The last lower-case " order by " is cut off with all that follows;
    // when there is none, lastIndexOf gives -1, left(-1) keeps the whole text and the clause is
    // simply appended. The statement must use c as the alias of the table that holds these fields.
    QString sql = companies_.sql();
    sql = sql.left(sql.lastIndexOf(QStringLiteral(" order by "))) + QStringLiteral(" order by c.") +
          sortField_;
    companies_.setSql(sql);
    companies_.refreshOrOpen(database_);
    RxDBGrid3->setSortIndicator(column, Qt::AscendingOrder);
}

void TCompanyPage::SBLoadCompClick() {
    if (CBDelAllComp->isChecked()) {
        ui::information(
            QStringLiteral("Удалять все страховые компании необходимо в крайне редких "
                           "случаях. В большенстве случаев достаточно простого обнавления"),
            QStringLiteral("Информация"), this);
    }
    const QString file =
        ui::openFileName(QStringLiteral("Файл компаний"), QStringLiteral("company.dbf"),
                         QStringLiteral("Файл компаний (company.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    const auto added = runFileLoad(PBLoadComp, this, [&](const LoadProgress& step) {
        return loadCompanies(database_, file, CBDelAllComp->isChecked(), CBOEMChar->isChecked(),
                             step);
    });
    // Tests whether there is a result, not its size: a load that found 0 new companies still goes
    // on to refresh and report.
    if (!added) {
        return;
    }
    companies_.refreshOrOpen(database_);
    ui::information(QString::fromUtf8(partytext::companyDone) + QString::number(*added),
                    QStringLiteral("Информация"), this);
    PBLoadComp->setValue(0);
}

// ------------------------------------------------------------- territories

TTerritoryPage::TTerritoryPage(platform::fb::Database& database, BookTable& territories,
                               QWidget* parent)
    : QWidget(parent), database_(database), territories_(territories) {
    setObjectName(QStringLiteral("TSTerr"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Поиск по коду территории")));
    RSETERRSearch = new QLineEdit;
    RSETERRSearch->setObjectName(QStringLiteral("RSETERRSearch"));
    RSETERRSearch->setMaximumWidth(120);
    top->addWidget(RSETERRSearch);
    top->addStretch();
    layout->addLayout(top);
    // TERR_CODE is the key by which an edited row is found again, so it is shown but only the name
    // can be changed.
    auto* model = new EditableColumnsModel(
        territories, {{"TERR_CODE", "Код территории"}, {"TERR_NAME", "Ниаменование территории"}},
        database, QStringLiteral("TERR"), QStringLiteral("TERR_CODE"), {"TERR_NAME"}, this);
    showRefusals(model);
    DBGridTerr = makeBookGrid(this, model, QStringLiteral("DBGridTerr"));
    followBookRow(DBGridTerr, &territories);
    layout->addWidget(DBGridTerr, 1);
    auto* bottom = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("Обновить справочник"));
    bottom->addWidget(BitBtn3);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(BitBtn3, &QPushButton::clicked, this, &TTerritoryPage::BitBtn3Click);
    connect(RSETERRSearch, &QLineEdit::textChanged, this, &TTerritoryPage::RSETERRSearchChange);
}

void TTerritoryPage::RSETERRSearchChange() {
    const QString typed = RSETERRSearch->text().trimmed();
    if (typed.isEmpty() || !territories_.isOpen()) {
        return;
    }
    // An exact match on the trimmed text, so 45 does not stop at 450. Unlike the company search,
    // there is no second column to try.
    territories_.locateIf([this, &typed](int row) {
        return territories_.table().text(row, QStringLiteral("TERR_CODE")).trimmed() == typed;
    });
}

void TTerritoryPage::BitBtn3Click() {
    const QString file =
        ui::openFileName(QStringLiteral("Файл территорий"), QStringLiteral("terr.dbf"),
                         QStringLiteral("Файл территорий (terr.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    // Declared outside the try block because the closing message needs it; a failed load returns
    // before that.
    int added = 0;
    try {
        const PageLoad running(this, nullptr);
        added = loadTerritories(database_, file, running.progress());
    } catch (const LoadError& error) {
        ui::error(error.fullText(), QStringLiteral("Ошибка"), this);
        return;
    }
    territories_.refreshOrOpen(database_);
    // terrDone carries a printf-style %d that is replaced as plain text: with 3 added, the message
    // ends in "территорий: 3".
    ui::information(QString::fromUtf8(partytext::terrDone)
                        .replace(QStringLiteral("%d"), QString::number(added)),
                    QStringLiteral("Информация"), this);
}

} // namespace refbooks
