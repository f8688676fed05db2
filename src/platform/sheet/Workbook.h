#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/SharedStrings.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Styles.h"
#include "platform/sheet/Worksheet.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace platform::sheet {

// A workbook in memory: opened from a template (.xltx/.xlsx) or made new,
// changed through its worksheets and ranges, then saved as .xlsx or shown
// to the user in the desktop's spreadsheet program. What the layer does not
// model of a template (drawings, print settings, themes, other parts) goes
// into the saved file as the template had it.
class Workbook {
public:
    // A new workbook with `sheetCount` empty sheets named "Лист1", "Лист2", ...
    static std::unique_ptr<Workbook> create(int sheetCount = 1);
    // A workbook or template file. Throws SheetError when it is missing or
    // is no workbook.
    static std::unique_ptr<Workbook> open(const QString& path);
    // A template by the name the settings and callers use ("t9.xlt",
    // "\GUZO\G1.xlt"), found under `folder` ignoring case, ".xlt" also
    // matching ".xltx".
    static std::unique_ptr<Workbook> openTemplate(const QString& folder, const QString& name);

    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString sourcePath() const { return sourcePath_; }

    // Worksheets by position (from 1) and by name (any case).
    int sheetCount() const;
    Worksheet& sheet(int index);
    Worksheet& sheet(const QString& name);
    Worksheet* findSheet(const QString& name);
    Worksheet& activeSheet();
    void activate(Worksheet& sheet);

    // New sheets; an empty name gives the next free "ЛистN". `before` and
    // `after` are positions from 1; 0 appends.
    Worksheet& addSheet(const QString& name = {}, int before = 0);
    Worksheet& addSheetAfter(int after, const QString& name = {});
    // A copy of sheet `source` placed before (or after) a position; it is
    // named like the source with " (2)", " (3)", ... and becomes active.
    Worksheet& copySheetBefore(int source, int before);
    Worksheet& copySheetAfter(int source, int after);
    void deleteSheet(int index);
    void deleteSheet(Worksheet& sheet);

    QString author() const { return author_; }
    void setAuthor(const QString& author);

    // Writes the workbook as .xlsx (a name ending in .xls/.xlt/.xltx gets
    // ".xlsx", since that is what the file holds) and returns the path
    // written. The file appears under its name only when complete.
    QString saveAs(const QString& path);
    // Writes the workbook as a template (.xltx), the form the templates
    // folder holds.
    void saveAsTemplate(const QString& path);
    // A workbook the user keeps outside the program is written with its
    // layout as it is: no print preparation (Worksheet::preparePrint) and no
    // print titles added. Off by default.
    void setLayoutKept(bool kept) { layoutKept_ = kept; }
    bool layoutKept() const { return layoutKept_; }
    // "Makes the workbook visible": saves it under a unique name in the
    // program's temp folder and presents it (below), unless opening is
    // switched off. Returns the saved path.
    QString show();
    // Opens a finished workbook file in the desktop's spreadsheet program;
    // where none takes it, tells the user where the file was saved, so that
    // no workbook is left unseen. False when it was not opened.
    static bool present(const QString& path);

    // Opening in the desktop program: on by default; off when the
    // environment variable TRELLANT_SHEET_NO_OPEN is set or after
    // setDesktopOpening(false) (tests). The files shown stay listed.
    static void setDesktopOpening(bool on);
    static bool desktopOpening();
    static QStringList shownFiles();
    static void clearShownFiles();

    // ---- used by the worksheets ----
    SharedStrings& strings() { return *strings_; }
    const SharedStrings& strings() const { return *strings_; }
    StyleSheet& styles() { return *styles_; }
    const StyleSheet& styles() const { return *styles_; }
    const Worksheet* findSheet(const QString& name) const;
    bool nameTaken(const QString& name, const Worksheet* except) const;
    void shiftReferences(const Worksheet& edited, formula::Axis axis, int at, int count);
    void renameReferences(const QString& oldName, const QString& newName);

private:
    struct SheetEntry;
    struct DefinedName {
        std::vector<std::pair<std::string, std::string>> attributes; // but localSheetId
        int localSheet = -1; // key of the sheet entry it belongs to, or -1
        QString text;
    };

    Workbook();
    void loadPackage(const QString& path);
    void loadWorkbookPart();
    void createParts(int sheetCount);
    int entryIndex(const Worksheet& sheet) const;
    SheetEntry& insertEntry(std::unique_ptr<Worksheet> sheet, int position);
    QString freeSheetName() const;
    QString copyName(const QString& source) const;
    Worksheet& copySheetAt(int source, int position);
    void duplicateRelatedParts(Worksheet& copy, const QString& sourcePart);
    QString freePartName(const QString& pattern) const;
    void writePackage(const QString& path, bool asTemplate);

    QString sourcePath_;
    QString author_;
    bool authorChanged_ = false;
    std::unique_ptr<SharedStrings> strings_;
    std::unique_ptr<StyleSheet> styles_;
    std::vector<SheetEntry> entries_;
    std::vector<DefinedName> names_;
    int active_ = 0; // index into entries_
    pugi::xml_document workbookDoc_;
    pugi::xml_document workbookRels_;
    pugi::xml_document rootRels_;
    pugi::xml_document coreProps_;
    QString workbookPart_;
    QMap<QString, QString> defaults_;  // extension -> content type
    QMap<QString, QString> overrides_; // part name -> content type
    QMap<QString, QByteArray> parts_;  // parts kept as they are
    QString stylesPart_;
    QString stringsPart_;
    int nextKey_ = 0;
    bool macroEnabled_ = false;
    bool layoutKept_ = false;
};

} // namespace platform::sheet
