#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sheet {

// The workbook's table of texts: cells keep an index into it. Texts that a
// template formats in runs (rich text) keep their runs when written back.
class SharedStrings {
public:
    SharedStrings() = default;
    explicit SharedStrings(const QByteArray& xml);
    SharedStrings(const SharedStrings&) = delete;
    SharedStrings& operator=(const SharedStrings&) = delete;

    std::uint32_t add(const QString& text);
    const QString& text(std::uint32_t index) const;
    std::uint32_t size() const { return static_cast<std::uint32_t>(texts_.size()); }

    // The part; `usedCount` is the number of cells that refer to it.
    void write(std::string& out) const;

private:
    std::vector<QString> texts_;
    std::vector<std::string> richXml_; // the <si> content of rich texts, else empty
    QHash<QString, std::uint32_t> index_;
};

} // namespace platform::sheet
