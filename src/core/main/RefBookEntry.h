#pragma once

#include <QDate>
#include <QString>

#include <functional>

// The reference-book window belongs to a part of the program that stands on
// this one; it installs itself here, and every window that jumps to a book
// (the main window's menu, the register's sheet cells) goes through here.
namespace core {

using RefBookEntry =
    std::function<void(int code, const QString& text, int number, const QDate& date)>;

// An empty entry uninstalls.
void SetRefBookEntry(RefBookEntry entry);
bool HasRefBookEntry();
// Shows reference book `code` (see the book codes of the reference-book
// window); does nothing while none is installed.
void Enter2RefBook(int code, const QString& text = {}, int number = 0, const QDate& date = {});

} // namespace core
