#pragma once

#include <QDialog>
#include <QHash>
#include <QVariant>

class QFormLayout;
class QLabel;

namespace platform::fb {
class Database;
}

namespace reg {

// Shows the data of the representative (mother) on whose policy a case was
// treated. Nothing here is stored.
class TfmParents : public QDialog {
    Q_OBJECT
public:
    TfmParents(platform::fb::Database& database, const QVariant& idIll, QWidget* parent = nullptr);

    // The shown value of a field (SERIA, NUMBER, FAMILY, NAME, FATHER, DR,
    // POLIS, ADR, OBL, DOC_S, DOC_N); POLIS and OBL show the names they stand for.
    QString shown(const QString& field) const;

private:
    void addField(QFormLayout* form, const QString& caption, const QString& field,
                  const QString& text);
    QHash<QString, QLabel*> fields_;
};

} // namespace reg
