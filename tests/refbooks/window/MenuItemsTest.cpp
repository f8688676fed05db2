// Every reference-book item of the main window's menu opens its book.
#include "core/main/MainMenusU.h"
#include "refbooks/window/InstallRefBooks.h"
#include "refbooks/window/RefBooksU.h"
#include "support/MainWindowStart.h"

#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using MenuItemsTest = testsupport::MainWindowTest;

// Takes the item list from the menu's own table, so a book item added there is tested without a
// change here. Entries with other commands are passed over.
TEST_F(MenuItemsTest, EveryBookItemIsConnected) {
    refbooks::InstallRefBooks(*mainForm);
    for (const core::MainMenuItem& entry : core::MainMenuItems()) {
        if (entry.command != core::MenuCommand::RefBook &&
            entry.command != core::MenuCommand::DatedRefBook) {
            continue;
        }
        QAction* action = mainForm->menuItem(QString::fromLatin1(entry.name));
        // Must stop the test on a missing item, since the next line dereferences the action.
        ASSERT_NE(action, nullptr) << entry.name;
        EXPECT_TRUE(action->isEnabled()) << entry.name << " stays greyed";
    }
}

TEST_F(MenuItemsTest, ItemsOpenTheirPage) {
    refbooks::TRefBooksForm* books = refbooks::InstallRefBooks(*mainForm);
    const struct {
        const char* item;
        const char* page;
    } cases[] = {
        {"N27", "Реквизиты"},
        {"N39", "Реквизиты ГУЗО"},
        {"N42", "Реквизиты"},
        {"N18", "Все справочники"},
        {"N68", "Реестр ветеранов ВОВ"},
        {"btn_drugs", "Лек. препараты"},
        {"N10", "Плановые показатели (по профилям) ОМС"},
    };
    for (const auto& c : cases) {
        // Cleared for each case: an item that opens no dialog leaves it empty and fails, where a
        // leftover title could pass, as N27 and N42 expect the same page.
        QString shown;
        // Must be in place before trigger() opens the dialog. It reads the title of the current
        // tab while the window is up, then answers Rejected so that trigger() returns and the loop
        // goes on.
        platform::ui::ScopedModalHandler modal([&shown, books](QDialog&) {
            shown = books->PCRefBooks->tabText(books->PCRefBooks->currentIndex());
            return int(QDialog::Rejected);
        });
        mainForm->menuItem(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(shown, QString::fromUtf8(c.page)) << c.item;
    }
}

} // namespace
