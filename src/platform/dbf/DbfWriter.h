#pragma once

#include "platform/dbf/DbfField.h"
#include "platform/text/CodePage.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace platform::dbf {

// Writes a new dBase IV table. The records go to a temporary file beside the
// target; commit() closes it and moves it over the target in one step, so a
// failure at any point leaves an existing file of that name as it was and
// never a half-written table under the real name. Destroying the writer
// without commit() throws the temporary file away.
class DbfWriter {
public:
    DbfWriter(const QString& path, const QList<DbfField>& fields, text::CodePage page);
    // Fields as lines "name;type;length;decimals", e.g. "ID;N;11;0".
    DbfWriter(const QString& path, const QStringList& fieldList, text::CodePage page);
    DbfWriter(const DbfWriter&) = delete;
    DbfWriter& operator=(const DbfWriter&) = delete;
    ~DbfWriter();

    // An empty table, committed at once.
    static void createEmpty(const QString& path, const QList<DbfField>& fields,
                            text::CodePage page);

    int recordCount() const;

    // Values in field order (fewer values leave the rest blank) or by field
    // name. Returns the number of the new record. A value that does not fit
    // throws DbfError and adds nothing.
    int appendRecord(const QVariantList& values);
    int appendRecord(const QVariantMap& valuesByName);

    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform::dbf
