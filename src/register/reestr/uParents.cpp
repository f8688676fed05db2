/*
 * Reads one record of Parents and shows it as a column of read-only labels. All queries run in the
 * constructor, which replaces the insurer and region codes by names before it builds the form
 * through addField. That method also registers each label under its field name, and shown() later
 * reads the text back from there. A case without a record still gets the full form, with empty
 * values.
 */
#include "register/reestr/uParents.h"

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace reg {

using platform::fb::Query;

namespace {

// The statement has to name its parameter :code. Only the first column of the first row is used,
// and a key that is not found gives an empty string, so an unknown code is shown as a blank and
// not as the code itself.
QString lookup(platform::fb::Database& database, const char* sql, const QVariant& key) {
    Query query(database, QString::fromLatin1(sql));
    query.setParam(QStringLiteral("code"), key);
    const auto table = query.open();
    return table.rowCount() > 0 ? table.text(0, 0).trimmed() : QString();
}

} // namespace

TfmParents::TfmParents(platform::fb::Database& database, const QVariant& idIll, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("fmParents"));
    setWindowTitle(QStringLiteral("Данные матери"));
    Query parents(database, QStringLiteral("select * from Parents where ID_ILL=:ID_ILL"));
    parents.setParam(QStringLiteral("ID_ILL"), idIll);
    const auto row = parents.open();
    // The row count is checked on each read, so the calls below need no test of their own for a
    // missing record.
    const auto text = [&](const char* field) {
        return row.rowCount() > 0 ? row.text(0, QString::fromLatin1(field)).trimmed() : QString();
    };
    QString insurer;
    QString region;
    if (row.rowCount() > 0) {
        insurer = lookup(database, "select COMP_NAME from COMPANY where COMP_CODE = :code",
                         text("POLIS"));
        bool numeric = false;
        // An empty or non-numeric OBL leaves numeric false, which skips the query and keeps the
        // region blank; without the flag it would be looked up as code 0.
        const int obl = text("OBL").toInt(&numeric);
        if (numeric) {
            region = lookup(database, "select TERR_NAME from TERR where TERR_CODE = :code", obl);
        }
    }
    auto* form = new QFormLayout(this);
    addField(form, QStringLiteral("Страховое свидетельство"), QStringLiteral("SERIA"),
             text("SERIA"));
    // The empty caption makes this row read as a continuation of the one above; DOC_N below does
    // the same for DOC_S.
    addField(form, QString(), QStringLiteral("NUMBER"), text("NUMBER"));
    addField(form, QStringLiteral("Фамилия"), QStringLiteral("FAMILY"), text("FAMILY"));
    addField(form, QStringLiteral("Имя"), QStringLiteral("NAME"), text("NAME"));
    addField(form, QStringLiteral("Отчество"), QStringLiteral("FATHER"), text("FATHER"));
    const QDate dr = row.rowCount() > 0 ? row.value(0, QStringLiteral("DR")).toDate() : QDate();
    addField(form, QStringLiteral("Дата рождения"), QStringLiteral("DR"),
             dr.isValid() ? dr.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    addField(form, QStringLiteral("Страховая компания:"), QStringLiteral("POLIS"), insurer);
    addField(form, QStringLiteral("Адрес"), QStringLiteral("ADR"), text("ADR"));
    addField(form, QStringLiteral("Область проживания:"), QStringLiteral("OBL"), region);
    addField(form, QStringLiteral("Данные паспорта"), QStringLiteral("DOC_S"), text("DOC_S"));
    addField(form, QString(), QStringLiteral("DOC_N"), text("DOC_N"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    form->addRow(buttons);
}

void TfmParents::addField(QFormLayout* form, const QString& caption, const QString& field,
                          const QString& text) {
    // The dialog owns the label as its parent; fields_ only points to it.
    auto* label = new QLabel(text, this);
    label->setObjectName(field);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(240);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, label);
    fields_.insert(field, label);
}

QString TfmParents::shown(const QString& field) const {
    // For an unknown name the hash yields a null pointer, hence the test. The caller gets an empty
    // string both then and for a field without a value.
    const QLabel* label = fields_.value(field);
    return label != nullptr ? label->text() : QString();
}

} // namespace reg
