/*
 * Drives the progress estimator with a hand-moved clock, so the expected speeds, minutes and
 * percentages are exact numbers. The fixture's helpers feed one download or install count at the
 * clock's present time, advance the clock and return whether an estimate came out; both fill the
 * same report, which the tests then read. Sampling tests vary the gaps and counts to show which
 * neighbouring samples form a pair. The others check the run's percentage, the limits on shown
 * minutes, the smoothing table and the disk space sums.
 */
#include <gtest/gtest.h>

#include <vector>

#include "launcher/estimator/progress_estimator.h"

namespace orvyn::launcher {
namespace {

constexpr uint64_t MIB = ProgressEstimator::MIB;

// Makes one entry per size, in the order given. Other fields keep their defaults, so a test of
// space needs must fill in URLs and space numbers itself.
patch::VersionCheckResult Patches(std::vector<uint64_t> sizes) {
  patch::VersionCheckResult result;
  for (uint64_t size : sizes) {
    patch::PatchListEntry entry;
    entry.patchSize = size;
    result.patchList.push_back(entry);
  }
  return result;
}

class EstimatorTest : public ::testing::Test {
 protected:
  // One download sample at the clock's time, then the clock moves on.
  bool Download(uint64_t received, uint32_t afterMs = 1000, uint64_t resume = 0) {
    // The time afterMs passes after the sample, so it is the gap to the next call: five calls at
    // 1000 ms span 4 seconds, not 5.
    patch::PatchDownloadProgress progress{resume, 0, received};
    const bool estimated = m_estimator.UpdateDownload(m_report, progress);
    m_clock.AdvanceMicroseconds(uint64_t{afterMs} * 1000);
    return estimated;
  }
  bool Install(uint64_t done, uint64_t size, uint32_t afterMs = 1000) {
    const bool estimated = m_estimator.UpdateInstall(m_report, done, size);
    m_clock.AdvanceMicroseconds(uint64_t{afterMs} * 1000);
    return estimated;
  }

  // The clock must stay declared before the estimator, which keeps a reference to it: members are
  // built in this order and destroyed in reverse.
  platform::ManualClock m_clock{0, 1000000};
  ProgressEstimator m_estimator{m_clock};
  ProgressReport m_report;
};

TEST_F(EstimatorTest, ASpeedNeedsFourPairsOverAtLeastThreePointNineSeconds) {
  m_estimator.Reset(Patches({100 * MIB}), 0);
  for (uint64_t i = 1; i <= 4; ++i) {
    EXPECT_FALSE(Download(i * MIB)) << i;
    EXPECT_EQ(m_report.m_remainingMinutes, 0);
    EXPECT_EQ(m_report.m_speedMiB, 0.0f);
  }
  EXPECT_TRUE(Download(5 * MIB));
  EXPECT_FLOAT_EQ(m_report.m_speedMiB, 1.0f);
  // 95 MiB at 0.75 MiB/s plus 100 MiB of install at the assumed 6 MiB/s: 2.39 minutes, shown 3.
  EXPECT_EQ(m_report.m_remainingMinutes, 3);
  EXPECT_EQ(m_report.m_doneBytes, 5 * MIB);
  EXPECT_EQ(m_report.m_totalBytes, 100 * MIB);
}

TEST_F(EstimatorTest, PairsShorterThanThreePointNineSecondsInAllGiveNoSpeed) {
  m_estimator.Reset(Patches({100 * MIB}), 0);
  for (uint64_t i = 1; i <= 5; ++i)
    EXPECT_FALSE(Download(i * MIB, 900)) << i;  // 4 pairs, 3.6 s
  EXPECT_TRUE(Download(6 * MIB, 900));          // 5 pairs, 4.5 s
}

TEST_F(EstimatorTest, SamplesMoreThanFiveSecondsApartDoNotPair) {
  m_estimator.Reset(Patches({100 * MIB}), 0);
  Download(1 * MIB);
  Download(2 * MIB);
  Download(3 * MIB, 6000);  // a pause: the next pair is dropped
  Download(9 * MIB);
  // This result is what proves the dropped pair. The speed could not: 3 to 9 MiB over 6 seconds is
  // also 1 MiB/s. Had that pair counted, this sample would have completed the fourth.
  EXPECT_FALSE(Download(10 * MIB));  // pairs 1-2, 2-3, 9-10 only
  EXPECT_TRUE(Download(11 * MIB));
  EXPECT_FLOAT_EQ(m_report.m_speedMiB, 1.0f);
}

TEST_F(EstimatorTest, ACountThatStartsAgainForTheNextFileIsNoSpeed) {
  m_estimator.Reset(Patches({10 * MIB, 10 * MIB}), 0);
  for (uint64_t i = 1; i <= 5; ++i)
    Download(i * MIB);
  // The next file's count starts low again; its pair with the last sample is skipped.
  EXPECT_TRUE(Download(1 * MIB));
  EXPECT_EQ(m_report.m_speedMiB, 1.0f);
}

TEST_F(EstimatorTest, TheFirstThreeInstallSamplesAfterTheDownloadAreNotRecorded) {
  m_estimator.Reset(Patches({100 * MIB}), 0);
  for (uint64_t i = 1; i <= 5; ++i)
    Download(i * MIB);
  // The fifth download left 1.0 in the report, so the zeros also show that an install update
  // overwrites the speed instead of leaving the download's.
  for (uint64_t i = 1; i <= 7; ++i) {
    Install(i * MIB, 100 * MIB);
    EXPECT_EQ(m_report.m_speedMiB, 0.0f) << i;  // samples 4-7 make three pairs
  }
  Install(8 * MIB, 100 * MIB);
  EXPECT_FLOAT_EQ(m_report.m_speedMiB, 1.0f);
}

TEST_F(EstimatorTest, PercentIsHalfDownloadAndHalfInstall) {
  m_estimator.Reset(Patches({100 * MIB, 100 * MIB}), 0);
  Download(100 * MIB);
  EXPECT_FLOAT_EQ(m_report.m_percent, 25.0f);
  m_estimator.EndDownload({0, 100 * MIB, 100 * MIB});
  // The completed 100 MiB and the 50 MiB offset make 150 of 200 MiB, or 75% of the download half:
  // 37.5.
  Download(0, 1000, 50 * MIB);  // a resumed second file: its offset counts as done
  EXPECT_FLOAT_EQ(m_report.m_percent, 37.5f);
  m_estimator.EndDownload({50 * MIB, 50 * MIB, 50 * MIB});
  Install(50 * MIB, 100 * MIB);
  EXPECT_FLOAT_EQ(m_report.m_percent, 62.5f);
  // Ending the first install adds its 100 MiB to the completed count, so the next full patch
  // reaches 200 of 200 MiB.
  m_estimator.EndInstall();
  Install(100 * MIB, 100 * MIB);
  EXPECT_FLOAT_EQ(m_report.m_percent, 100.0f);
}

TEST_F(EstimatorTest, EstimatesOfTenThousandMinutesOrMoreShowAsZero) {
  // At 100 KiB/s the 50 GiB download alone takes about 8,738 minutes. The limit is passed because
  // the margin lowers the speed to 75 KiB/s, giving about 11,650 minutes before the install is
  // added.
  m_estimator.Reset(Patches({50ull * 1024 * MIB}), 0);
  for (uint64_t i = 1; i <= 4; ++i)
    Download(i * 102400);
  EXPECT_TRUE(Download(5 * 102400));
  EXPECT_EQ(m_report.m_remainingMinutes, 0);
}

TEST_F(EstimatorTest, EmptyListsAndOversizedTotalsDivideByNothing) {
  m_estimator.Reset(Patches({}), 0);
  EXPECT_FALSE(Download(0));
  // With no patches the total stands at 1 instead of 0, so dividing by it stays defined.
  EXPECT_EQ(m_report.m_totalBytes, 1u);
  EXPECT_FALSE(Install(5, 0));
  m_estimator.EndInstall();
  EXPECT_FALSE(Install(5, 10));
  // NaN compares unequal to itself, so this fails exactly when the percentage is NaN.
  EXPECT_EQ(m_report.m_percent, m_report.m_percent);  // never NaN
}

TEST_F(EstimatorTest, SmoothingSteps) {
  const struct {
    int32_t last;
    int32_t value;
    int32_t shown;
  } cases[] = {
      {50, 80, 70},  // more than 20 above: the new value minus 10
      {50, 52, 50},  // 0 to 3 above: unchanged
      {50, 54, 51}, {50, 60, 52}, {50, 70, 53},
      {50, 49, 49}, {50, 44, 48}, {50, 39, 47},  // 11 below: three down
      {50, 20, 30},                              // more than 20 below: the new value plus 10
  };
  for (const auto& c : cases) {
    // A new estimator per case is needed because the last shown value outlives a run. The first
    // call shows its value unchanged and so plants the starting point for the second.
    ProgressEstimator estimator(m_clock);
    ProgressReport report;
    report.m_remainingMinutes = c.last;
    estimator.SmoothMinutes(report, 0.0);
    report.m_remainingMinutes = c.value;
    estimator.SmoothMinutes(report, 0.0);
    EXPECT_EQ(report.m_remainingMinutes, c.shown) << c.last << " -> " << c.value;
  }
  ProgressEstimator estimator(m_clock);
  ProgressReport report;
  report.m_remainingMinutes = 0;
  // The floor is cut to whole minutes: 1.8 raises the 0 to 1, not 2.
  estimator.SmoothMinutes(report, 1.8);
  EXPECT_EQ(report.m_remainingMinutes, 1) << "raised to the floor";
}

TEST_F(EstimatorTest, SpaceNeeds) {
  patch::VersionCheckResult result = Patches({30 * MIB, 70 * MIB});
  result.patchList[0].url = "https://p.example/game/ex1/D1.patch";
  result.patchList[0].spaceUnitsA = 10;
  result.patchList[0].spaceUnitsB = 5;
  result.patchList[0].spaceBytes = 100;
  result.patchList[1].url = "https://p.example/game/D2.patch";
  result.patchList[1].spaceUnitsA = 1;
  m_estimator.Reset(result, 0);
  EXPECT_EQ(m_estimator.GetDownloadSpaceNeeded(), 80 * MIB);
  // The first patch is the larger: 10 + 5 units plus 256 extra, at 4096 bytes, and 100 bytes make
  // 1,110,116. The 10 MiB margin brings it to 11,595,876.
  EXPECT_EQ(m_estimator.GetInstallSpaceNeeded(result, "/nonexistent-folder", -1),
            (15 + 256) * 4096 + 100 + 10 * MIB);
  // Nothing installed: each repository's largest need.
  EXPECT_EQ(m_estimator.GetInstallSpaceNeeded(result, "/nonexistent-folder", 0),
            15 * 4096 + 100 + 1 * 4096);
  // Wrapping arithmetic would turn this need into minus 4096 and the sum into a harmless-looking
  // 57,444 bytes.
  result.patchList[1].spaceUnitsA = ~0ull;
  EXPECT_EQ(m_estimator.GetInstallSpaceNeeded(result, "/nonexistent-folder", 0), ~0ull)
      << "server numbers saturate";
}

}  // namespace
}  // namespace orvyn::launcher
