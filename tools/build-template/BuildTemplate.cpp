// Builds one spreadsheet template (.xltx) from its readable source; the
// build runs it for every source in templates/.
#include "platform/sheet/TemplateSource.h"
#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.template.xml OUTPUT.xltx\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    try {
        QDir().mkpath(QFileInfo(output).absolutePath());
        platform::sheet::buildTemplate(source)->saveAsTemplate(output);
    } catch (const platform::sheet::SheetError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
