#include "analysis/window/AnalysisInstall.h"
#include "core/data/ZrDBaseU.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/WindowPlacement.h"
#include "refbooks/window/InstallRefBooks.h"
#include "refbooks/window/RefBooksU.h"
#include "register/books/InvoiceRegisterMenu.h"
#include "register/books/Umid_KD.h"
#include "register/breakdowns/Breakdowns.h"
#include "register/history/FormHistoryU.h"
#include "register/reestr/FormReestrU.h"
#include "register/sanctions/SanktTestFixture.h"
#include "register/search/FormMove2U.h"
#include "register/search/uFindPeople.h"
#include "support/MainWindowStart.h"
#include "workbooks/form/WorkbooksInstall.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// This program runs on a laptop's screen of 1366×768 (screen.json beside it),
// and once more on an X screen of that size under a window manager
// (with-window-manager beside it), where the frames are real.
namespace {

void settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::processEvents();
    }
}

bool isViewport(const QWidget& widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area != nullptr && area->viewport() == &widget;
}

// A control is within reach when it lies inside each widget around it up to
// its window, or inside a scroll area that brings it into view.
bool withinReach(const QWidget& control, const QWidget& window) {
    QRect rect = control.rect();
    for (const QWidget* child = &control; child != &window; child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        rect.translate(child->pos());
        if (isViewport(*parent)) {
            rect = parent->rect();
        } else if (!parent->rect().contains(rect)) {
            return false;
        }
    }
    return true;
}

std::string text(const QRect& r) {
    return QString("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

std::string nameOf(const QWidget& widget) {
    const QString title = widget.isWindow() ? widget.windowTitle() : QString();
    return (widget.objectName() + " " + title).toStdString();
}

// Whether a choice box shows its current entry whole (an edited box scrolls
// its own text, so only fixed lists count).
bool showsEntryWhole(const QComboBox& box) {
    if (box.isEditable() || box.currentText().isEmpty()) {
        return true;
    }
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, &box);
    return box.fontMetrics().horizontalAdvance(box.currentText()) <= field.width();
}

// Where the window manager has put the window's frame. Its native window
// knows; the widget learns of a new frame only when it is next moved.
QRect frameOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameGeometry() : window.frameGeometry();
}

// A window manager frames a window and settles its place after the window
// shows, in its own time: the window is checked once it is on the screen in
// its frame and no move or resize has come for a moment. False when it
// is not framed in time.
bool awaitFrame(QWidget& window) {
    settle();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    const bool framed = QTest::qWaitFor(
        [&] {
            const QWindow* handle = window.windowHandle();
            return handle != nullptr && handle->isExposed() &&
                   handle->frameGeometry() != handle->geometry();
        },
        5000);
    QRect last;
    QElapsedTimer quiet;
    (void)QTest::qWaitFor(
        [&] {
            if (frameOf(window) != last) {
                last = frameOf(window);
                quiet.start();
            }
            return quiet.elapsed() >= 100;
        },
        1000);
    return framed;
}

// The window's frame centred on the frame of the window it opens over (or
// on the area), as far as the area lets it.
QPoint centredOver(const QRect& frame, const QRect& around, const QRect& area) {
    QRect centred(QPoint(), frame.size());
    centred.moveCenter(around.center());
    centred.moveLeft(std::clamp(centred.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - centred.width())));
    centred.moveTop(std::clamp(centred.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - centred.height())));
    return centred.topLeft();
}

// Whether the window's frame is centred on the window it was opened from
// (its parent's window; for a window without a parent, one of the windows
// shown) or on the area.
bool isCentred(const QWidget& window, const QRect& area) {
    const QRect frame = frameOf(window);
    const auto centredOn = [&](const QRect& around) {
        return (frame.topLeft() - centredOver(frame, around, area)).manhattanLength() <= 2;
    };
    if (centredOn(area)) {
        return true;
    }
    if (const QWidget* parent = window.parentWidget()) {
        return centredOn(frameOf(*parent->window()));
    }
    const QWidgetList shown = QApplication::topLevelWidgets();
    return std::any_of(shown.cbegin(), shown.cend(), [&](const QWidget* other) {
        return other != &window && other->isVisible() && centredOn(frameOf(*other));
    });
}

// The reference books open at a quarter of the screen from its top-left
// corner, further left for the wide books.
bool hasItsOwnPlace(const QWidget& window) {
    return window.objectName() == QLatin1String("RefBooksForm");
}

// The window whole on the screen, its visible buttons whole in it; saved for
// a look when TRELLANT_SCREENSHOT_DIR names a folder.
void expectFits(QWidget& window, const std::string& row) {
    EXPECT_TRUE(awaitFrame(window)) << row << ": " << nameOf(window) << " was not framed";
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(frameOf(window)))
        << row << ": " << nameOf(window) << " at " << text(frameOf(window)) << " in " << text(area);
    if (!hasItsOwnPlace(window)) {
        EXPECT_TRUE(isCentred(window, area)) << row << ": " << nameOf(window) << " at "
                                             << text(frameOf(window)) << " is not centred";
    }
    // Offscreen frames are thin; a window manager's title bar and borders
    // take up to 48 pixels more, which the window must leave free to open
    // with its title bar on the screen.
    EXPECT_LE(window.geometry().height() + 48, area.height())
        << row << ": " << nameOf(window) << " leaves no room for a title bar, "
        << text(window.geometry());
    // The title bar holds the title, in bold, beside the icon and three
    // buttons.
    QFont titleFont = window.font();
    titleFont.setBold(true);
    const int titleBar = QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + 90;
    EXPECT_GE(window.width(), std::min(titleBar, area.width() - 16))
        << row << ": " << nameOf(window) << " cuts its title";
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->window() == &window) {
            EXPECT_TRUE(withinReach(*button, window))
                << row << ": " << nameOf(window) << " cuts " << nameOf(*button) << " "
                << button->text().toStdString();
        }
    }
    for (const QComboBox* box : window.findChildren<QComboBox*>()) {
        if (box->isVisible() && box->window() == &window) {
            EXPECT_TRUE(showsEntryWhole(*box))
                << row << ": " << nameOf(window) << " cuts the entry of " << nameOf(*box) << " "
                << box->currentText().toStdString();
        }
    }
    const QString folder = qEnvironmentVariable("TRELLANT_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        // Under a window manager the whole screen, with the frames it drew.
        const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb")
                                 ? window.screen()->grabWindow(0)
                                 : window.grab();
        shot.save(QDir(folder).filePath(QString::fromStdString(row) + "-" + window.objectName() +
                                        ".png"));
    }
}

// How a window is reached: a menu item or a button of the main window, then
// the buttons or menu items (by object name) pressed in the window it opened,
// each opening a window of its own, and those pressed in that one.
struct Opening {
    const char* opener;
    std::vector<const char*> within;
    std::vector<const char*> deeper = {};
};

class WindowsOnScreen : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        static const bool keeping = [] {
            platform::widgets::keepWindowsOnScreen(*qApp);
            return true;
        }();
        (void)keeping;
        MainWindowTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        responder.setFallbackAnswer(platform::ui::Button::No);
        core::TMainForm& main = *mainForm;
        reg::TFormReestr* reestr = reg::InstallReestr(main);
        reg::InstallBreakdowns(main, reg::InstallHistory(main, *reestr));
        reg::InstallInvoiceRegister(main);
        reg::InstallMidKd(main);
        reg::InstallMove2(main);
        reg::InstallFindPeople(main);
        refbooks::TRefBooksForm* books = refbooks::InstallRefBooks(main);
        analysis::InstallAnalysisWindow(main);
        workbooks::InstallWorkbooks(main, [](int, int) {});
        workbooks::InstallReportForms(main, {});
        if (auto openAnDiag = workbooks::InstallDiagInputOks(main)) {
            books->setDiagAnalysis(std::move(openAnDiag));
        }
    }

    // Opens the row's windows; returns how many were checked.
    int openAndCheck(const Opening& row) {
        const std::string name = row.opener;
        int checked = 0;
        int depth = 0;
        platform::ui::ScopedModalHandler modal([&](QDialog& dialog) {
            ++depth;
            expectFits(dialog, name);
            ++checked;
            if (depth == 1) {
                for (const char* inner : row.within) {
                    press(dialog, inner);
                }
            } else if (depth == 2) {
                for (const char* inner : row.deeper) {
                    press(dialog, inner);
                }
            }
            --depth;
            return int(QDialog::Rejected);
        });
        press(*mainForm, row.opener);
        // Windows that are not modal stay open after their opener returns.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != mainForm.get() && window->isVisible() &&
                (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog)) {
                expectFits(*window, name);
                ++checked;
                window->hide();
            }
        }
        return checked;
    }

    static void press(QWidget& window, const char* name) {
        auto* main = qobject_cast<core::TMainForm*>(&window);
        if (QAction* item = main ? main->menuItem(name) : nullptr) {
            item->trigger();
        } else if (auto* button = window.findChild<QAbstractButton*>(name)) {
            button->click();
        } else if (auto* action = window.findChild<QAction*>(name)) {
            action->trigger();
        } else {
            ADD_FAILURE() << "nothing named " << name << " in " << nameOf(window);
        }
        settle();
    }
};

TEST_F(WindowsOnScreen, TheScreenIsALaptops) {
    EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1366, 768));
    expectFits(*mainForm, "main");
}

TEST_F(WindowsOnScreen, EveryWindowOpensWholeWithItsButtons) {
    const Opening rows[] = {
        // The main window's own windows and the register's.
        {"SpeedButtonReestr", {"FiltrBtn", "N14", "N32", "BitBtnStat"}},
        // The patient's sheets, from the statistical card.
        {"SpeedButtonReestr", {"BitBtnStat"}, {"ButtonMTL"}},
        {"SBHistory", {}},
        {"SpeedButton1", {}},
        {"SpeedButton2", {}},
        {"N105", {}},
        {"N106", {}},
        {"N67", {}},
        {"N63", {}},
        {"N65", {}},
        {"N99", {}},
        {"N29", {}},
        {"N120", {}},
        // Reference books, each page.
        {"N1", {}},
        {"N36", {}},
        {"N2", {}},
        {"N3", {}},
        {"N33", {}},
        {"N4", {}},
        {"N5", {}},
        {"N6", {}},
        {"N7", {}},
        {"N8", {}},
        {"N9", {}},
        {"N10", {}},
        {"N100", {}},
        {"N11", {}},
        {"N14", {}},
        {"N17", {}},
        {"N18", {}},
        {"N25", {}},
        {"N27", {}},
        {"N45", {}},
        {"N68", {}},
        {"N102", {}},
        {"btn_drugs", {}},
        {"N89", {}},
        {"N93", {}},
        // The analysis window, each page.
        {"N110", {}},
        {"N113", {}},
        {"N23", {}},
        {"N3451", {}},
        {"N61", {}},
        {"N71", {}},
        {"N891", {}},
        {"N70", {}},
        {"N151", {}},
        {"N111", {}},
        {"N24", {}},
        {"N32", {}},
        {"N35", {}},
        {"N112", {}},
        {"N26", {}},
        {"N31", {}},
        {"N41", {}},
        {"N51", {}},
        {"N62", {}},
        // Workbooks and report forms.
        {"N50", {}},
        {"N54", {}},
        {"N101", {}},
        {"N01", {}},
        {"N141", {}},
        {"N161", {}},
        {"N171", {}},
        {"N74", {}},
        {"N80", {}},
        {"N91", {}},
        {"N1461", {}},
        {"econ19faco", {}},
        {"N94", {}},
        {"N97", {}},
        {"N103", {}},
        {"N121", {}},
        {"N20171", {}},
        {"N98", {}},
        {"N122", {}},
        {"N124", {}},
        {"N128", {}},
        {"N37", {}},
        {"N81", {}},
        {"N38", {}},
        {"N921", {}},
        {"N52", {}},
        {"N30", {}},
        {"N59", {}},
        {"econOKS_ONMK", {}},
    };
    for (const Opening& row : rows) {
        EXPECT_GE(openAndCheck(row), 1 + int(row.within.size() + row.deeper.size())) << row.opener;
    }
}

// Openings whose frame came out above the screen: the analysis window at
// its first opening after the start, the frequency analysis at its second.
TEST_F(WindowsOnScreen, FirstAndLaterOpeningsAlike) {
    for (const char* opener : {"N23", "N29", "N29"}) {
        EXPECT_GE(openAndCheck({opener, {}}), 1) << opener;
    }
}

// A form with an institution list walks the shared list for its own choice
// (ЭКОН 19 starts on institution 27 by itself); the main window's institution
// is the user's all the same, in its grid and in what its buttons open.
TEST_F(WindowsOnScreen, AFormsInstitutionNeverBecomesTheMainWindows) {
    core::SharedList& lpus = *mainForm->ZrDBase->LPUSQL();
    ASSERT_GE(lpus.rowCount(), 3);
    // The user's institution: not the first row, not the last, not 27.
    int chosen = 1;
    while (lpus.table().value(chosen, QStringLiteral("ID")).toInt() == 27) {
        ++chosen;
    }
    mainForm->DBGridLPU->selectRow(chosen);
    settle();
    ASSERT_EQ(lpus.currentRow(), chosen);
    const QVariant chosenId = lpus.value(QStringLiteral("ID"));
    const int lastRow = lpus.rowCount() - 1;

    // Each form's institution grid, and the menu item (and the button in the
    // window it opens) that reaches it.
    const Opening rows[] = {
        {"econ19faco", {}}, {"N171", {}}, {"N211", {}},         {"N50", {}},
        {"N37", {}},        {"N38", {}},  {"N45", {"BitBtn2"}}, {"N110", {}},
    };
    int walked = 0;
    const auto walk = [&](QDialog& form) {
        for (const char* name : {"RxDBGrid1", "DBGridLPU1"}) {
            if (auto* grid = form.findChild<platform::widgets::DataGrid*>(name)) {
                grid->setCurrentSourceRow(lastRow);
                ++walked;
            }
        }
        if (auto* grid = form.findChild<QTableView*>("DBGridLPUA")) {
            grid->selectRow(lastRow);
            ++walked;
        }
    };
    for (const Opening& row : rows) {
        SCOPED_TRACE(row.opener);
        walked = 0;
        QAction* item = mainForm->menuItem(row.opener);
        ASSERT_TRUE(item != nullptr && item->isEnabled());
        int depth = 0;
        platform::ui::ScopedModalHandler modal([&](QDialog& dialog) {
            ++depth;
            // The form is the last window of the row.
            if (depth == 1 + int(row.within.size())) {
                walk(dialog);
            } else {
                for (const char* inner : row.within) {
                    press(dialog, inner);
                }
            }
            --depth;
            return int(QDialog::Rejected);
        });
        press(*mainForm, row.opener);
        EXPECT_EQ(walked, 1);
        EXPECT_EQ(lpus.value(QStringLiteral("ID")).toInt(), chosenId.toInt());
        EXPECT_EQ(mainForm->DBGridLPU->currentIndex().row(), lpus.currentRow());
    }
}

// Long entries beside long details: the details wrap, the entries stay whole.
class SanctionsListOnScreen : public sankttest::SanktDatabases {};

TEST_F(SanctionsListOnScreen, ShowsItsEntriesWhole) {
    year.run("update PROTKAZ set KOMMENT = 'Несоответствие данных о медицинской помощи в "
             "реестре счетов условиям договора на оказание и оплату медицинской помощи' "
             "where KOD = 12;");
    actsRow(1, 101, 1, 4387.02, "null", 1);
    actsRow(2, 101, 3, 12345.67, "7", 2);
    reg::TSanktForm form(*zr);
    zr->OpenSanctionLists();
    setCase(form, caseOf(101, 20000));
    form.LoadSanctions();
    form.ListBox1->setCurrentRow(1);
    form.show();
    settle();
    const QListWidget& list = *form.ListBox1;
    ASSERT_EQ(list.count(), 2);
    for (int row = 0; row < list.count(); ++row) {
        EXPECT_GE(list.viewport()->width(),
                  list.fontMetrics().horizontalAdvance(list.item(row)->text()))
            << list.item(row)->text().toStdString();
    }
    expectFits(form, "sanctions");
    form.hide();
}

} // namespace
