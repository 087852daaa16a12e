/*
 * Reads ADO-style connection strings into ordered key/value pairs and turns them into an OpenPlan
 * for Qt's QSQLITE or QODBC driver. MapConnectionString parses the text and branches on Provider.
 * For SQLOLEDB it builds an ODBC string whose every value passes through OdbcValue. OdbcPlan wraps
 * a ready ODBC string instead. Each plan keeps the password apart in `secret`, and `target`
 * describes what is opened without it; error texts name an item by its number, never by its text.
 */
#include "platform/db/connection_string.h"

namespace db {

namespace {

Error connectionError(const QString& text) { return Error{Error::kConnectionFailed, text}; }

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

} // namespace

Result<ConnectionString> ConnectionString::parse(const QString& text)
{
    ConnectionString result;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    int item = 0;
    while (pos < n) {
        // Blanks and stray ';' between items are skipped, so "a=1;;b=2" yields two items and a
        // trailing ';' yields none.
        while (pos < n && (isBlank(text[pos]) || text[pos] == u';'))
            ++pos;
        if (pos >= n)
            break;
        ++item;
        const qsizetype equals = text.indexOf(u'=', pos);
        const qsizetype semicolon = text.indexOf(u';', pos);
        // An item is malformed when no '=' follows it or a ';' comes first: in "a;b=1" item 1
        // fails.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // Never quote the piece: it may be the tail of a password that held a ';'.
            return connectionError(QStringLiteral("连接字符串格式不正确：第 %1 项缺少“=”。").arg(item));
        }
        const QString key = text.mid(pos, equals - pos).trimmed();
        if (key.isEmpty())
            return connectionError(QStringLiteral("连接字符串格式不正确：第 %1 项没有名称。").arg(item));
        pos = equals + 1;
        while (pos < n && isBlank(text[pos]))
            ++pos;

        QString value;
        // The opening quote chooses which quote character closes the value. A value whose quote
        // never closes runs to the end of the text.
        if (pos < n && (text[pos] == u'\'' || text[pos] == u'"')) {
            const QChar quote = text[pos++];
            while (pos < n) {
                const QChar c = text[pos];
                if (c != quote) {
                    value += c;
                    ++pos;
                    continue;
                }
                if (pos + 1 < n && text[pos + 1] == quote) { // doubled quote
                    value += quote;
                    pos += 2;
                    continue;
                }
                // A quote closes the value only when what follows it, past blanks, is the end or a
                // ';'. For 'it's';x=1 the quote before "s" is followed by "s", so it stays: the
                // value is "it's".
                qsizetype after = pos + 1;
                while (after < n && isBlank(text[after]))
                    ++after;
                if (after >= n || text[after] == u';') { // closing quote
                    pos = after;
                    break;
                }
                // A lone quote inside the value (a setting that holds one, joined in
                // unescaped) belongs to the value.
                value += c;
                ++pos;
            }
        } else {
            // The ';' was searched for from the key's start, and the check above put it after the
            // '='. So an unquoted value ends there, or at the end of the text.
            const qsizetype end = semicolon < 0 ? n : semicolon;
            value = text.mid(pos, end - pos).trimmed();
            pos = end;
        }
        // Repeated keys are all kept; value() picks the last one.
        result.m_pairs.append({key, value});
    }
    return result;
}

QString ConnectionString::value(std::initializer_list<const char*> keys) const
{
    for (const char* key : keys) {
        const QString wanted = QString::fromUtf8(key);
        // Keys are tried in the order given, and each is scanned from the back. With {"Data
        // Source", "Server"}, "Data Source=b;Server=a" gives "b" even though Server comes later.
        for (auto it = m_pairs.crbegin(); it != m_pairs.crend(); ++it) {
            if (it->first.compare(wanted, Qt::CaseInsensitive) == 0)
                return it->second;
        }
    }
    return QString();
}

QString OdbcValue(const QString& value)
{
    // Only '}' is doubled inside the braces, and an empty value stays bare. For example, "p;w}d"
    // becomes "{p;w}}d}".
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.contains(u'=')
                          || (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())));
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(u'}', QLatin1String("}}"));
    return u'{' + escaped + u'}';
}

OdbcFlavour NativeOdbcFlavour()
{
#ifdef Q_OS_WIN
    return OdbcFlavour::WindowsSqlServer;
#else
    return OdbcFlavour::FreeTds;
#endif
}

Result<OpenPlan> MapConnectionString(const QString& text, OdbcFlavour flavour)
{
    // Blank text is caught before parsing so that it gets its own message rather than a "missing
    // =" one.
    if (text.trimmed().isEmpty())
        return connectionError(QStringLiteral("连接字符串为空。"));
    const Result<ConnectionString> parsed = ConnectionString::parse(text);
    if (!parsed)
        return parsed.error();
    const ConnectionString& cs = *parsed;

    const QString provider = cs.value({"Provider"});
    if (provider.isEmpty())
        return connectionError(QStringLiteral("连接字符串没有指定数据库提供程序（Provider）。"));

    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        const QString path = cs.value({"Data Source"});
        if (path.isEmpty())
            return connectionError(QStringLiteral("连接字符串没有指定数据库文件（Data Source）。"));
        OpenPlan plan;
        plan.qtDriver = QStringLiteral("QSQLITE");
        plan.databaseName = path;
        // This is the same 30 s as kDefaultBusyTimeoutMs.
        plan.connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
        plan.backend = Backend::Sqlite;
        plan.target = QStringLiteral("数据库文件“%1”").arg(path);
        return plan;
    }

    // A prefix match, so versioned names such as "SQLOLEDB.1" are accepted.
    if (!provider.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive))
        return connectionError(QStringLiteral("不支持的数据库提供程序“%1”。").arg(provider));

    // The spelling as given is kept for the message, since the FreeTDS branch below rewrites
    // `server`.
    const QString serverAsGiven = cs.value({"Data Source", "Server", "Address", "Addr", "Network Address"});
    QString server = serverAsGiven;
    const QString database = cs.value({"Initial Catalog", "Database"});
    const QString user = cs.value({"User ID", "UID", "User"});
    const QString password = cs.value({"Password", "PWD"});
    if (server.isEmpty())
        return connectionError(QStringLiteral("连接字符串没有指定数据库服务器（Data Source）。"));

    QString odbc;
    if (flavour == OdbcFlavour::FreeTds) {
        // FreeTDS takes "host\instance" in SERVER but wants the port on its own.
        QString port;
        // "tcp:host\inst,1433" becomes SERVER=host\inst;PORT=1433. The last comma splits off the
        // port.
        if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
            server = server.mid(4);
        const qsizetype comma = server.lastIndexOf(u',');
        if (comma >= 0) {
            port = server.mid(comma + 1).trimmed();
            server = server.left(comma).trimmed();
        }
        odbc = QStringLiteral("DRIVER={FreeTDS};SERVER=") + OdbcValue(server);
        if (!port.isEmpty())
            odbc += QStringLiteral(";PORT=") + OdbcValue(port);
    } else {
        odbc = QStringLiteral("DRIVER={SQL Server};SERVER=") + OdbcValue(server);
    }
    if (!database.isEmpty())
        odbc += QStringLiteral(";DATABASE=") + OdbcValue(database);
    // UID and PWD are appended even when empty.
    odbc += QStringLiteral(";UID=") + OdbcValue(user);
    odbc += QStringLiteral(";PWD=") + OdbcValue(password);
    if (flavour == OdbcFlavour::FreeTds)
        odbc += QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");

    OpenPlan plan;
    plan.qtDriver = QStringLiteral("QODBC");
    plan.databaseName = odbc;
    plan.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=30");
    plan.backend = Backend::SqlServer;
    plan.target = QStringLiteral("服务器“%1”上的数据库“%2”（登录名“%3”）").arg(serverAsGiven, database, user);
    plan.secret = password;
    return plan;
}

OpenPlan OdbcPlan(const QString& odbcConnectionString, Backend backend)
{
    OpenPlan plan;
    plan.qtDriver = QStringLiteral("QODBC");
    plan.databaseName = odbcConnectionString;
    plan.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=30");
    plan.backend = backend;
    plan.target = QStringLiteral("ODBC 数据源");
    // The password is found with the ADO parser, PWD before Password. If the string does not
    // parse, `secret` stays empty.
    const Result<ConnectionString> parsed = ConnectionString::parse(odbcConnectionString);
    if (parsed)
        plan.secret = parsed->value({"PWD", "Password"});
    return plan;
}

} // namespace db
