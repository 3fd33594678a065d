// Writes the sample database the database application wizard copies for new data applications:
// an SQLite file with the tables its sample settings name.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

namespace {

// Prepares the statement, binds each value in order and executes it. Either failure prints the
// driver's error to stderr and returns false, so callers stop at the first statement that fails.
bool run(QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        std::fprintf(stderr, "kivo_sampledb: %s\n", qPrintable(query.lastError().text()));
        return false;
    }
    // Values bind to the ? placeholders in list order, so the list must match the statement's
    // placeholders in count and order.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        std::fprintf(stderr, "kivo_sampledb: %s\n", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

bool fill(QSqlDatabase& db)
{
    // Statements run in array order, and the view must come after tblAdmin because it selects from
    // it.
    const char* const tables[] = {
        "CREATE TABLE tblProducts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, price REAL, "
        "quantity INTEGER)",
        "CREATE TABLE tblAdmin (id INTEGER PRIMARY KEY AUTOINCREMENT, first_name TEXT, "
        "last_name TEXT, username TEXT, pass TEXT)",
        "CREATE TABLE Guest (id INTEGER PRIMARY KEY AUTOINCREMENT)",
        // The sample login checks tblUsers, while "tblAdmin Register" adds to tblAdmin: the
        // users are the accounts, so that whoever registers can log in.
        "CREATE VIEW tblUsers AS SELECT id, username, pass AS password FROM tblAdmin",
    };
    // The first failed statement ends the build, and main then deletes the half-written file.
    for (const char* statement : tables)
        if (!run(db, QString::fromLatin1(statement)))
            return false;
    // One account row; through the tblUsers view it appears as username admin and password admin.
    if (!run(db,
             QStringLiteral("INSERT INTO tblAdmin (first_name, last_name, username, pass) "
                            "VALUES (?, ?, ?, ?)"),
             {QStringLiteral("Sam"), QStringLiteral("Sample"), QStringLiteral("admin"),
              QStringLiteral("admin")}))
        return false;
    const struct
    {
        const char* name;
        double price;
        int quantity;
    } products[] = {{"Desk Lamp", 24.5, 12},
                    {"Notebook", 3.2, 140},
                    {"Stapler", 7.95, 35},
                    {"Office Chair", 129.0, 4}};
    // The products are inserted in array order into a new table, so AUTOINCREMENT gives them ids 1
    // to 4.
    for (const auto& product : products) {
        if (!run(db,
                 QStringLiteral("INSERT INTO tblProducts (name, price, quantity) "
                                "VALUES (?, ?, ?)"),
                 {QString::fromLatin1(product.name), product.price, product.quantity}))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 means a usage error; 1 means the build or the rename failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo_sampledb OUTPUT.mdb\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    // The database is built under OUTPUT.part and renamed only on success, so a failed run never
    // leaves a partial file at the target. A leftover .part is removed first, because otherwise
    // its existing tables would make CREATE TABLE fail.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    bool ok = false;
    {
        // The scope ends db's life before removeDatabase, because removing a named connection that
        // a live QSqlDatabase still refers to leaves it in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sample"));
        db.setDatabaseName(partial);
        // fill runs only after open succeeds.
        ok = db.open() && fill(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sample"));
    if (!ok) {
        QFile::remove(partial);
        return 1;
    }
    // QFile::rename does not overwrite an existing file, so any old target is removed first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "kivo_sampledb: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
