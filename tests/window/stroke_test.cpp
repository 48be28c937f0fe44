// The stroke feed: every pixel on the way, each read three times, buttons in their turn.
#include <gtest/gtest.h>

#include <string>

#include "stroke.h"

namespace host {
namespace {

using Step = StrokeFeed::Step;

// What `reads` mouse reads see: the pointer's place, and "up" when the left button went up.
std::string Seen(StrokeFeed& feed, int x, int y, int reads) {
  std::string seen;
  for (int i = 0; i < reads; ++i) {
    const Step step = feed.AtRead();
    if (step.kind == Step::Kind::kMove) {
      x = step.x;
      y = step.y;
    }
    if (step.kind == Step::Kind::kButton && !step.down) seen += "up ";
    seen += std::to_string(x) + "," + std::to_string(y) + " ";
  }
  return seen;
}

TEST(StrokeFeed, EveryPixelOnTheWayIsReadThreeTimesAndTheReleaseFollowsTheLast) {
  struct Case {
    const char* what;
    int toX, toY;
    int reads;
    std::string seen;
  };
  const Case cases[] = {
      {"one pixel", 11, 20, 7, "10,20 10,20 10,20 11,20 11,20 11,20 up 11,20 "},
      {"three pixels in one motion", 13, 20, 13,
       "10,20 10,20 10,20 11,20 11,20 11,20 12,20 12,20 12,20 13,20 13,20 13,20 up 13,20 "},
      {"slanted: the minor axis rounded, halves away from the start", 14, 18, 16,
       "10,20 10,20 10,20 11,19 11,19 11,19 12,19 12,19 12,19 13,18 13,18 13,18 14,18 14,18 14,18 up 14,18 "},
      {"backwards", 8, 20, 10, "10,20 10,20 10,20 9,20 9,20 9,20 8,20 8,20 8,20 up 8,20 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StrokeFeed feed;
    // The button went down at (10, 20): that place is read three times before the stroke goes on.
    feed.From(10, 20);
    feed.MoveTo(c.toX, c.toY);
    EXPECT_FALSE(feed.Empty());
    feed.Button(0, false);
    EXPECT_EQ(Seen(feed, 10, 20, c.reads), c.seen);
    EXPECT_TRUE(feed.Empty());
  }
}

TEST(StrokeFeed, AWayLongerThanTheQueueFeedsItsEndAtOnce) {
  StrokeFeed feed;
  feed.From(0, 0);
  feed.MoveTo(1000000, 0);
  EXPECT_EQ(Seen(feed, 0, 0, 4), "0,0 0,0 0,0 1000000,0 ");
  EXPECT_TRUE(feed.Empty());
  // Motions that come while places wait go on from the last place queued.
  feed.From(5, 5);
  feed.MoveTo(6, 5);
  feed.MoveTo(6, 6);
  EXPECT_EQ(Seen(feed, 5, 5, 9), "5,5 5,5 5,5 6,5 6,5 6,5 6,6 6,6 6,6 ");
}

}  // namespace
}  // namespace host
