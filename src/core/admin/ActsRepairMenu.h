#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The hidden acts-repair submenu of the main window: the administrator's
// commands over the sanctions in the acts database, each asked for and told
// here while the repairs themselves run in ActsRepair.
namespace core {

class TZrDBase;

// The names of the menu items served here.
QStringList ActsRepairItems();

// Runs the command of the menu item, for the database administrator only
// (others are told and nothing runs), and tells the user how it ended;
// false when the name is not one of ActsRepairItems().
bool ActsRepairClick(TZrDBase& zr, const QString& itemName, QWidget* parent = nullptr);

} // namespace core
