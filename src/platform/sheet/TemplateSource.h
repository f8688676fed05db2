#pragma once

#include <QString>

#include <memory>

namespace platform::sheet {

class Workbook;

// Templates are kept in the repository as readable XML and built into
// .xltx files. A source names its sheets and, in order, what to do on them:
//
//   <workbook author="Trellant">
//     <sheet name="Справка" landscape="0" fit="1x1">  pages across x down
//       <columns ref="A" width="34"/>          widths in characters; hidden="1"
//       <rows ref="10" height="30"/>           heights in points; hidden="1"
//       <cell ref="A1" bold="1" size="14">СПРАВКА</cell>
//       <cell ref="B2" type="text">007</cell>  type="text" keeps digits as text
//       <cell ref="C5" formula="=SUM(R[-3]C:R[-1]C)"/>
//       <range ref="A1:E1" merge="1" align="center"/>
//       <range ref="A10:E11" frame="1" wrap="1" valign="center"/>
//       <freeze ref="A11"/>
//     </sheet>
//   </workbook>
//
// A sheet without landscape or fit gets the defaults every workbook gets
// when written (Worksheet::preparePrint).
// Cell texts are written as if typed (numbers and dates become values).
// Format attributes of <cell> and <range>: font, size, bold, italic,
// underline, color and fill (#RRGGBB), format (number format), align
// (left, center, right, general), valign (top, center, bottom), wrap,
// frame (1: thin lines on the edges and inside; "outline": edges only) and
// merge. Unknown elements and attributes are errors, so that a typo does
// not pass silently.
std::unique_ptr<Workbook> buildTemplate(const QString& sourcePath);

} // namespace platform::sheet
