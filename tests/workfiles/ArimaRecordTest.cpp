/*
 * Fixes the layout of "arma.tmp", where a record is eleven lines with one value each. Records are
 * added at the end, but reading returns the first one, and a file that is missing is told apart
 * from one that is too short.
 */
#include "workfiles/ArimaRecord.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

class ArimaRecordTest : public test::TempDirTest {};

TEST_F(ArimaRecordTest, DialogRecordToTheByte) {
    EXPECT_TRUE(appendArimaRecord(dialogSettings(120, 1, 7, 1)));
    EXPECT_EQ(readFile("arma.tmp"), "120\n1\n0\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
}

TEST_F(ArimaRecordTest, AppendsAndReadsTheFirstRecord) {
    writeFile("arma.tmp", "");
    EXPECT_TRUE(appendArimaRecord(dialogSettings(120, 0, 10, 4)));
    EXPECT_TRUE(appendArimaRecord(dialogSettings(50, 2, 3, 3)));
    EXPECT_EQ(readFile("arma.tmp"), "120\n0\n0\n10\n4\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n"
                                    "50\n2\n0\n3\n3\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    const ArimaRecordRead r = readArimaRecord();
    ASSERT_EQ(r.status, ArimaRecordStatus::Read);
    EXPECT_EQ(r.settings.analysisCount, 120);
    EXPECT_EQ(r.settings.d, 0);
    EXPECT_EQ(r.settings.p, 10);
    EXPECT_EQ(r.settings.q, 4);
    EXPECT_EQ(r.settings.initialDamping, 0.5f);
    EXPECT_EQ(r.settings.dampingFactor, 2.3f);
    EXPECT_EQ(r.settings.tolerance, 0.0001f);
    EXPECT_EQ(r.settings.maStartMethod, 2);
    EXPECT_EQ(r.settings.scaleDivisor, 1e6f);
    EXPECT_EQ(r.settings.firstResidual, 66);
}

TEST_F(ArimaRecordTest, MissingAndShortRecords) {
    EXPECT_EQ(readArimaRecord().status, ArimaRecordStatus::NoFile);
    // Ten of the eleven lines: without the last value, 66, the whole record counts as incomplete.
    writeFile("arma.tmp", "120\n1\n0\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n");
    EXPECT_EQ(readArimaRecord().status, ArimaRecordStatus::Incomplete);
    writeFile("arma.tmp", "");
    EXPECT_EQ(readArimaRecord().status, ArimaRecordStatus::Incomplete);
}

} // namespace
} // namespace veltrana
