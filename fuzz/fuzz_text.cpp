// The text readers of outside input: the host program's hand-over, ADO connection strings and
// the settings file. Byte 0 chooses the reader; the rest is the input, as UTF-8 (lone
// surrogates and NULs pass through QString::fromUtf8 as replacement characters and NULs) or,
// for byte 0 & 4, as raw UTF-16 so that lone surrogates reach the parsers too.

#include "platform/db/connection_string.h"
#include "shell/session.h"
#include "shell/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
QString g_settingsFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The settings store lives in the user's configuration folder: point it at a scratch one.
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    static int qtArgc = 1;
    static char name[] = "fuzz_text";
    static char* qtArgv[] = {name, nullptr};
    new QCoreApplication(qtArgc, qtArgv);
    g_settingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                   + QStringLiteral("/澜栖2011.conf");
    if (!g_settingsFile.startsWith(dir.path()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned char mode = data[0];
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const qsizetype n = static_cast<qsizetype>(size - 1);
    const QString text = (mode & 4) ? QString(reinterpret_cast<const QChar*>(bytes), n / 2) : QString::fromUtf8(bytes, n);

    switch (mode & 3) {
    case 0:
        if (const auto handOver = ParseHandOver(text)) {
            if (handOver->sessionFields.size() != SessionRecord::kFieldCount || handOver->connectionString.isEmpty())
                std::abort();
            SessionRecord record;
            record.setFields(handOver->sessionFields);
        }
        break;
    case 1: {
        const auto parsed = db::ConnectionString::parse(text);
        if (parsed)
            (void)parsed->value({"Provider", "Data Source"});
        break;
    }
    case 2:
        for (const auto flavour : {db::OdbcFlavour::FreeTds, db::OdbcFlavour::WindowsSqlServer}) {
            const auto plan = db::MapConnectionString(text, flavour);
            if (plan)
                (void)db::OdbcPlan(plan->databaseName, plan->backend);
        }
        break;
    case 3: {
        QFile f(g_settingsFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes, n);
        f.close();
        const DbSettings settings = ReadDbSettings();
        (void)BuildConnectionString(settings);
        (void)ServiceUser();
        (void)ContactAddress();
        break;
    }
    }
    return 0;
}
