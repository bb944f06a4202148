#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;

TEST(SqliteDatabase, BindsValuesInsteadOfPastingThem) {
    SqliteDatabase db(QStringLiteral(":memory:"));
    db.executeScript(QStringLiteral("CREATE TABLE t (a TEXT, b REAL, c INTEGER)"));
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    db.execute(QStringLiteral("INSERT INTO t (a, b, c) VALUES (?, ?, ?)"), {hostile, 12.5, 7});
    auto rows = db.query(QStringLiteral("SELECT a, b, c FROM t"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("a")).toString(), hostile);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("b")).toDouble(), 12.5);
    EXPECT_EQ(rows[0].value(QStringLiteral("c")).toLongLong(), 7);
    EXPECT_EQ(db.tableColumns(QStringLiteral("t")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("we\"ird")), QStringLiteral("\"we\"\"ird\""));
}

// UTF-8 bound as text: empty text stays text, not NULL, and no byte is read past the view.
TEST(SqliteDatabase, BindsUtf8TextAsGiven) {
    SqliteDatabase db(QStringLiteral(":memory:"));
    SqlStatement st(db, QStringLiteral("SELECT ?1, typeof(?1), ?2, typeof(?2), ?3"));
    const QByteArray hindi = QStringLiteral("राम ट्रेडर्स|rest").toUtf8();
    st.bindText(1, QByteArrayView());
    st.bindText(2, QByteArrayView(hindi.constData(), hindi.indexOf('|')));
    st.bindText(3, QByteArrayView(""));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QString());
    EXPECT_EQ(st.text(1), QStringLiteral("text"));
    EXPECT_EQ(st.text(2), QStringLiteral("राम ट्रेडर्स"));
    EXPECT_EQ(st.text(3), QStringLiteral("text"));
    EXPECT_FALSE(st.isNull(4));
}

// A number column read without a QVariant: integers and reals only; a text of digits, a blob
// and NULL are no number.
TEST(SqliteDatabase, ANumberIsReadOnlyFromAnIntegerOrARealColumn) {
    SqliteDatabase db(QStringLiteral(":memory:"));
    SqlStatement st(db, QStringLiteral("SELECT 7, 2.675, -0.0, 9007199254740993, '12.5', "
                                       "x'31', NULL"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.number(0), std::optional<double>(7.0));
    EXPECT_EQ(st.number(1), std::optional<double>(2.675));
    ASSERT_TRUE(st.number(2).has_value());
    EXPECT_EQ(*st.number(2), 0.0);
    // A large integer gives the double nearest it, as QVariant's toDouble does.
    EXPECT_EQ(st.number(3), std::optional<double>(double(9007199254740993LL)));
    for (int column : {4, 5, 6}) EXPECT_FALSE(st.number(column).has_value()) << column;
}

TEST(SqliteDatabase, TransactionsRollBackUnlessCommittedAndNestedOnesJoin) {
    SqliteDatabase db(QStringLiteral(":memory:"));
    db.executeScript(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    {
        SqlTransaction tx(db);
        db.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t"))->toInt(), 0);
    {
        SqlTransaction outer(db);
        db.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
        {
            SqlTransaction inner(db);
            EXPECT_TRUE(inner.joined());
            db.execute(QStringLiteral("INSERT INTO t (v) VALUES (2)"));
            // Not committed: a joined transaction leaves the outer one alone.
        }
        outer.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t"))->toInt(), 2);
}

TEST(SqliteDatabase, SavepointUndoesOnlyItsOwnWorkAndFailureHookInjectsErrors) {
    SqliteDatabase db(QStringLiteral(":memory:"));
    db.executeScript(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    SqlTransaction tx(db);
    db.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
    int n = 0;
    db.setFailureHook([&n](const QString& sql) {
        return sql.startsWith(QStringLiteral("INSERT")) && ++n == 2 ? QStringLiteral("disk full")
                                                                    : QString();
    });
    try {
        SqlSavepoint sp(db);
        db.execute(QStringLiteral("INSERT INTO t (v) VALUES (2)"));
        db.execute(QStringLiteral("INSERT INTO t (v) VALUES (3)"));
        sp.release();
        FAIL() << "the hook should have failed the second insert";
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("disk full"));
    }
    db.setFailureHook({});
    tx.commit();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(v) FROM t"))->toString(),
              QStringLiteral("1"));
}

// Every insert into a table with triggers makes temporary tables of a row or two (the
// triggers' DISTINCT and IN lists); each must take the pages it fills, not a block of twenty
// allocated and touched up front.
TEST(SqliteDatabase, ATemporaryTableTakesOnlyThePagesItFills) {
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath(QStringLiteral("t.db")));
    db.executeScript(QStringLiteral(
        "CREATE TABLE bills (id INTEGER PRIMARY KEY, day TEXT); CREATE TABLE marks (day TEXT); "
        "CREATE TRIGGER mark AFTER INSERT ON bills BEGIN INSERT INTO marks SELECT DISTINCT d "
        "FROM (SELECT NEW.day AS d UNION SELECT day FROM bills WHERE id = NEW.id); END;"));
    db.execute(QStringLiteral("INSERT INTO bills (day) VALUES ('2025-03-05')"));
    // Prepared first: what the insert itself takes as it runs is measured.
    SqlStatement insert(db, QStringLiteral("INSERT INTO bills (day) VALUES ('2025-03-06')"));
    sqlite3_int64 before = 0, peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &peak, 1);
    insert.step();
    sqlite3_int64 now = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 0);
    // The file's pages and two temporary tables of a page each take some 45 KB; twenty pages
    // a temporary table made it some 200 KB.
    EXPECT_LT(peak - before, 100 * 1024);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM marks"))->toInt(), 2);
}

TEST(SqliteDatabase, AClosedHandleFailsWithAClearError) {
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath(QStringLiteral("a.db")));
    db.executeScript(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    db.close();
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)")), DataError);
    EXPECT_THROW(SqliteDatabase(dir.filePath(QStringLiteral("missing/dir/x.db"))), DataError);
}

// A COMMIT that cannot run (another connection reads the file, in the rollback journal) must
// not leave the connection inside the transaction, where every later save would join it and be
// lost at close. The same goes for a COMMIT failed through the hook.
TEST(SqliteDatabase, AFailedCommitRollsBackThrowsAndLetsTheNextSaveThrough) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    for (const bool throughHook : {false, true}) {
        SCOPED_TRACE(throughHook ? "hook" : "reader");
        QFile::remove(path);
        {
            SqliteDatabase db(path);
            db.executeScript(QStringLiteral("PRAGMA busy_timeout = 50; CREATE TABLE t (v INTEGER)"));
            SqliteDatabase reader(path);
            {
                SqlTransaction save(db);
                db.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
                if (throughHook) {
                    db.setFailureHook([](const QString& sql) {
                        return sql == QStringLiteral("COMMIT") ? QStringLiteral("disk I/O error")
                                                               : QString();
                    });
                } else {
                    reader.executeScript(QStringLiteral("BEGIN"));
                    reader.scalar(QStringLiteral("SELECT COUNT(*) FROM t"));
                }
                EXPECT_THROW(save.commit(), DataError);
                EXPECT_FALSE(db.inTransaction());
                db.setFailureHook({});
                if (!throughHook) reader.executeScript(QStringLiteral("COMMIT"));
            }
            SqlTransaction next(db);
            EXPECT_FALSE(next.joined());
            db.execute(QStringLiteral("INSERT INTO t (v) VALUES (2)"));
            next.commit();
        }
        SqliteDatabase reopened(path);
        EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT group_concat(v) FROM t"))->toString(),
                  QStringLiteral("2"));
    }
}
