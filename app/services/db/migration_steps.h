#pragma once
// The upgrade path of a company database from every earlier schema version to 40. Step N holds
// the changes version N brought; there is no step 29. Each step reaches the same end state
// whatever it finds (a column is added only when the table lacks it) and runs in a savepoint:
// a step that fails leaves nothing behind, writes "Upgrade error version N: " and the error to
// the debug output, and the upgrade goes on with the next step.
#include <vector>

namespace orvanta {

class SqliteDatabase;

class MigrationSteps {
public:
    // 2..28 and 30..40, ascending.
    static const std::vector<int>& stepNumbers();
    // Runs, in order, every step above `fromVersion`. Never raises.
    static void upgrade(SqliteDatabase& db, int fromVersion);
    // Runs one step in its savepoint; false (after the message) when it failed. Never raises.
    static bool runStep(SqliteDatabase& db, int step);

    static void step2(SqliteDatabase& db);
    static void step3(SqliteDatabase& db);
    static void step4(SqliteDatabase& db);
    static void step5(SqliteDatabase& db);
    static void step6(SqliteDatabase& db);
    static void step7(SqliteDatabase& db);
    static void step8(SqliteDatabase& db);
    static void step9(SqliteDatabase& db);
    static void step10(SqliteDatabase& db);
    static void step11(SqliteDatabase& db);
    static void step12(SqliteDatabase& db);
    static void step13(SqliteDatabase& db);
    static void step14(SqliteDatabase& db);
    static void step15(SqliteDatabase& db);
    static void step16(SqliteDatabase& db);
    static void step17(SqliteDatabase& db);
    static void step18(SqliteDatabase& db);
    static void step19(SqliteDatabase& db);
    static void step20(SqliteDatabase& db);
    static void step21(SqliteDatabase& db);
    static void step22(SqliteDatabase& db);
    static void step23(SqliteDatabase& db);
    static void step24(SqliteDatabase& db);
    static void step25(SqliteDatabase& db);
    static void step26(SqliteDatabase& db);
    static void step27(SqliteDatabase& db);
    static void step28(SqliteDatabase& db);
    static void step30(SqliteDatabase& db);
    static void step31(SqliteDatabase& db);
    static void step32(SqliteDatabase& db);
    static void step33(SqliteDatabase& db);
    static void step34(SqliteDatabase& db);
    static void step35(SqliteDatabase& db);
    static void step36(SqliteDatabase& db);
    static void step37(SqliteDatabase& db);
    static void step38(SqliteDatabase& db);
    static void step39(SqliteDatabase& db);
    static void step40(SqliteDatabase& db);
};

}  // namespace orvanta
