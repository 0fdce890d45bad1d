// The Maya API stand-in where it must differ from a quiet answer: Maya checks
// no index of a string array, so a read past the end stops the test host
// loudly instead of answering an empty string that Maya would not give.
#include <gtest/gtest.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <mayahost/host.h>

namespace {

TEST(MayaStandIn, IndexPastTheEndOfAStringArrayStopsTheProcess) {
  MStringArray items = mayahost::stringArray({"a", "b"});
  const MStringArray& readOnly = items;
  EXPECT_EQ(mayahost::text(readOnly[1]), "b");
  EXPECT_DEATH((void)readOnly[2], "MStringArray: index 2 read past the end of an array of 2 strings");
  EXPECT_DEATH((void)items[5], "index 5 read past the end");
  EXPECT_DEATH((void)MStringArray()[0], "index 0 read past the end of an array of 0 strings");
}

}  // namespace
