#pragma once

#include <QByteArray>
#include <QString>

// Single-byte Cyrillic code pages. Qt 6 converts only the UTF encodings and
// Latin-1 without ICU, and the fund's databases (WIN1251) and dBase files
// and settings values (OEM, CP866) need exact round trips, so the tables are ours.
namespace platform::text {

enum class CodePage {
    Win1251, // the Windows code page: databases, most dBase exchange files
    Cp866,   // the OEM code page: insured-persons register, some settings values
};

QString decode(CodePage page, const char* data, qsizetype size);
QString decode(CodePage page, const QByteArray& bytes);

// Characters the code page cannot hold become '?'.
QByteArray encode(CodePage page, const QString& text);
bool canEncode(CodePage page, const QString& text);

} // namespace platform::text
