#pragma once

// Fltr: the register's filter (selection) form.

#include "register/filter/ClientFilter.h"
#include "register/kit/FilterSelection.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace core {
class SharedLists;
}

namespace reg {

// The register's selection dialog: one page per column that can be narrowed.
class TfltrForm : public QDialog {
public:
    enum class Outcome { Set, Reset, Cancel }; // "&Установить", "&Сбросить", "&Отмена"
    explicit TfltrForm(core::SharedLists& zrDBase, QWidget* parent = nullptr);
    ~TfltrForm() override;

    // Shows the page of the field (no page for a field without one), modally.
    // On Set it writes that page's part of `selection` (and the average-stay
    // fragment), on Reset it clears that part; on Cancel `selection` is left.
    Outcome EnterFilter(const QString& field, FilterSelection& selection);

    // After Set: the client filter the field's page asks for, or nullopt when the field's
    // selection is an SQL one (or it has none). incomplete = the page's input was not
    // complete: the filter stays cleared and nothing is reloaded.
    struct ClientChoice {
        QString filterName; // "fltKD", "fltFAMILY", ..., "fltDR" or "fltAC"
        QList<QList<FilterTerm>> lines;
        bool incomplete = false;
        int insurerCode = 0; // COMP_NAME page: the chosen insurer's code, else 0
    };
    std::optional<ClientChoice> ClientFilterFor(const QString& field) const;

    // Set by the standard-of-care (МЭС) rules on Set: whether reloads mark the listed
    // cases, and the mark (10 or 30).
    bool MarkSample() const;
    int SampleMark() const;

    // The menu "Доп.фильтры": its four pages.
    enum class MenuPage {
        WeekDay /*N15*/,
        OverStandard /*N18*/,
        StandardVsProfile /*N19*/,
        DischargeDate /*N20*/
    };
    Outcome EnterMenuPage(MenuPage page);
    QString WeekDayMacro() const; // m_WEEKDAY text after Set on WeekDay
    QString SvMesMacro() const;   // m_SVMES text after Set on OverStandard
    QDate DischargeDate() const;  // invalid when the DischargeDate page has no date

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Ui;
    // One builder per page of the dialog, in page order.
    void buildInterruptPage(QWidget* p);
    void buildIntensivePage(QWidget* p);
    void buildKuraciaPage(QWidget* p);
    void buildKdPage(QWidget* p);
    void buildResultPage(QWidget* p);
    void buildIshodPage(QWidget* p);
    void buildPolPage(QWidget* p);
    void buildMesPage(QWidget* p);
    void buildMkbPage(QWidget* p);
    void buildMtlPage(QWidget* p);
    void buildCostPage(QWidget* p);
    void buildFioPage(QWidget* p);
    void buildSeriaPage(QWidget* p);
    void buildNumberPage(QWidget* p);
    void buildNomibPage(QWidget* p);
    void buildDrPage(QWidget* p);
    void buildProfPage(QWidget* p);
    void buildRaionPage(QWidget* p);
    void buildMesStacPage(QWidget* p);
    void buildPensionPage(QWidget* p);
    void buildExtrenPage(QWidget* p);
    void buildCompPage(QWidget* p);
    void buildKdfPage(QWidget* p);
    void buildOperPage(QWidget* p);
    void buildWeekDayPage(QWidget* p);
    void buildExpertPage(QWidget* p);
    void buildEkmpPage(QWidget* p);
    void buildSvMesPage(QWidget* p);
    void buildMesProfilePage(QWidget* p);
    void buildOutDatePage(QWidget* p);
    void buildModernPage(QWidget* p);
    void ShowPage(int page);
    void MesRuleChosen(int rule);
    void WriteSelection(int page, FilterSelection& selection);
    void ClearSelection(int page, FilterSelection& selection);
    std::optional<ClientChoice> ChoiceOf(int page, const FilterSelection& selection) const;

    std::unique_ptr<Ui> ui_;
    core::SharedLists& zrDBase_;
};

// The texts of the menu's two look-ups (get_m_id_ill with :repn; get_stac_id with :repn, :out_stac)
// and the m_ID_ILL macro from their ID_ILL values (" and STACION.ID_ILL in (1,2) ", the list
// "(0)" when none; lists over the engine's limit are split into or-ed lists).
namespace fltrsql {
extern const char* const get_m_id_ill;
extern const char* const get_stac_id;
} // namespace fltrsql
QString IdIllMacro(const QList<int>& idIlls);

} // namespace reg
