// Lays out the database of a program folder: writes <folder>/Data/Data.dll
// from the schema file when it does not exist yet, keyed with the program's
// key (the DbKey setting of <folder>/Data/Config.ini when present).
#include "core/Database.h"
#include "core/IniHelper.h"
#include "tools/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: mkdb <schema.sql> <program folder>\n";
        return 2;
    }
    QFile schema(args.at(1));
    if (!schema.open(QIODevice::ReadOnly)) {
        err << "cannot read " << args.at(1) << ": " << schema.errorString() << "\n";
        return 1;
    }
    const QString folder = args.at(2);
    const QString dbFile = folder + '/' + cDbFile;
    const QByteArray key =
        IniReadString(cIniSection, cDbKeySetting, cDefaultDbKey, folder + '/' + cConfigFile)
            .toUtf8();
    QString error;
    switch (BuildDatabase(dbFile, QString::fromUtf8(schema.readAll()), key, &error)) {
    case TBuildResult::Created:
        out << "created " << dbFile << "\n";
        return 0;
    case TBuildResult::Kept:
        out << "kept the existing " << dbFile << "\n";
        return 0;
    case TBuildResult::Failed:
        break;
    }
    err << "cannot create " << dbFile << ": " << error << "\n";
    return 1;
}
